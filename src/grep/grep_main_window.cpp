/*
 * Runs the search program's main window: a list of hits drawn with Direct2D, two scroll bar
 * controls and a strip of buttons under them. One GrepWindow, held in a static slot from WM_CREATE
 * until WM_NCDESTROY, carries the state that the functions here share. Once creation has set the
 * ready mark, messages go first to HandleGrepCommandMessage and then to the switch in the window
 * procedure. A scroll request passes through Scroll, which limits the target, to a private message
 * whose handler moves the position and repaints at once. Painting recomputes the scroll ranges
 * before it draws, because each bar shown takes room from the rows.
 */
#include "grep/grep_main_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/progress_dialog.h"
#include "grep/archive_expansion.h"
#include "grep/grep_registry.h"
#include "grep/search_dialogs.h"
#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/image/wic.h"
#include "platform/ipc/named_event.h"
#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer.h"
#include "platform/ui/window.h"
#include "resources/grep_resources.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"

namespace grep {

namespace ui = platform::ui;

namespace {

constexpr int32_t kHtClient = 1;
// Private to this window: the keyboard handed to the search dialog after the window manager's first focus.
constexpr uint32_t kGiveDialogKeyboardMessage = 0xBF10;

// Owns the single window object. The window procedure compares its window member with the handle
// it was called for, so messages for another handle get default handling.
std::unique_ptr<GrepWindow>& Slot() {
    static std::unique_ptr<GrepWindow> window;
    return window;
}

// While this holds, painting, scrolling and mouse tracking do nothing. The null test matters
// because the slot is filled before OnCreate makes the settings.
bool Busy(const GrepWindow& g) {
    return g.settings && g.settings->busyFlag;
}

ui::Rect ClientRect(const GrepWindow& g) {
    ui::Rect r{};
    ui::GetClientRect(g.window, &r);
    return r;
}

// The state is an index: 0 sizing, 1 hand, 2 wait. Any other value, negative ones included, gives
// the arrow, so the order of the table must not change.
void SetCursorForState(const GrepWindow& g) {
    static constexpr uint32_t kCursors[4] = {ui::IDC_SIZEWE, ui::IDC_HAND, ui::IDC_WAIT, ui::IDC_ARROW};
    ui::SetCursor(g.cursorState >= 0 && g.cursorState <= 2 ? kCursors[g.cursorState] : kCursors[3]);
}

// The band under the rows: the strip of buttons, and the horizontal bar above it while it shows.
void SetListInsets(GrepWindow& g) {
    g.view.listRect = ClientRect(g);
    g.view.rightInset = g.view.vBarShown ? g.view.vBarWidth : 0;
    // The strip is 47 units high: 47 pixels at 144 dpi, 31 at 96 dpi. The horizontal bar's height
    // is added only while it shows.
    g.view.bottomInset = GrepUnitsY(g, 47) + (g.view.hBarShown ? g.view.hBarHeight : 0);
}

ui::WindowHandle BarOf(const GrepWindow& g, bool vertical) {
    return vertical ? g.vBar : g.hBar;
}

// The rectangle passed in only tells whether something changed. What gets invalidated is the
// list's own paint rectangle, and an empty argument invalidates nothing.
void InvalidateNonEmpty(GrepWindow& g, const ui::Rect& r) {
    if (!ui::IsEmptyRect(r)) {
        const ui::Rect paint = GetResultListPaintRect(g.view);
        ui::InvalidateRect(g.window, &paint, false);
    }
}

void AfterMouse(GrepWindow& g, const ui::Rect& r) {
    // During a column drag the tracked rectangle itself is redrawn instead of the list's paint
    // rectangle.
    if (g.view.dragging) {
        ui::InvalidateRect(g.window, &r, false);
        return;
    }
    InvalidateNonEmpty(g, r);
}

// The viewer's text rendering settings on the list's target.
void ApplyGrepTextRendering(GrepWindow& g) {
    if (!g.target) return;
    g.target->SetTextRenderingParams(g.view.params.Get());
    // Rendering mode 1 is DirectWrite's aliased mode, so the target's antialias mode has to be
    // switched along with the parameters.
    g.target->SetTextAntialiasMode(g.settings->windowSettings.RenderingMode == 1
                                       ? dw::D2D1_TEXT_ANTIALIAS_MODE_ALIASED
                                       : dw::D2D1_TEXT_ANTIALIAS_MODE_DEFAULT);
}

void RecreateGrepTextRendering(GrepWindow& g) {
    const settings::WindowSettings& ws = g.settings->windowSettings;
    // Dropped first, so that without a DirectWrite factory no stale parameters stay in use and the
    // target goes back to its defaults.
    g.view.params.Reset();
    if (g.view.dwrite)
        g.view.dwrite->CreateCustomRenderingParams(ws.Gamma, ws.EnhancedContrast, ws.ClearTypeLevel,
                                                   static_cast<dw::DWRITE_PIXEL_GEOMETRY>(ws.PixelGeometry),
                                                   static_cast<dw::DWRITE_RENDERING_MODE>(ws.RenderingMode),
                                                   g.view.params.Put());
    ApplyGrepTextRendering(g);
}

// A two-finger tap pages up unless the mouse buttons are set to other work; other gestures are not ours.
bool OnGrepGesture(GrepWindow& g, intptr_t lParam) {
    ui::GestureInfo info;
    // Cleared so that an error left by an earlier call is not reported as a gesture failure.
    platform::SetLastError(0);
    if (!ui::GetGestureInfo(lParam, &info)) {
        if (const uint32_t error = platform::GetLastError())
            settings::ShowErrorBox(g.window, u"マウスジェスチャーエラー", 1002, error);
        return false;
    }
    // The gesture handle stays open on this path: the message goes on to DefWindowProc, which
    // closes it. A tap handled here is not passed on, so it must close the handle itself.
    if (info.dwID != ui::GID_TWOFINGERTAP) return false;
    if (!g.settings->sharedSettings.MouseButtonFunction)
        ui::SendMessage(g.window, ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
    ui::CloseGestureInfoHandle(lParam);
    return true;
}

// The list's window render target on the window's surface.
bool EnsureRenderTarget(GrepWindow& g) {
    cairo_surface_t* surface = ui::GetWindowSurface(g.window);
    if (!surface || !g.d2d) return false;
    const ui::Rect c = ClientRect(g);
    // An empty client area still gives a size of 1 by 1, so the target is never asked for zero
    // pixels.
    const dw::D2D1_SIZE_U size{uint32_t(std::max(1, c.right)), uint32_t(std::max(1, c.bottom))};
    if (!g.target) {
        dw::D2D1_RENDER_TARGET_PROPERTIES props{};
        props.dpiX = float(g.dpiX);
        props.dpiY = float(g.dpiY);
        dw::D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd{surface, size, 0};
        if (platform::FAILED(g.d2d->CreateHwndRenderTarget(&props, &hwnd, g.target.Put()))) return false;
        g.target->SetDpi(float(g.dpiX), float(g.dpiY));
        // A brush belongs to the target that made it, and so do the text settings. Both must be
        // set up again whenever a target is created.
        g.view.brush.Reset();
        g.target->CreateSolidColorBrush(dw::ColorF(0, 0, 0, 1), g.view.brush.Put());
        ApplyGrepTextRendering(g);
    } else if (dw::GetRenderTargetSurface(g.target.Get()) != surface) {
        // The window made a new surface (its size changed): the last picture is not on it.
        g.target->SetSurface(surface, size);
        g.view.pictureShown = false;
    }
    return true;
}

void Paint(GrepWindow& g) {
    ui::PaintStruct ps;
    // BeginPaint and EndPaint run even while busy, when nothing is drawn. Without them the update
    // region would stay invalid and WM_PAINT would keep coming back.
    ui::BeginPaint(g.window, &ps);
    if (!Busy(g)) {
        UpdateGrepScrollRanges(g);
        if (EnsureRenderTarget(g)) {
            // Held over the whole drawing so that the rows and columns cannot change midway.
            // UpdateGrepScrollRanges takes the same lock again further down, so the lock must
            // allow a second entry by the same thread.
            const auto guard = LockResultListForWindow(*g.list);
            g.target->BeginDraw();
            DrawResultListHeader(g.view, g.target.Get(), g.horizontal.applied);
            const int32_t textEnd = g.list->columnPositions[kColumnCount - 1];
            DrawResultList(g.view, g.target.Get(), g.horizontal.applied, g.vertical.applied, g.pathMode);
            FillResultListFooter(g.view, g.target.Get());
            // EndDraw is where a lost device shows up. The new target is requested by a posted
            // message, so this paint finishes before the old target is released.
            if (g.target->EndDraw() == dw::D2DERR_RECREATE_TARGET)
                ui::PostMessage(g.window, kRecreateRenderTargetMessage, 0, 0);
            // A line drawn wider than the text column widened it: the horizontal range (and the bar, which
            // takes room from the rows) follow before anything scrolls by them.
            if (g.list->columnPositions[kColumnCount - 1] != textEnd) UpdateGrepScrollRanges(g);
        }
        // Compares the bars now shown with those of the last paint. The new values are stored
        // before the list is invalidated, so the follow-up paint finds no difference and the
        // repainting stops there.
        if (g.vShownPainted != g.view.vBarShown || g.hShownPainted != g.view.hBarShown) {
            g.vShownPainted = g.view.vBarShown;
            g.hShownPainted = g.view.hBarShown;
            LayOutGrepControls(g);
            // The rows' area changed with the bars: drawn again for it.
            ui::InvalidateRect(g.window, nullptr, false);
        }
    }
    ui::EndPaint(g.window, &ps);
}

void ApplyScroll(GrepWindow& g, bool vertical, int32_t position) {
    GrepScrollState& s = vertical ? g.vertical : g.horizontal;
    // The distances add up over calls: moving from 100 to 163 adds 63, moving back adds -63. The
    // distance must be taken before pos is overwritten.
    const int32_t distance = position - s.pos;
    s.pos = position;
    ui::ScrollInfo info;
    info.mask = ui::SIF_POS;
    info.pos = position;
    ui::SetScrollInfo(BarOf(g, vertical), ui::SB_CTL, &info, true);
    s.applied = position;
    if (vertical)
        g.view.scrollDistanceY += distance;
    else
        g.view.scrollDistanceX += distance;
    const ui::Rect paint = GetResultListPaintRect(g.view);
    ui::InvalidateRect(g.window, &paint, false);
    // Paints now instead of waiting for the queue to empty, so the rows keep up with a dragged
    // thumb.
    ui::UpdateWindow(g.window);
}

void Scroll(GrepWindow& g, bool vertical, uint32_t code) {
    if (Busy(g)) return;
    GrepScrollState& s = vertical ? g.vertical : g.horizontal;
    // The range's maximum is inclusive, hence the + 1: with max 999 and page 400 the last position
    // is 600, which shows pixels 600 to 999.
    const int32_t largest = std::max(0, s.max - s.page + 1);
    int32_t line = vertical ? GrepLineHeight(g) : 63;
    // The page size below is computed modulo the line height, so a zero height would divide by
    // zero.
    if (line <= 0) line = 1;
    const ui::Rect area = ResultListArea(g.view);
    const int32_t visible = area.bottom - area.top;
    // A vertical page is a whole number of lines: with 495 visible pixels and 20-pixel lines it is
    // 480, so a row cut off at the bottom is shown whole after paging down. Horizontal steps are
    // fixed at 63 and 1008 pixels.
    const int32_t page = vertical ? visible - visible % line : 1008;
    int32_t change = 0;
    switch (code) {
    case ui::SB_LINEUP:
        change = -line;
        break;
    case ui::SB_LINEDOWN:
        change = line;
        break;
    case ui::SB_PAGEUP:
        change = -page;
        break;
    case ui::SB_PAGEDOWN:
        change = page;
        break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: {
        // The position is read from the bar because the scroll message itself carries only 16 bits
        // of it. Subtracting s.pos turns it into a change, so every code ends in the same clamp.
        ui::ScrollInfo info;
        info.mask = ui::SIF_ALL;
        ui::GetScrollInfo(BarOf(g, vertical), ui::SB_CTL, &info);
        change = (code == ui::SB_THUMBTRACK ? info.trackPos : info.pos) - s.pos;
        break;
    }
    case ui::SB_TOP:
        change = -s.pos;
        break;
    case ui::SB_BOTTOM:
        change = largest - s.pos;
        break;
    default:
        break;
    }
    if (change == 0) return;
    // Clamped to the range: from position 590 with a largest of 600, a 20-pixel line down moves to
    // 600. At either end nothing is left to move, so no message is sent and nothing is repainted.
    const int32_t next = std::clamp(s.pos + change, 0, largest);
    if (next != s.pos)
        ui::SendMessage(g.window, vertical ? kListVerticalScrollMessage : kListHorizontalScrollMessage, 0,
                        next);
}

int32_t& DpiOverride() {
    static int32_t dpi = 0;
    return dpi;
}

// An override above 0 replaces the measured value; 0, the starting value, leaves the measurement
// in force.
int32_t DeviceDpiOverride(int32_t measured) {
    return DpiOverride() > 0 ? DpiOverride() : measured;
}

void ReadDeviceDpi(GrepWindow& g) {
    platform::gfx::HDC dc = ui::GetDC(g.window);
    // Without a device context the resolution is taken as 96 dpi.
    g.dpiX = DeviceDpiOverride(dc ? platform::gfx::GetDeviceCaps(dc, platform::gfx::LOGPIXELSX) : 96);
    g.dpiY = DeviceDpiOverride(dc ? platform::gfx::GetDeviceCaps(dc, platform::gfx::LOGPIXELSY) : 96);
    if (dc) ui::ReleaseDC(g.window, dc);
}

void CreateControls(GrepWindow& g) {
    platform::LogFontW lf{};
    // Starts from the stock GUI font, so its size and weight stay and only the face name is
    // replaced.
    platform::gfx::GetObjectW(platform::gfx::GetStockObject(platform::gfx::DEFAULT_GUI_FONT), sizeof lf, &lf);
    platform::CopyToFixed(lf.lfFaceName, u"メイリオ");
    g.controlFont = platform::gfx::CreateFontIndirectW(&lf);
    struct Button {
        int32_t id;
        const char16_t* text;
    };
    static constexpr Button kButtons[6] = {{kPauseButton, u"中断"},
                                           {kResumeButton, u"再開"},
                                           {kAbortButton, u"中止"},
                                           {kFullPathButton, u"フルパス表示"},
                                           {kNameOnlyButton, u"ファイル名のみ表示"},
                                           {kLastFolderButton, u"直近階層ディレクトリまで表示"}};
    // Positions and sizes here are placeholders; LayOutGrepControls sets the real ones when a
    // WM_SIZE is handled.
    for (int i = 0; i < 6; ++i) {
        g.buttons[i] = ui::CreateWindowEx(ui::WS_EX_LEFT, ui::kButtonClass, kButtons[i].text,
                                          ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 10, 10, g.window,
                                          kButtons[i].id, nullptr);
    }
    // The two bars stand inside the client area, above the strip (placed by the layout).
    g.vBar = ui::CreateWindowEx(ui::WS_EX_LEFT, ui::kScrollBarClass, u"", ui::WS_CHILD | ui::SBS_VERT, 0, 0,
                                10, 10, g.window, 1, nullptr);
    g.hBar = ui::CreateWindowEx(ui::WS_EX_LEFT, ui::kScrollBarClass, u"", ui::WS_CHILD | ui::SBS_HORZ, 0, 0,
                                10, 10, g.window, 1, nullptr);
    g.styleBox = ui::CreateWindowEx(ui::WS_EX_LEFT, ui::kComboBoxClass, u"",
                                    ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, 0,
                                    0, 10, 10, g.window, kStyleList, nullptr);
    for (ui::WindowHandle c : g.buttons)
        ui::SendMessage(c, ui::WM_SETFONT, reinterpret_cast<uintptr_t>(g.controlFont), 1);
    ui::SendMessage(g.styleBox, ui::WM_SETFONT, reinterpret_cast<uintptr_t>(g.controlFont), 1);
    ui::SendMessage(g.window, settings::kStyleListChangedMessage, 0, 0);
    // Pause, resume and abort are the first three entries of the table, and no run exists yet for
    // them to act on.
    for (int i = 0; i < 3; ++i)
        ui::EnableWindow(g.buttons[i], false);
}

} // namespace

// Rebuilds the list's font and row geometry from the settings. It reads the conversion DPI, so
// that must be set beforehand, and the rows are laid out last because their heights follow from
// the font's measures.
void BuildGrepListStyle(GrepWindow& g) {
    ResultTextStyle& s = g.list->style;
    const GrepOwnSettings& o = g.settings->own;
    s.logFont = {};
    // A negative height asks for the character height without internal leading. 10 points at 96
    // dpi give 10 * 96 / 72 = 13.33, stored as -13.
    s.logFont.lfHeight = -static_cast<int32_t>(std::lround(o.FontSizeMain * g.scale->conversionDpiY / 72.0));
    s.logFont.lfWeight = 400;
    s.logFont.lfCharSet = 1; // DEFAULT_CHARSET
    platform::CopyToFixed(s.logFont.lfFaceName, platform::FixedView(o.FaceNameMain));
    s.pointSize = o.FontSizeMain;
    s.bold = o.FaceMainBold;
    const float pixelsPerDip = float(g.dpiY) / 96.0f;
    // If no DirectWrite layout can be built, the style is measured another way, so the relayout
    // below still has line measures to work with.
    if (!BuildResultStyleLayout(s, g.view.dwrite.Get(), g.scale->conversionDpiY, g.dpiY, pixelsPerDip))
        MeasureResultStyle(s, int32_t(g.scale->conversionDpiY));
    RelayoutResultRows(*g.list);
}

namespace {

// Builds the window's state in order of dependence: paths before settings, device DPI before the
// settings that take it, factories before the list style, and the dialogs last. Messages sent
// along the way re-enter the window procedure while the state is still incomplete.
intptr_t OnCreate(ui::WindowHandle w, intptr_t lParam) {
    auto holder = std::make_unique<GrepWindow>();
    GrepWindow& g = *holder;
    g.window = w;
    const auto* cs = reinterpret_cast<const ui::CreateStruct*>(lParam);
    g.slots = cs ? static_cast<GrepDialogSlots*>(cs->createParams) : nullptr;
    // Stored this early because the calls below can send messages to this window, and the window
    // procedure finds the object only through the slot. The move hands over just the pointer, so g
    // stays valid.
    Slot() = std::move(holder);
    settings::SetProgramName(kGrepProgramName);

    g.scale = std::make_unique<settings::ScaleContext>();
    settings::ConstructScaleContext(*g.scale);
    g.list = std::make_unique<ResultList>();
    ConstructResultList(*g.list);
    g.settings = std::make_unique<GrepSettings>();
    SetUpGrepPaths(platform::CommandLine(), *g.settings);
    g.state = std::make_unique<SearchDialogState>();
    ConstructSearchDialogState(*g.state);
    g.progress = std::make_unique<text::ProgressHolder>();
    frame::ClearProgressHolder(*g.progress);

    ReadDeviceDpi(g);
    settings::SetDeviceDpi(*g.scale, g.dpiX, g.dpiY);
    LoadGrepSettings(*g.settings, g.dpiX);
    if (g.settings->own.Second <= 0) g.settings->own.Second = 2.0; // an unusable interval runs the default

    // When another search window is already running, that one is activated and this one closes
    // itself. Returning 0 after WM_CLOSE does not report a failed creation, which is why
    // StartGrepWindow tests the handle with IsWindow.
    if (ui::WindowHandle running = JoinInstanceMapAsGrep(*g.settings, w)) {
        settings::ActivateWindow(running);
        ui::SendMessage(w, ui::WM_CLOSE, 0, 5);
        return 0;
    }
    g.menu = ui::MenuFromTemplate(resources::GrepMainMenuTemplate().items, false);
    RebuildGrepWindowMenu(g);
    ui::SetMenu(w, g.menu);
    NotifyListedWindows(*g.settings, settings::kWindowListChangedMessage);

    g.view.list = g.list.get();
    g.view.settings = g.settings.get();
    // The callback keeps plain pointers. They hold as long as the view does, since settings, list
    // and view are all parts of the same GrepWindow and the first two sit on the heap.
    GrepSettings* settingsOfHits = g.settings.get();
    ResultList* listOfHits = g.list.get();
    g.view.openHit = [settingsOfHits, listOfHits](std::u16string_view path, int32_t line) {
        // A viewer is never handed a path that is gone: a file from an archive is expanded again.
        std::u16string file;
        {
            // The lock covers only the use of the expansions. It is released before the beep or
            // the viewer, so a slow viewer start does not hold up others waiting for the list.
            const auto guard = LockResultListForWindow(*listOfHits);
            file = RestoreHitFile(path, listOfHits->expansions);
        }
        if (file.empty()) {
            ui::MessageBeep(ui::kSimpleBeep);
            return;
        }
        OpenHitInViewer(*settingsOfHits, file, line);
    };
    g.view.vBarWidth = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    g.view.hBarHeight = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    for (int i = 0; i < kColumnCount; ++i)
        g.list->columnPositions[i] = g.settings->own.Pos[i];
    CreateControls(g);

    platform::ComPtr<platform::IUnknown> unknown;
    dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, dw::IDWriteFactory4::kIid, unknown.Put());
    if (unknown) unknown.As(&g.view.dwrite);
    // Needs the DirectWrite factory made just above. No render target exists yet, so only the
    // parameters are created; EnsureRenderTarget applies them later.
    RecreateGrepTextRendering(g);
    dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory2::kIid, g.d2d.PutVoid());
    g.view.dpiScale = float(g.dpiY) / 96.0f;
    if (platform::FAILED(platform::image::CreateImagingFactory(g.imaging.Put()))) {
        platform::MessageBox(w, u"CoCreateInstance エラー", kGrepProgramName, platform::kMbIconWarning);
        ui::SendMessage(w, ui::WM_CLOSE, 0, 5);
        return 0;
    }

    // The device's resolution is the default, and a non-zero preset replaces it for both axes.
    // This has to come before BuildGrepListStyle, which computes font heights from it.
    settings::SetConversionDpi(*g.scale, g.dpiX, g.dpiY);
    if (g.settings->windowSettings.DpiPreset != 0)
        settings::SetConversionDpi(*g.scale, g.settings->windowSettings.DpiPreset,
                                   g.settings->windowSettings.DpiPreset);
    BuildGrepListStyle(g);

    ShowFileSearchDialog(*g.state, *g.settings, w);
    // From here on the message loop offers keyboard input to the dialog, because it reads the same
    // array.
    if (g.slots) (*g.slots)[0] = g.state->fileDialog;
    LoadAllSearchHistories(*g.state, *g.settings);
    CreateStatusDialog(g.status, w);
    if (g.slots) (*g.slots)[1] = g.status.window;
    frame::CreateProgressDialog(*g.progress, w);

    // Set only once the dialogs exist: until then the window procedure sends ordinary messages to
    // the default handler, so nothing below runs on missing state.
    ui::SetWindowLongPtr(w, ui::GWLP_USERDATA, kGrepReadyMark);
    g.vertical = g.horizontal = {};
    // The reference size for OnSize, which saves a size only when width or height differs from it.
    ui::GetWindowRect(w, &g.windowRect);
    // The setting is in seconds: 2.0 gives a timer of 2000 milliseconds.
    g.timerMs = static_cast<uint32_t>(g.settings->own.Second * 1000);
    g.pool = std::make_unique<SearchWorkerPool>();
    return 0;
}

void OnDestroy(GrepWindow& g) {
    ui::KillTimer(g.window, kProgressTimer);
    if (g.state && g.state->fileDialog) ui::DestroyWindow(g.state->fileDialog);
    if (g.status.window) ui::DestroyWindow(g.status.window);
    frame::DestroyWindowHolder(g.progress);
    if (g.controlFont) platform::gfx::DeleteObject(reinterpret_cast<platform::gfx::HGDIOBJ>(g.controlFont));
    // Clears the ready mark, so later messages take the default path in the window procedure,
    // where WM_NCDESTROY releases the object.
    ui::SetWindowLongPtr(g.window, ui::GWLP_USERDATA, 0);
    ui::PostQuitMessage(0);
}

void OnSize(GrepWindow& g, uintptr_t wParam) {
    if (g.settings->closing) return;
    // While the user drags the frame sizeMoving is set and nothing is saved; WM_EXITSIZEMOVE saves
    // once at the end instead of at each step.
    if ((wParam == ui::SIZE_RESTORED || wParam == ui::SIZE_MAXIMIZED) && !g.settings->sizeMoving) {
        ui::Rect r{};
        ui::GetWindowRect(g.window, &r);
        // Only width and height count. A window that merely moved keeps the same differences and
        // is not saved here.
        if (r.right - r.left != g.windowRect.right - g.windowRect.left ||
            r.bottom - r.top != g.windowRect.bottom - g.windowRect.top) {
            g.windowRect = r;
            SaveGrepWindowSize(*g.settings, g.window, wParam == ui::SIZE_MAXIMIZED, r);
        }
    }
    // The first size message handled after creation brings up the search dialog. The time is noted
    // so that WM_ACTIVATE can tell an activation caused by the start from a later one by the user.
    if (!g.firstSizeSeen) {
        g.firstSizeSeen = true;
        if (g.state->fileDialog) {
            ui::ShowWindow(g.state->fileDialog, ui::SW_SHOW);
            ui::SetForegroundWindow(g.state->fileDialog);
            g.dialogAwaitsKeyboard = true;
            g.dialogShownAt = std::chrono::steady_clock::now();
        }
    }
    LayOutGrepControls(g);
    ui::InvalidateRect(g.window, nullptr, false);
}

} // namespace

// Takes effect at the next ReadDeviceDpi, that is when a window is created or its render target is
// recreated.
void SetGrepDeviceDpiForTests(int32_t dpi) {
    DpiOverride() = dpi;
}

// Null before WM_CREATE and again after WM_NCDESTROY, so callers must test it.
GrepWindow* CurrentGrepWindow() {
    return Slot().get();
}

// Layout units are pixels at 144 dpi: 100 units at 96 dpi give 9600 / 144, cut to 66. The product
// is formed in 64 bits so that it cannot overflow.
int32_t GrepUnitsX(const GrepWindow& g, int32_t units) {
    return static_cast<int32_t>(int64_t(units) * g.dpiX / 144);
}
int32_t GrepUnitsY(const GrepWindow& g, int32_t units) {
    return static_cast<int32_t>(int64_t(units) * g.dpiY / 144);
}

int32_t GrepLineHeight(const GrepWindow& g) {
    const ResultTextStyle& s = g.list->style;
    // Rounded once, after adding: 12.3 + 3.4 + 0.5 = 16.2 gives 16. Rounding each part by itself
    // could give a different height.
    return static_cast<int32_t>(std::lround(s.ascent + s.descent + s.lineGap));
}

void LayOutGrepControls(GrepWindow& g) {
    const ui::Rect c = ClientRect(g);
    // Buttons begin 42 units above the bottom and are 35 high. In a 600-pixel client area at 144
    // dpi they cover 558 to 593, inside the strip that begins at 553.
    const int32_t top = c.bottom - GrepUnitsY(g, 42);
    struct Place {
        int32_t left, width;
    };
    static constexpr Place kPlaces[6] = {{10, 100},  {120, 100}, {230, 100},
                                         {430, 200}, {640, 200}, {850, 290}};
    for (int i = 0; i < 6; ++i)
        ui::MoveWindow(g.buttons[i], GrepUnitsX(g, kPlaces[i].left), top, GrepUnitsX(g, kPlaces[i].width),
                       GrepUnitsY(g, 35), true);
    // For a drop-down list the 80 units include the opened list; the closed box takes its height
    // from the font.
    ui::MoveWindow(g.styleBox, GrepUnitsX(g, 1200), top, GrepUnitsX(g, 420), GrepUnitsY(g, 80), true);
    // The bars stand at the list's right and bottom edges, above the strip; the rows take the rest.
    SetListInsets(g);
    const int32_t strip = c.bottom - GrepUnitsY(g, 47);
    const int32_t vw = g.view.vBarWidth, hh = g.view.hBarHeight;
    // The vertical bar stops above the horizontal one and the horizontal bar ends left of the
    // vertical one, each only while the other shows, so they never overlap in the corner.
    ui::MoveWindow(g.vBar, c.right - vw, 0, vw, std::max(0, strip - (g.view.hBarShown ? hh : 0)), true);
    ui::MoveWindow(g.hBar, 0, strip - hh, std::max(0, c.right - (g.view.vBarShown ? vw : 0)), hh, true);
    // SW_SHOWNA shows a bar without activating it, so the keyboard focus stays where it is.
    ui::ShowWindow(g.vBar, g.view.vBarShown ? ui::SW_SHOWNA : ui::SW_HIDE);
    ui::ShowWindow(g.hBar, g.view.hBarShown ? ui::SW_SHOWNA : ui::SW_HIDE);
    // The target keeps its own pixel size and does not follow the window by itself.
    if (g.target) {
        const dw::D2D1_SIZE_U size{uint32_t(std::max(1, c.right)), uint32_t(std::max(1, c.bottom))};
        g.target->Resize(&size);
    }
}

void UpdateGrepScrollRanges(GrepWindow& g) {
    ResultList& l = *g.list;
    const auto guard = LockResultListForWindow(l);
    const int32_t bottom = l.last ? l.last->bottom : 0;
    // Row positions include the header, so it is subtracted. With a 24-pixel header and a last row
    // ending at 524, the content is 500 pixels high and the inclusive maximum is 499. An empty
    // list gives 0.
    g.vertical.max = l.last ? std::max(0, bottom - l.headerHeight - 1) : 0;
    g.horizontal.max = std::max(0, l.columnPositions[kColumnCount - 1] - 1);
    // Each bar shown takes room from the rows: the pages are those of the bars that then show, so that
    // the end of the range shows the last row whole above the horizontal bar.
    for (int round = 0; round < 3; ++round) {
        // One bar can force the other. With 500 by 800 pixels of room, content of 495 by 900 and a
        // 17-pixel bar, the first round shows the horizontal bar, the second finds only 483 pixels
        // left and adds the vertical one, and the third changes nothing and stops.
        SetListInsets(g);
        const ui::Rect area = ResultListArea(g.view);
        const int32_t rows = std::max(0, area.bottom - area.top);
        const int32_t width = std::max(0, g.view.listRect.right - g.view.listRect.left - g.view.rightInset);
        const bool vertical = rows < g.vertical.max + 1, horizontal = width < g.horizontal.max + 1;
        // A direction that fits gets a page equal to its whole range, so the clamp below brings
        // its position back to 0.
        g.vertical.page = vertical ? rows : g.vertical.max + 1;
        g.horizontal.page = horizontal ? width : g.horizontal.max + 1;
        if (vertical == g.view.vBarShown && horizontal == g.view.hBarShown) break;
        g.view.vBarShown = vertical;
        g.view.hBarShown = horizontal;
    }
    SetListInsets(g);
    // A list that shrank, or a window that grew, can leave the old position beyond the end. With
    // max 499 and page 200 the position is held to 300 at most.
    g.vertical.pos = std::clamp(g.vertical.pos, 0, std::max(0, g.vertical.max + 1 - g.vertical.page));
    g.horizontal.pos = std::clamp(g.horizontal.pos, 0, std::max(0, g.horizontal.max + 1 - g.horizontal.page));
    g.vertical.applied = g.vertical.pos;
    g.horizontal.applied = g.horizontal.pos;
    for (int bar : {ui::SB_VERT, ui::SB_HORZ}) {
        const GrepScrollState& s = bar == ui::SB_VERT ? g.vertical : g.horizontal;
        ui::ScrollInfo info;
        info.mask = ui::SIF_ALL;
        info.min = 0;
        info.max = s.max;
        info.page = uint32_t(s.page);
        info.pos = s.pos;
        ui::SetScrollInfo(BarOf(g, bar == ui::SB_VERT), ui::SB_CTL, &info, true);
    }
}

// To be called once the list has been emptied. UpdateWindow forces a paint, and that paint works
// out the new ranges from the list; scroll distances left over from the old rows must not reach
// it.
void ShowEmptiedResultList(GrepWindow& g) {
    g.vertical = g.horizontal = {};
    g.view.scrollDistanceX = g.view.scrollDistanceY = 0;
    g.view.hasUpdateRect = false;
    ui::InvalidateRect(g.window, nullptr, false);
    ui::UpdateWindow(g.window);
}

bool RegisterGrepWindowClass() {
    ui::WindowClass cls;
    cls.name = kGrepWindowClass;
    cls.proc = GrepMainWindowProc;
    cls.style = 0x3; // CS_HREDRAW | CS_VREDRAW
    cls.cursor = ui::IDC_ARROW;
    cls.background = 0xFFFFFF;
    return ui::RegisterClass(cls);
}

intptr_t GrepMainWindowProc(ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_CREATE) return OnCreate(w, lParam);
    GrepWindow* gp = CurrentGrepWindow();
    const bool ready = ui::GetWindowLongPtr(w, ui::GWLP_USERDATA) == kGrepReadyMark && gp && gp->window == w;
    if (!gp || gp->window != w) return ui::DefWindowProc(w, msg, wParam, lParam);
    GrepWindow& g = *gp;
    // Before the ready mark is set, and after OnDestroy clears it, only WM_CLOSE, the session-end
    // messages and numbers from 32778 up go further. WM_CLOSE must pass because OnCreate sends it
    // to end a start.
    if (!ready && msg != ui::WM_CLOSE && msg != ui::WM_QUERYENDSESSION && msg != ui::WM_ENDSESSION &&
        msg < 32778) {
        // The last message of a window whose mark OnDestroy has cleared arrives here. The reset
        // destroys the object g refers to, so g must not be used after it.
        if (msg == ui::WM_NCDESTROY) Slot().reset();
        return ui::DefWindowProc(w, msg, wParam, lParam);
    }
    intptr_t result = 0;
    // Has first choice: a message it accepts returns here and never reaches the switch, even if a
    // case for it exists below.
    if (HandleGrepCommandMessage(g, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case ui::WM_DESTROY:
        OnDestroy(g);
        return 0;
    case ui::WM_NCDESTROY: {
        // The run's objects live on until the process ends when a run could still touch them.
        Slot().reset();
        return 0;
    }
    case ui::WM_SIZE:
        OnSize(g, wParam);
        return 0;
    case ui::WM_ACTIVATE:
        // A window manager that focuses this window as it maps it, after the search dialog shown at the
        // start, would leave what the user types first with no field to go to.
        if ((wParam & 0xFFFF) != ui::WA_INACTIVE && g.dialogAwaitsKeyboard) {
            // Cleared at the first activation, so the keyboard is handed over at most once. Past
            // the two seconds the user is taken to have chosen this window. The message is posted
            // so that the current activation can finish first.
            g.dialogAwaitsKeyboard = false;
            if (ui::IsWindowVisible(g.state->fileDialog) &&
                std::chrono::steady_clock::now() - g.dialogShownAt < std::chrono::seconds(2))
                ui::PostMessage(w, kGiveDialogKeyboardMessage, 0, 0);
        }
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case kGiveDialogKeyboardMessage:
        // Checked again because the dialog may have been hidden while the message waited in the
        // queue.
        if (ui::IsWindowVisible(g.state->fileDialog)) ui::SetForegroundWindow(g.state->fileDialog);
        return 0;
    case ui::WM_PAINT:
        Paint(g);
        return 0;
    case ui::WM_ERASEBKGND:
        // Reports the background as erased, so it is not filled with white before each paint,
        // which would flicker.
        return 1;
    case ui::WM_SETCURSOR:
        // The low word is the hit-test code. Over the frame the default handler must choose the
        // cursor, or the sizing arrows would be lost.
        if (ui::LoWord(uintptr_t(lParam)) != kHtClient) break;
        if (IsResultListPlainCursor(g.view, g.lastMouse, g.horizontal.applied))
            ui::SetCursor(ui::IDC_ARROW);
        else
            SetCursorForState(g);
        return 1;
    case ui::WM_VSCROLL:
        Scroll(g, true, ui::LoWord(wParam));
        return 0;
    case ui::WM_HSCROLL:
        Scroll(g, false, ui::LoWord(wParam));
        return 0;
    case kListVerticalScrollMessage:
        // The message's lParam is the new absolute position, already clamped by Scroll; it is not
        // a distance.
        ApplyScroll(g, true, int32_t(lParam));
        return 0;
    case kListHorizontalScrollMessage:
        ApplyScroll(g, false, int32_t(lParam));
        return 0;
    case ui::WM_MOUSEMOVE: {
        if (Busy(g)) return 0;
        g.lastMouse = {ui::XFromLParam(lParam), ui::YFromLParam(lParam)};
        ui::Rect r{};
        g.cursorState = TrackResultListMouse(g.view, g.lastMouse, g.horizontal.applied, g.vertical.applied,
                                             &r, g.runActive);
        AfterMouse(g, r);
        return 0;
    }
    case ui::WM_LBUTTONDOWN: {
        if (Busy(g)) return 0;
        g.lastMouse = {ui::XFromLParam(lParam), ui::YFromLParam(lParam)};
        ui::Rect r{};
        // Clicks are passed as refused while a run is going, but not while it is paused.
        const bool refuse = g.runActive && !g.state->paused;
        const int code =
            HitTestResultList(g.view, g.lastMouse, g.horizontal.applied, g.vertical.applied, &r, refuse);
        if (code == 0) {
            // Code 0 starts a column drag. The capture keeps mouse moves and the button release
            // coming here when the pointer leaves the window; without it the drag could stay on.
            g.cursorState = kCursorSizing;
            g.view.dragging = true;
            ui::SetCapture(w);
        } else {
            g.cursorState = code == 1 ? kCursorHand : code == 2 ? kCursorWait : kCursorArrow;
        }
        SetCursorForState(g);
        AfterMouse(g, r);
        return 0;
    }
    case ui::WM_LBUTTONUP:
        if (Busy(g)) return 0;
        if (g.view.dragging) {
            g.view.dragging = false;
            ui::ReleaseCapture();
            // The list's columns change during the drag, but they are copied to the settings and
            // saved only once, when the button is released.
            for (int i = 0; i < kColumnCount; ++i)
                g.settings->own.Pos[i] = g.list->columnPositions[i];
            SaveResultColumnPositions(*g.settings, w);
        }
        return 0;
    case ui::WM_KEYDOWN:
        // Ctrl+End, as in a list: the end of the list comes into view (as End brings it) and its last row
        // is marked.
        if (wParam == ui::VK_END && (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) && !Busy(g)) {
            // Sent, not posted, so the scroll is done before the last row is marked at the applied
            // position.
            ui::SendMessage(w, ui::WM_COMMAND, 40348, 0);
            ui::Rect r{};
            if (MarkLastResultRow(g.view, g.vertical.applied, &r)) InvalidateNonEmpty(g, r);
            return 0;
        }
        break;
    case ui::WM_RBUTTONDOWN:
        ui::SendMessage(w, ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
        return 0;
    case ui::WM_MOUSEWHEEL: {
        if (Busy(g)) return 0;
        // The wheel distance is signed: a downward notch arrives as 0xFF88, which is -120. Without
        // the cast it would read as 65416 and scroll up. Only the sign is used, so each message
        // moves one line.
        const int16_t delta = static_cast<int16_t>(ui::HiWord(wParam));
        ui::SendMessage(w, ui::WM_VSCROLL, delta >= 1 ? ui::SB_LINEUP : ui::SB_LINEDOWN, 0);
        // The rows moved under a pointer that stayed still, so the row beneath it is looked up
        // again. Scrolling has already repainted the list, so the returned rectangle is not used.
        ui::Rect r{};
        TrackResultListMouse(g.view, g.lastMouse, g.horizontal.applied, g.vertical.applied, &r, g.runActive);
        SetCursorForState(g);
        return 0;
    }
    case ui::WM_ENTERSIZEMOVE:
        g.settings->sizeMoving = 1;
        return 0;
    case ui::WM_EXITSIZEMOVE: {
        g.settings->sizeMoving = 0;
        ui::Rect r{};
        ui::GetWindowRect(w, &r);
        SaveGrepWindowPosition(*g.settings, w, r);
        // A maximized window's size is not saved here. The new rectangle then becomes the
        // reference, so OnSize does not save the same size again.
        if (!ui::IsZoomed(w)) SaveGrepWindowSize(*g.settings, w, false, r);
        g.windowRect = r;
        ui::InvalidateRect(w, nullptr, false);
        return 0;
    }
    case ui::WM_TIMER:
        if (wParam == kProgressTimer) ui::SendMessage(w, GrepProgressMessage, 0, 0);
        return ui::DefWindowProc(w, msg, wParam, lParam);
    case ui::WM_GESTURE:
        if (OnGrepGesture(g, lParam)) return 0;
        break;
    case kRecreateTextRenderingMessage:
        RecreateGrepTextRendering(g);
        return 0;
    case kRecreateRenderTargetMessage:
        // The brush and the snapshot go with the target they came from, and the resolution is read
        // again for the new one. If creation fails, the next paint tries again through
        // EnsureRenderTarget.
        g.target.Reset();
        g.view.brush.Reset();
        g.view.snapshot.Reset();
        g.view.pictureShown = false; // a new target shows nothing yet
        ReadDeviceDpi(g);
        EnsureRenderTarget(g);
        return 0;
    default:
        break;
    }
    return ui::DefWindowProc(w, msg, wParam, lParam);
}

} // namespace grep
