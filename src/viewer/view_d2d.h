// The main window's DirectWrite and Direct2D side: the rules that choose between them and GDI at each
// point, the resources made at creation and rebuilt after a lost device, the Direct2D paint and the
// look-ahead drawing into a bitmap render target.
#pragma once

#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/dwrite/com.h"

namespace settings {
struct AppSettings;
}

namespace viewer {

struct MainWindowState;

// The screen's DirectWrite path waits for the Direct2D line renderer: until then every rule below answers
// GDI, the screen draws as before and printing is not refused.
inline constexpr bool kDirectWriteScreen = false;

// The choice rules. Windows 8.1 is version 6.3; an "@" main face writes vertically.
// Painting: the scrapbook window draws with Direct2D from Windows 8.1 on; other windows when DWriteFlag is
// on and Windows 8.1 runs or the main face is not an "@" face.
bool PaintsWithDirect2D(const settings::AppSettings& app);
// Scrolling reuses the previous picture: from Windows 8.1 when DWriteFlag is on or in the scrapbook
// window; before, when DWriteFlag is on outside the scrapbook window and the main face is not an "@" face.
// The heading-font rule (page-number and running-head layouts) is the same.
bool ScrollsWithDirect2D(const settings::AppSettings& app);
bool HeadingFontsUseDirectWrite(const settings::AppSettings& app);
// The font rule (the font set; the page-number and running-head layouts on a zoom): DWriteFlag on, and
// Windows 8.1 or a main face that is not an "@" face.
bool FontsUseDirectWrite(const settings::AppSettings& app);

// At creation: the DirectWrite factory (with the rendering parameters and pixels per DIP), the Direct2D
// factory with the window's render target and brush, and the imaging factory. False when the imaging
// factory cannot be made (the window then closes); DirectWrite or Direct2D failures leave those null.
bool CreateViewDirect2D(MainWindowState& s);
// RecreateTextRenderingMessage: new rendering parameters from the settings, handed to the target.
void RecreateTextRendering(MainWindowState& s);
// RecreateRenderTargetMessage: every Direct2D bitmap released, a new target and brush, the background
// picture loaded again.
void RecreateRenderTarget(MainWindowState& s);
// The render target follows the client size (only while DWriteFlag is on).
void ResizeRenderTarget(MainWindowState& s);

// Draws the pages on the Direct2D path; false when the window has no render target (GDI draws instead).
// A lost target makes the window send itself RecreateRenderTargetMessage.
bool DrawWindowPagesD2D(MainWindowState& s);
// The look-ahead drawing of the pages at position into a bitmap render target; nothing the next paint
// reads (previous picture, bands, animation slots, page number) changes.
void DrawWindowPagesD2DAhead(MainWindowState& s, platform::Point position);

} // namespace viewer
