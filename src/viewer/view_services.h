// What the main window asks of the page view's neighbours when it lays out and paints: the pagination run
// with the window's composer, the page drawing, the rulers and the access history. Each call is one
// place, so the window's handlers read as their sequences do.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"

namespace viewer {

struct MainWindowState;

// Lays the window's whole text store out afresh with the window's device context and settings.
void PaginateWindowDocument(MainWindowState& s, platform::gfx::HDC dc, std::function<void()> pageFilled = {});

// The ruler strips along the page area (empty rectangles while the rulers are not shown).
platform::Rect TopRulerRect(const MainWindowState& s);
platform::Rect LeftRulerRect(const MainWindowState& s);
// Lays the rulers out for the current page format at the window's ruler scale pair (1.0, 1.0).
void LayoutWindowRuler(MainWindowState& s, platform::gfx::HDC dc);
void DrawWindowRulers(MainWindowState& s, platform::gfx::HDC dc, const platform::Rect& paint);
// Ruler pen and brush from the settings' colours.
void CreateWindowRulerTools(MainWindowState& s);
// The fonts of the page furniture at the current resolution: page numbers, running heads and the ruler.
void CreatePageFurnitureFonts(MainWindowState& s, bool directWrite);
// The same with the DirectWrite layouts when the heading-font rule chooses them.
void CreatePageFurnitureFonts(MainWindowState& s);
// The running head's DirectWrite layout alone (after its fallback faces were reloaded).
void CreateRunningHeadLayout(MainWindowState& s);
// The background picture of the pages from the settings (none when it is off or cannot be read).
void LoadWindowBackgroundImage(MainWindowState& s);
// Both pictures: the GDI one and the Direct2D one.
void LoadWindowBackgroundPictures(MainWindowState& s);

// Draws the visible pages with GDI onto the paint device context.
void DrawWindowPagesGdi(MainWindowState& s, platform::gfx::HDC dc, const platform::Rect& paint);
// The pages as the view would show them at another scroll position.
void DrawWindowPagesAt(MainWindowState& s, platform::gfx::HDC dc, platform::Point position);
// Redraws only the page outlines (after a scroll that moved the current page).
void DrawWindowPageFrames(MainWindowState& s, platform::gfx::HDC dc);

// Access history: restores the stored settings, bookmarks and reading position of the document path;
// charSelect receives the stored encoding choice when the document is known. Returns the found count.
int32_t LoadWindowHistory(MainWindowState& s, int16_t& charSelect);
// Stores the reading position, the settings and the changed bookmarks of the shown document.
void StoreWindowHistory(MainWindowState& s);

} // namespace viewer
