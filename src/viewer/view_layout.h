// Pieces of the main window's layout road shared by its handlers (sizing, relayout, opening, commands).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/gfx/gdi.h"

namespace pageview {
struct PageFormat;
}

namespace viewer {

struct MainWindowState;

// The screen's resolution as the window layer reports it.
inline constexpr double kScreenDpi = 96.0;

// The window's device context for the length of a handler.
struct WindowDc {
    explicit WindowDc(platform::WindowHandle w);
    ~WindowDc();
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    platform::WindowHandle window;
    platform::gfx::HDC dc;
};

// The window's measuring device context (fonts, pagination, ruler layout).
struct MeasureDc {
    explicit MeasureDc(MainWindowState& s);
    platform::gfx::HDC dc;
};

int32_t ClampToInt(int64_t v);
// The current format's screen page (width x height pixels) and spread page ((width - gap) / 2), in its
// unit, rounded to 1/1000. A window smaller than its rulers and margins gets the smallest page: the
// margins used when there is no room plus one pixel.
void SetScreenPageSizes(MainWindowState& s, int32_t widthPixels, int32_t heightPixels, int32_t gapPixels);
// The page area's origin from the ruler strips (5 pixels beyond them).
void SetViewOrigin(MainWindowState& s);
// Page geometry: rulers, origin, screen and spread page sizes, paper size and text area.
void ComputePageGeometry(MainWindowState& s, platform::gfx::HDC dc);
// Moves the view to a text position and makes that page current.
void GoToTextPosition(MainWindowState& s, int64_t position);
// After a relayout: the view goes to the page holding position, which stays the reading position
// (TakeTopPosition gives it) for as long as that page is at the top of the view.
void GoToKeptPosition(MainWindowState& s, int64_t position);
void SetDocumentTitle(pageview::PageFormat& f, std::u16string_view title);
// The opened file's name for titles: the display name when the library's title is wanted.
std::u16string RunningHeadTitle(const MainWindowState& s);
// The layout resolution of the scale context and of every page format.
void SetLayoutDpi(MainWindowState& s, double x, double y);
// A new font-set list with one set made from the window's settings.
void RebuildFontSets(MainWindowState& s, platform::gfx::HDC dc);

enum class FitOutcome { Fitted, NoFont, NoLineHeight, NotFitted };
// Fits the main font so that NumOfDigits characters fill a line and NumOfLines lines the area, with the
// GDI or the DirectWrite fitting of the current set.
FitOutcome FitFontToArea(MainWindowState& s, platform::gfx::HDC dc, bool directWrite);
// The same with the fitting the settings choose: DirectWrite when DWriteFlag is on and the page writes
// horizontally or Windows 8.1 runs.
FitOutcome FitFontToArea(MainWindowState& s, platform::gfx::HDC dc);

} // namespace viewer
