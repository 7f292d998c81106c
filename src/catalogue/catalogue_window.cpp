/*
 * Runs the single catalogue window of the process: WM_CREATE builds its state, the first WM_SIZE
 * opens the catalogue, and later paint, scroll, mouse and size messages become calls on the list
 * model. The state sits in one slot that the window procedure, the combo subclass and the message
 * pump all look up, and it is freed at WM_NCDESTROY. Long operations pump messages on this same
 * thread, so the context's busy flag holds back painting and mouse input, and a close asked for
 * meanwhile waits for EndCatalogueOperation. Geometry is worked out in a fixed order: bar
 * visibility, then insets and ranges, then controls and drawing.
 */
#include "catalogue/catalogue_window.h"

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "catalogue/catalogue_writers.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/numbers.h"
#include "settings/window_geometry.h"

namespace catalogue {

namespace ui = platform::ui;

namespace {

// Owns the window's state. It is filled early in OnCreate and emptied at WM_NCDESTROY, so outside
// that span it holds null and those who look it up must test for that.
std::unique_ptr<CatalogueWindow>& Slot() {
    static std::unique_ptr<CatalogueWindow> window;
    return window;
}

// Zero or less means no override. A positive value replaces both axes, but ReadDeviceDpi runs
// during WM_CREATE, so it has to be set before the window is created.
int32_t& DpiOverride() {
    static int32_t dpi = 0;
    return dpi;
}

// Empty unless set. Called as the last step of OnCreate, so the hook sees a complete window; it is
// not called when OnCreate gives way to a window already running.
std::function<void(CatalogueWindow&)>& CreatedHook() {
    static std::function<void(CatalogueWindow&)> hook;
    return hook;
}

CatalogueContext& Ctx(CatalogueWindow& c) {
    return c.data->context;
}

CatalogueListModel& Model(CatalogueWindow& c) {
    return c.data->model;
}

// Handlers that touch the rows test this first, because the pump can dispatch their messages while
// an operation is still rebuilding the list.
bool Busy(CatalogueWindow& c) {
    return Ctx(c).busy != 0;
}

ui::Rect ClientRect(const CatalogueWindow& c) {
    ui::Rect r{};
    ui::GetClientRect(c.window, &r);
    return r;
}

// Kind 0 is the column border, where a click starts a drag; 1 is something clickable; any other
// value gets the arrow.
void SetCursorForKind(int kind) {
    ui::SetCursor(kind == 0 ? ui::IDC_SIZEWE : kind == 1 ? ui::IDC_HAND : ui::IDC_ARROW);
}

// The footer band under the list: 47/144 inch.
int32_t FooterHeight(const CatalogueWindow& c) {
    // At 96 dpi this is 47 * 96 / 144 = 31 pixels, which leaves room for the buttons that
    // LayOutCatalogueControls starts 28 pixels above the bottom.
    return CatalogueUnitsY(c, 47);
}

// Falls back to 96 when no device context can be had, so later divisions and font heights still
// have a usable value.
void ReadDeviceDpi(CatalogueWindow& c) {
    gfx::HDC dc = ui::GetDC(c.window);
    int32_t x = dc ? gfx::GetDeviceCaps(dc, gfx::LOGPIXELSX) : 96;
    int32_t y = dc ? gfx::GetDeviceCaps(dc, gfx::LOGPIXELSY) : 96;
    if (dc) ui::ReleaseDC(c.window, dc);
    if (DpiOverride() > 0) x = y = DpiOverride();
    c.dpiX = x;
    c.dpiY = y;
}

void CreateListFont(CatalogueWindow& c) {
    const CatalogueSettings& s = Ctx(c).settings;
    platform::LogFontW lf{};
    // Points become pixels at 72 points to the inch, and the minus sign asks GDI for character
    // height rather than cell height: 12 points at 96 dpi give -16.
    lf.lfHeight = -settings::RoundHalfAwayFromZero(s.fontSizeMain * c.dpiY / 72.0);
    lf.lfWeight = gfx::FW_NORMAL;
    lf.lfCharSet = 1;
    platform::CopyToFixed(lf.lfFaceName, s.faceNameMain);
    CatalogueListModel& m = Model(c);
    AddCatalogueListFont(m, lf, s.antiAliasing, s.font3Rate, s.faceMainBold != 0);
    m.font->pointSize = s.fontSizeMain;
    m.font->qualitySetting = s.antiAliasing;
    gfx::HDC dc = ui::GetDC(c.window);
    // The window's own device context is preferred; the memory one is the fallback, which is why
    // OnCreate makes listDc before it calls this.
    MeasureCatalogueListFonts(m, dc ? dc : c.listDc);
    if (dc) ui::ReleaseDC(c.window, dc);
}

// Looks the window up on each message, since a combo box procedure gets no state of its own; once
// the slot is empty the messages go to the default procedure.
intptr_t StyleComboSubclassProc(ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    CatalogueWindow* c = CurrentCatalogueWindow();
    if (!c) return ui::DefWindowProc(w, msg, wParam, lParam);
    // The wheel scrolls the list, not the style choice.
    if (msg == ui::WM_MOUSEWHEEL) {
        ui::SendMessage(c->window, msg, wParam, lParam);
        return 0;
    }
    return c->comboProc ? ui::CallWindowProc(c->comboProc, w, msg, wParam, lParam)
                        : ui::DefWindowProc(w, msg, wParam, lParam);
}

// Creates the children at a token 10 by 10 size; LayOutCatalogueControls gives them their real
// places later. The scroll bars start hidden because whether they are needed depends on rows not
// yet loaded.
void CreateControls(CatalogueWindow& c) {
    platform::LogFontW lf{};
    gfx::GetObjectW(gfx::GetStockObject(gfx::DEFAULT_GUI_FONT), sizeof lf, &lf);
    // Only the face name is replaced, so the size and weight of the stock GUI font are kept.
    platform::CopyToFixed(lf.lfFaceName, u"メイリオ");
    c.controlFont = gfx::CreateFontIndirectW(&lf);
    const bool index = IsIndexWindow(Ctx(c));
    struct Button {
        int32_t id;
        const char16_t* text;
    };
    // The fifth button depends on the kind of window: an index window downloads titles, the other
    // kind deletes them.
    const Button buttons[6] = {{kAuthorsButton, u"作家一覧"},
                               {kWorksButton, u"作品一覧"},
                               {kCheckAllButton, u"全て選択"},
                               {kUncheckButton, u"選択解除"},
                               {index ? kDownloadButton : kDeleteButton, index ? u"Download" : u"削除"},
                               {kReadButton, u"読む"}};
    for (int i = 0; i < 6; ++i)
        c.buttons[i] = ui::CreateWindowEx(0, ui::kButtonClass, buttons[i].text, ui::WS_CHILD | ui::WS_VISIBLE,
                                          0, 0, 10, 10, c.window, buttons[i].id, nullptr);
    c.vBar = ui::CreateWindowEx(0, ui::kScrollBarClass, u"", ui::WS_CHILD | ui::SBS_VERT, 0, 0, 10, 10,
                                c.window, 1, nullptr);
    c.hBar = ui::CreateWindowEx(0, ui::kScrollBarClass, u"", ui::WS_CHILD | ui::SBS_HORZ, 0, 0, 10, 10,
                                c.window, 1, nullptr);
    c.styleBox = ui::CreateWindowEx(0, ui::kComboBoxClass, u"",
                                    ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, 0,
                                    0, 10, 10, c.window, kStyleBox, nullptr);
    // The former procedure is kept because the subclass passes on everything but the wheel;
    // without it the combo box would lose its own behaviour.
    c.comboProc = reinterpret_cast<ui::WindowProc>(ui::SetWindowLongPtr(
        c.styleBox, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&StyleComboSubclassProc)));
    for (ui::WindowHandle b : c.buttons)
        ui::SendMessage(b, ui::WM_SETFONT, reinterpret_cast<uintptr_t>(c.controlFont), 1);
    ui::SendMessage(c.styleBox, ui::WM_SETFONT, reinterpret_cast<uintptr_t>(c.controlFont), 1);
}

// The pump of the long operations: every waiting message, through the dialogs and the accelerators.
void PumpCatalogueMessages() {
    // Called from inside an operation, so handlers can run nested in it. The busy flag, not this
    // loop, keeps them from starting other work.
    ui::Message m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
        // PeekMessage has taken WM_QUIT off the queue, so it is posted again with the same exit
        // code; otherwise the outer message loop would never see it and would not end.
        if (m.message == ui::WM_QUIT) {
            ui::PostQuitMessage(static_cast<int32_t>(m.wParam));
            return;
        }
        // Looked up afresh for each message, because the one dispatched before may have destroyed
        // the window.
        CatalogueWindow* c = CurrentCatalogueWindow();
        bool done = false;
        // Dialogs come before accelerators, so that keys such as Tab and Enter work inside them
        // and are not taken as window commands.
        if (c && c->slots)
            for (ui::WindowHandle d : *c->slots)
                if (d && ui::IsDialogMessage(d, &m)) {
                    done = true;
                    break;
                }
        if (done) continue;
        if (c && ui::TranslateAccelerator(c->window, CatalogueAcceleratorTable(), &m)) continue;
        ui::TranslateMessage(&m);
        ui::DispatchMessage(&m);
    }
}

// Builds the window in dependency order: state, resolution, settings, registration, then device
// contexts, fonts, controls and dialogs. The created mark is set only near the end, so most system
// messages sent along the way go to the default procedure.
intptr_t OnCreate(ui::WindowHandle w, intptr_t lParam) {
    auto holder = std::make_unique<CatalogueWindow>();
    CatalogueWindow& c = *holder;
    c.window = w;
    const auto* cs = reinterpret_cast<const ui::CreateStruct*>(lParam);
    c.slots = cs ? static_cast<CatalogueDialogSlots*>(cs->createParams) : nullptr;
    // The slot is filled before the calls below send messages to this window. Moving the pointer
    // does not move the object, so the reference c stays valid.
    Slot() = std::move(holder);
    settings::SetProgramName(kProgramName);

    c.data = std::make_unique<CatalogueWindowData>();
    settings::ConstructScaleContext(c.scale);
    databases::CreateHistoryStore(c.history);
    CatalogueContext& ctx = Ctx(c);
    InitCatalogueContext(ctx);
    c.data->window = w;
    ReadDeviceDpi(c);
    settings::SetDeviceDpi(c.scale, c.dpiX, c.dpiY);
    // Loading takes the horizontal resolution, so ReadDeviceDpi has to come first.
    LoadCatalogueSettings(ctx, c.dpiX);
    if (!ctx.settings.windowMax) {
        const auto [x, y, cx, cy] =
            settings::ClampWindowGeometry({ctx.settings.windowPositionX, ctx.settings.windowPositionY,
                                           ctx.settings.windowSizeX, ctx.settings.windowSizeY});
        // The WM_SIZE this causes arrives before the created mark is set and goes to the default
        // procedure, so it does not start the first opening.
        ui::SetWindowPos(w, 0, x, y, cx, cy, ui::SWP_NOZORDER);
    }

    // A handle returned here is a window already running: that one is brought forward and this one
    // closes itself. The close is let through before the created mark is set and can free the
    // state, so nothing may use c after it.
    if (platform::WindowHandle running = RegisterCatalogueWindow(ctx, w)) {
        settings::ActivateWindow(running);
        ui::SendMessage(w, ui::WM_CLOSE, 0, 5);
        return 0;
    }
    if (!ctx.windowTitle.empty()) ui::SetWindowText(w, ctx.windowTitle);
    PrepareCatalogueWindowData(*c.data);
    NotifyRegisteredWindows(ctx, kWindowListChangedMessage);
    BuildCatalogueMenus(c);

    c.scaleDc = gfx::CreateCompatibleDC(nullptr);
    c.listDc = gfx::CreateCompatibleDC(nullptr);
    CatalogueListModel& m = Model(c);
    m.memoryDc = c.listDc;
    m.scale = &c.scale;
    CreateListFont(c);
    m.vScrollWidthAlways = m.vScrollWidth = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    m.hScrollHeightAlways = m.hScrollHeight = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    CreateControls(c);
    ui::SendMessage(w, kStyleListChangedMessage, 0, 0);
    SetCatalogueListGeometry(c);
    // The model works on its own copy of the column edges; they go back into the settings when a
    // column drag ends.
    std::copy(ctx.settings.columnPositions.begin(), ctx.settings.columnPositions.end(), m.columnX);

    CreateNarrowingDialog(c.narrowing, c.data->query, w);
    CreateCategoryDialog(c.category, w);
    CreateCatalogueNavigationBar(c.navigation, w);
    CreateCatalogueProgressDialog(c.data->progress, w);
    // Lets the progress dialog keep the windows responsive, and its cancel message delivered,
    // while an operation holds the thread.
    c.data->progress.pumpMessages = PumpCatalogueMessages;
    // The slots belong to whoever created the window and are passed in through the creation
    // parameter. They let a message loop offer keys to these dialogs; OnDestroy clears them again.
    if (c.slots) {
        (*c.slots)[0] = c.narrowing.dialog;
        (*c.slots)[1] = c.data->progress.holder.dialogWindow;
        (*c.slots)[2] = c.category.dialog;
        (*c.slots)[3] = c.navigation.history.bar;
    }

    // From here CatalogueWndProc handles all messages. The paint, size and mouse handlers use the
    // controls, fonts and device contexts made above, so the mark must not be set earlier.
    ui::SetWindowLongPtr(w, ui::GWLP_USERDATA, kCatalogueCreatedMark);
    c.vShownPainted = c.hShownPainted = false;
    ui::SendMessage(w, kRefreshMenuKeyTextsMessage, 0, 0);
    // Switches off the command the window has no button for: Delete in an index window, Download
    // in the other kind.
    SetCatalogueRowEnabled(FindCatalogueCommandRow(IsIndexWindow(ctx) ? kDeleteButton : kDownloadButton), 0);
    // Page counts are shown only: a file that cannot be read shows its box and the window goes on.
    UpdatePageCounts(*c.data, false);
    if (CreatedHook()) CreatedHook()(c);
    return 0;
}

// Releases what OnCreate made. It runs only when the created mark is set; a window that gave up
// halfway through creation skips it.
void OnDestroy(CatalogueWindow& c) {
    if (c.listDc) gfx::DeleteDC(c.listDc);
    if (c.scaleDc) gfx::DeleteDC(c.scaleDc);
    // The model holds a copy of the listDc handle, so it is cleared before the model is destroyed
    // and the deleted handle is not found there.
    Model(c).memoryDc = nullptr;
    c.listDc = c.scaleDc = nullptr;
    DestroyCatalogueProgressDialog(c.data->progress);
    DestroyCatalogueListModel(Model(c));
    if (c.narrowing.dialog) ui::DestroyWindow(c.narrowing.dialog);
    if (c.category.dialog) ui::DestroyWindow(c.category.dialog);
    DestroyCatalogueNavigationHistory(c.navigation.history);
    // Empties the slots so that a message loop stops offering keys to dialogs that are gone.
    if (c.slots) c.slots->fill(platform::kNoWindow);
    databases::DestroyHistoryStore(c.history);
    if (c.controlFont) gfx::DeleteObject(c.controlFont);
    c.controlFont = nullptr;
    // Removing the mark sends later messages to the default procedure; WM_NCDESTROY still frees
    // the slot through the early branch of CatalogueWndProc.
    ui::SetWindowLongPtr(c.window, ui::GWLP_USERDATA, 0);
    ui::PostQuitMessage(0);
}

// The bars for a freshly filled list (the opening's step 7): from the last row against the footer.
void DecideOpeningBars(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    const ui::Rect client = ClientRect(c);
    const int32_t f = client.bottom - FooterHeight(c);
    const int32_t last = m.lastRow ? m.lastRow->bottom : 0;
    bool v = false, h = false;
    // The rows run past the footer, so the vertical bar is certain and the columns are measured
    // against the width it leaves.
    if (m.lastRow && last > f) {
        v = true;
        // The rows would fit even above a horizontal bar, so there is no vertical one and the
        // columns are measured against the full width.
        h = client.right - m.vScrollWidthAlways < m.columnX[9];
    } else if (!m.lastRow || last <= f - m.hScrollHeightAlways) {
        h = client.right < m.columnX[9];
    } else {
        // The rows fit only without a horizontal bar, so both bars come together or not at all.
        // With f = 600 and a bar 17 high, a last row ending at 590 falls here; with a client width
        // of 1000, columns ending at 990 exceed 983 and bring both.
        v = h = client.right - m.vScrollWidthAlways < m.columnX[9];
    }
    m.vScrollVisible = v;
    m.hScrollVisible = h;
    SetCatalogueListGeometry(c);
}

// Where the navigation bar goes now: the stored place when it lies in the test rectangle, else centred
// over the list on the top of the client area, never over the title bar (the client area as the window
// manager has framed it, so a maximised window's own width counts).
ui::Point NavigationBarPlace(CatalogueWindow& c, const ui::Rect& bar, bool* stored) {
    const CatalogueSettings& s = Ctx(c).settings;
    const ui::Rect test = ui::GetWorkArea();
    // The work area is moved to the origin, so stored places are tested against its size: one from
    // 40 to 1080 vertically is tested as 0 to 1040.
    const ui::Rect testRel{0, 0, test.right - test.left, test.bottom - test.top};
    *stored = settings::PointInRect(s.navigationBarPosX, s.navigationBarPosY, testRel);
    if (*stored) return {s.navigationBarPosX, s.navigationBarPosY};
    const int32_t vbar = Model(c).vScrollVisible ? Model(c).vScrollWidth : 0;
    ui::Rect client{};
    ui::GetClientRect(c.window, &client);
    ui::Point origin{0, 0};
    ui::ClientToScreen(c.window, &origin);
    // Centres on the list, not on the whole client area: with 1000 pixels of client width, a 17
    // pixel scroll bar and a bar 300 wide, the offset is 491 - 150 = 341.
    return {origin.x + static_cast<int32_t>(static_cast<uint32_t>(client.Width() - vbar) / 2) -
                bar.Width() / 2,
            origin.y};
}

// Run at the end of the first opening, since both default places depend on whether the vertical
// scroll bar is shown.
void PlaceDialogs(CatalogueWindow& c) {
    const CatalogueSettings& s = Ctx(c).settings;
    const ui::Rect test = ui::GetWorkArea();
    const ui::Rect testRel{0, 0, test.right - test.left, test.bottom - test.top};
    ui::Rect window{};
    ui::GetWindowRect(c.window, &window);
    const ui::Rect main = s.windowMax ? testRel : window;
    const int32_t vbar = Model(c).vScrollVisible ? Model(c).vScrollWidth : 0;
    if (c.category.dialog) {
        ui::Rect r{};
        ui::GetWindowRect(c.category.dialog, &r);
        int32_t x = s.categoryDlgPosX, y = s.categoryDlgPosY;
        // Without a usable stored place the category dialog goes to the top right, clear of the
        // scroll bar and below caption, menu and list header. With a right edge of 1200, a width
        // of 300 and a 17 pixel bar, x is 883.
        if (!settings::PointInRect(x, y, testRel)) {
            x = main.right - r.Width() - vbar;
            y = main.top + ui::GetSystemMetrics(ui::SM_CYCAPTION) + ui::GetSystemMetrics(ui::SM_CYMENU) +
                Model(c).headerHeight;
        }
        ui::MoveWindow(c.category.dialog, x, y, r.Width(), r.Height(), false);
    }
    if (ui::WindowHandle bar = c.navigation.history.bar) {
        ui::Rect r{};
        ui::GetWindowRect(bar, &r);
        bool stored = false;
        const ui::Point at = NavigationBarPlace(c, r, &stored);
        ui::MoveWindow(bar, at.x, at.y, r.Width(), r.Height(), false);
        // From now on FollowWindowWithNavigationBar may move the bar; before this the flag keeps
        // it still.
        c.navigationBarPlaced = true;
    }
}

// Once placed, a bar on its default place keeps to the client area as the window manager moves, sizes or
// maximises the window; a place the user gave it stays where it is on the screen.
void FollowWindowWithNavigationBar(CatalogueWindow& c) {
    const ui::WindowHandle bar = c.navigation.history.bar;
    // A minimised window has no meaningful client area to centre on, so the bar waits until the
    // window is restored.
    if (!bar || !c.navigationBarPlaced || ui::IsIconic(c.window)) return;
    ui::Rect r{};
    ui::GetWindowRect(bar, &r);
    bool stored = false;
    const ui::Point at = NavigationBarPlace(c, r, &stored);
    if (stored || (at.x == r.left && at.y == r.top)) return;
    ui::MoveWindow(bar, at.x, at.y, r.Width(), r.Height(), false);
}

// The opening of the catalogue after the first size (and the update when no archive is there yet).
void FirstOpening(CatalogueWindow& c, uintptr_t sizeType) {
    CatalogueContext& ctx = Ctx(c);
    // Remembers the size before the long work, so that the check after the opening can tell
    // whether the window has changed and needs saving.
    ui::GetWindowRect(c.window, &ctx.windowRect);
    SetCatalogueListGeometry(c);
    ctx.cancelRequested = 0;
    // An archive already on disk skips the download. Without one the update has to succeed, or
    // there is no catalogue to open.
    if (platform::IsRegularFile(ctx.indexArchivePath)) {
        ctx.busy = 1;
    } else if (RunCatalogueUpdate(*c.data, true) != UpdateResult::kDone) {
        return;
    }
    if (OpenCatalogue(*c.data) != 0) return;
    // Stays set while the counts, the history and the bars are brought up to date, so that a paint
    // arriving meanwhile draws no half-prepared list.
    ctx.busy = 1;
    if (c.category.dialog) ui::SendMessage(c.category.dialog, kCategoryCountsChangedMessage, 0, 0);
    // Makes the opening query the first entry of the navigation history, so that later queries
    // have something to go back to.
    RecordCatalogueQuery(c);
    DecideOpeningBars(c);
    if (!ctx.sizing && !ctx.closing && (sizeType == ui::SIZE_RESTORED || sizeType == ui::SIZE_MAXIMIZED)) {
        ui::Rect r{};
        ui::GetWindowRect(c.window, &r);
        if (!settings::RectsSameSize(r, ctx.windowRect)) {
            ctx.windowRect = r;
            SaveCatalogueWindowSize(ctx, c.window, sizeType == ui::SIZE_MAXIMIZED, r);
        }
    }
    ui::InvalidateRect(c.window, nullptr, false);
    EndCatalogueOperation(c);
    if (ctx.settings.navigationBar && c.navigation.history.bar) {
        ui::CheckMenuItem(c.menuBar, 47024, ui::MF_BYCOMMAND | ui::MF_CHECKED);
        ui::ShowWindow(c.navigation.history.bar, ui::SW_SHOWNOACTIVATE);
        settings::ActivateWindow(c.window);
    }
    LayOutCatalogueControls(c);
    PlaceDialogs(c);
}

void OnSize(CatalogueWindow& c, uintptr_t sizeType) {
    CatalogueContext& ctx = Ctx(c);
    if (ctx.closing) return;
    // The flag is set before the call because the opening pumps messages: a WM_SIZE dispatched
    // inside it must not start a second opening.
    if (!c.firstSizeDone && !Model(c).filled && !ctx.busy) {
        c.firstSizeDone = true;
        FirstOpening(c, sizeType);
        return;
    }
    // Minimising is left out so that it does not overwrite the stored size. While the user drags
    // the frame nothing is saved either; WM_EXITSIZEMOVE does that once at the end.
    if (!ctx.sizing && (sizeType == ui::SIZE_RESTORED || sizeType == ui::SIZE_MAXIMIZED)) {
        ui::Rect r{};
        ui::GetWindowRect(c.window, &r);
        if (!settings::RectsSameSize(r, ctx.windowRect)) {
            ctx.windowRect = r;
            SetCatalogueListGeometry(c);
            SaveCatalogueWindowSize(ctx, c.window, sizeType == ui::SIZE_MAXIMIZED, r);
            ui::InvalidateRect(c.window, nullptr, false);
        }
    }
    SetCatalogueListGeometry(c);
    LayOutCatalogueControls(c);
}

// BeginPaint and EndPaint run even while busy, because they validate the window; without them
// WM_PAINT would come back endlessly. Nothing is drawn then, so the window must be invalidated
// after the operation.
void Paint(CatalogueWindow& c) {
    ui::PaintStruct ps;
    ui::BeginPaint(c.window, &ps);
    if (!Busy(c) && ps.hdc) {
        // Ranges come before drawing, because they clamp the scroll position and set the insets
        // that the drawing relies on.
        UpdateCatalogueScrollRanges(c);
        CatalogueListModel& m = Model(c);
        DrawCatalogueHeader(m, ps.hdc, c.scroll);
        DrawCatalogueList(m, c.window, ps.hdc, c.scroll);
        DrawCatalogueFooter(m, ps.hdc);
        // Compares the bars with those of the last paint. A change lays out the controls and asks
        // for one more paint, which normally finds both flags equal, so this settles.
        if (c.vShownPainted != bool(m.vScrollVisible) || c.hShownPainted != bool(m.hScrollVisible)) {
            c.vShownPainted = m.vScrollVisible;
            c.hShownPainted = m.hScrollVisible;
            LayOutCatalogueControls(c);
            FollowWindowWithNavigationBar(c);
            // The rows' area changed with the bars: drawn again for it.
            ui::InvalidateRect(c.window, nullptr, false);
        }
    }
    ui::EndPaint(c.window, &ps);
}

// Turns a scroll code into a target position and sends it on only if it differs from the current
// one. ApplyScroll then does the moving, so a scroll at either end costs no redraw.
void Scroll(CatalogueWindow& c, bool vertical, uint32_t code) {
    if (Busy(c)) return;
    CatalogueListModel& m = Model(c);
    const int32_t pos = vertical ? c.scroll[1] : c.scroll[0];
    const int32_t max = vertical ? c.vMax : c.hMax, page = vertical ? c.vPage : c.hPage;
    // The range is inclusive, hence the + 1: with max 999 and page 400 the last position is 600. A
    // list shorter than its page gives 0.
    const int32_t largest = std::max(0, max - page + 1);
    const int32_t line = std::max(1, m.lineHeight);
    const int32_t rows = ClientRect(c).bottom - m.headerHeight - m.bottomInset;
    int32_t step = 0;
    switch (code) {
    case ui::SB_LINEUP:
        step = vertical ? -line : -63;
        break;
    case ui::SB_LINEDOWN:
        step = vertical ? line : 63;
        break;
    case ui::SB_PAGEUP:
        // Pages move by whole lines, so a row cut off at the edge is not skipped: 405 pixels of
        // rows with a line height of 20 move 400.
        step = vertical ? -(rows - rows % line) : -1008;
        break;
    case ui::SB_PAGEDOWN:
        step = vertical ? rows - rows % line : 1008;
        break;
    case ui::SB_THUMBPOSITION:
    // The position is read from the control because the scroll message carries only 16 bits of it,
    // too few for a long list.
    case ui::SB_THUMBTRACK: {
        ui::ScrollInfo info;
        info.mask = ui::SIF_ALL;
        ui::GetScrollInfo(vertical ? c.vBar : c.hBar, ui::SB_CTL, &info);
        step = (code == ui::SB_THUMBTRACK ? info.trackPos : info.pos) - pos;
        break;
    }
    case ui::SB_TOP:
        step = -pos;
        break;
    case ui::SB_BOTTOM:
        step = largest - pos;
        break;
    default:
        break;
    }
    if (step == 0) return;
    const int32_t next = std::clamp(pos + step, 0, largest);
    if (next != pos)
        ui::SendMessage(c.window, vertical ? kListVerticalScrollMessage : kListHorizontalScrollMessage, 0,
                        next);
}

// Moves the pixels already on screen and leaves only the uncovered strip to be drawn. The position
// is taken as given, since Scroll has clamped it.
void ApplyScroll(CatalogueWindow& c, bool vertical, int32_t position) {
    CatalogueListModel& m = Model(c);
    int32_t& pos = vertical ? c.scroll[1] : c.scroll[0];
    const int32_t delta = position - pos;
    pos = position;
    ui::ScrollInfo info;
    info.mask = ui::SIF_POS;
    info.pos = position;
    ui::SetScrollInfo(vertical ? c.vBar : c.hBar, ui::SB_CTL, &info, true);
    const ui::Rect client = ClientRect(c);
    // Header, footer and bars are outside this rectangle, which also clips the move, so the rows
    // cannot slide over them.
    const ui::Rect rows{m.leftInset, m.headerHeight, client.right - m.rightInset,
                        client.bottom - m.bottomInset};
    ui::Rect uncovered{};
    // The content moves against the position: going from 100 to 140 shifts the rows up by 40 and
    // uncovers 40 pixels at the bottom.
    ui::ScrollWindowEx(c.window, vertical ? 0 : -delta, vertical ? -delta : 0, &rows, &rows, &uncovered,
                       ui::kScrollInvalidate);
    // The header scrolls sideways with its columns but stays put when the rows move vertically.
    if (!vertical) {
        const ui::Rect header{m.leftInset, client.top, client.right - m.rightInset, m.headerHeight};
        ui::ScrollWindowEx(c.window, -delta, 0, &header, &header, nullptr, ui::kScrollInvalidate);
    }
    m.updateRect[0] = uncovered.left;
    m.updateRect[1] = uncovered.top;
    m.updateRect[2] = uncovered.right;
    m.updateRect[3] = uncovered.bottom;
    // Paints at once instead of waiting for the queue to run dry, so the strip is filled while the
    // thumb is still being dragged.
    ui::UpdateWindow(c.window);
}

// Draws what the hover or a click changed: at once through a window device context, or, during a
// column drag, through invalidation.
void DrawRedraw(CatalogueWindow& c, const int32_t r[4]) {
    // Four zeros mean that nothing changed, so there is nothing to draw.
    if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0) return;
    CatalogueListModel& m = Model(c);
    std::copy(r, r + 4, m.updateRect);
    if (m.columnDrag) {
        const ui::Rect rect{r[0], r[1], r[2], r[3]};
        ui::InvalidateRect(c.window, &rect, false);
        return;
    }
    if (!m.filled) return;
    gfx::HDC dc = ui::GetDC(c.window);
    if (!dc) return;
    DrawCatalogueList(m, c.window, dc, c.scroll);
    ui::ReleaseDC(c.window, dc);
}

// The kind found is kept for WM_SETCURSOR, which has to choose a cursor without testing the
// position again.
void TrackHover(CatalogueWindow& c) {
    int32_t r[4];
    c.hoverKind = TrackCatalogueHover(Model(c), c.lastMouse, c.scroll, r);
    DrawRedraw(c, r);
}

void OnLButtonDown(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    int32_t r[4] = {};
    // A title's download dispatches messages while it runs: nothing else starts meanwhile, and a close
    // asked for then is carried out after it.
    Ctx(c).busy = 1;
    const int16_t code =
        HandleCatalogueRowClick(m, c.window, c.lastMouse.x, c.lastMouse.y, c.scroll, r, c.data->query);
    // Clears only the flag. A close asked for during the click stays noted until
    // EndCatalogueOperation at the bottom, because the lines between still need the window.
    Ctx(c).busy = 0;
    // Code 0 is a press on a column border. Capture makes sure the button's release arrives here
    // even outside the window, since that release ends the drag and saves the columns.
    if (code == 0) {
        c.hoverKind = 0;
        m.columnDrag = 1;
        ui::SetCapture(c.window);
    } else {
        c.hoverKind = code == 1 || code == 11 ? 1 : 2;
    }
    SetCursorForKind(c.hoverKind);
    // Code 11 brings a new query. The scroll position goes into the entry being left before it is
    // reset to zero; in the other order, going back would lose the place.
    if (code == 11) {
        CatalogueNavigationHistory& h = c.navigation.history;
        if (h.current >= 0) h.entries[size_t(h.current)].scrollY = c.scroll[1];
        c.scroll[0] = c.scroll[1] = 0;
        RecordCatalogueQuery(c);
    }
    // Needed before the redraw, which would otherwise use the scroll limits of the former rows.
    if (code == 10 || code == 11) UpdateCatalogueScrollRanges(c);
    DrawRedraw(c, r);
    EndCatalogueOperation(c); // last: it may close the window
}

// Treats the two extra mouse buttons as the tilt keys, so they share one table of bindings. The
// modifiers add up from 1: Shift with Control gives 1 + 4 + 8 = 13.
void OnXButtonDown(CatalogueWindow& c, uintptr_t wParam) {
    const uint32_t keys = ui::LoWord(wParam);
    uint8_t modifiers = 1;
    if (keys & ui::MK_SHIFT) modifiers += 4;
    if (keys & ui::MK_CONTROL) modifiers += 8;
    // The message reports Shift and Control but not Alt, so Alt is read from the keyboard state.
    if (ui::GetAsyncKeyState(ui::VK_MENU) < 0) modifiers += 16;
    const uint16_t code = ui::HiWord(wParam) == ui::XBUTTON1 ? kTiltLeftKey : kTiltRightKey;
    // Zero means the combination has no command bound to it.
    if (const uint16_t command = CommandForExtraButton(modifiers, code))
        ui::SendMessage(c.window, ui::WM_COMMAND, command, 0);
}

// WM_CLOSE: deferred while busy or while a modal dialog runs; true when the window is to be destroyed.
bool OnClose(CatalogueWindow& c, intptr_t lParam) {
    CatalogueContext& ctx = Ctx(c);
    // An operation on the stack still uses the state, so the close is only noted.
    // EndCatalogueOperation sends it again, with lParam 0.
    if (ctx.busy) {
        ctx.closeRequested = 1;
        return false;
    }
    // An ending session does not wait for a dialog: WM_ENDSESSION sets endingSession before it
    // sends its close, so this branch is then passed over.
    if (ctx.dialogOpen && !ctx.endingSession) {
        ctx.closePending = 1;
        // The settings dialog says where it is; the key dialog is the current dialog window.
        const platform::WindowHandle open = c.modalDialog ? c.modalDialog : settings::CurrentDialogWindow();
        if (lParam == 4 && open) ui::PostMessage(open, ui::WM_COMMAND, ui::IDCANCEL, 0);
        return false;
    }
    c.recent = {};
    // Set before the menu goes, since removing it resizes the client area and OnSize returns at
    // once while closing.
    ctx.closing = 1;
    if (c.menuBar) {
        // The menu is detached before it is destroyed; left attached, it would be destroyed a
        // second time together with the window.
        ui::SetMenu(c.window, 0);
        ui::DestroyMenu(c.menuBar);
        c.menuBar = 0;
    }
    // A close with 4, the session ending, leaves the registration as it is and tells no other
    // window.
    if (lParam != 4) {
        UnregisterCatalogueWindow(ctx, c.window);
        NotifyRegisteredWindows(ctx, kWindowLeftMessage);
    }
    return true;
}

} // namespace

// A borrowed pointer, null before WM_CREATE and after WM_NCDESTROY. Don't keep it across anything
// that dispatches messages.
CatalogueWindow* CurrentCatalogueWindow() {
    return Slot().get();
}

void SetCatalogueDeviceDpiForTests(int32_t dpi) {
    DpiOverride() = dpi;
}

void SetCatalogueWindowCreatedHook(std::function<void(CatalogueWindow&)> hook) {
    CreatedHook() = std::move(hook);
}

// Layout units are 1/144 inch and the result is cut, not rounded: 100 units at 96 dpi give 66
// pixels.
int32_t CatalogueUnitsX(const CatalogueWindow& c, int32_t units) {
    return static_cast<int32_t>(units * c.dpiX / 144.0);
}

int32_t CatalogueUnitsY(const CatalogueWindow& c, int32_t units) {
    return static_cast<int32_t>(units * c.dpiY / 144.0);
}

// Takes the bar flags as they are and derives the insets from them, so it has to run again after
// either flag changes.
void SetCatalogueListGeometry(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    const ui::Rect r = ClientRect(c);
    m.listLeft = r.left;
    m.listTop = r.top;
    m.listRight = r.right;
    m.listBottom = r.bottom;
    // The bars stand inside the client area, at the rows' right and above the strip of buttons.
    m.rightInset = m.vScrollVisible ? m.vScrollWidth : 0;
    // The footer and the horizontal bar add up: at 96 dpi with a 17 pixel bar, 31 + 17 = 48.
    m.bottomInset = FooterHeight(c) + (m.hScrollVisible ? m.hScrollHeight : 0);
}

void LayOutCatalogueControls(CatalogueWindow& c) {
    const ui::Rect r = ClientRect(c);
    // The left edges are 110 units apart and each button is 100 wide, which leaves gaps of 10; the
    // style box follows at 670.
    static constexpr int32_t kLefts[6] = {10, 120, 230, 340, 450, 560};
    const int32_t top = r.bottom - CatalogueUnitsY(c, 42);
    for (int i = 0; i < 6; ++i)
        ui::MoveWindow(c.buttons[i], r.left + CatalogueUnitsX(c, kLefts[i]), top, CatalogueUnitsX(c, 100),
                       CatalogueUnitsY(c, 35), true);
    // For a drop-down combo box the height includes the opened list, hence 80 units where the
    // buttons have 35.
    ui::MoveWindow(c.styleBox, r.left + CatalogueUnitsX(c, 670), top, CatalogueUnitsX(c, 420),
                   CatalogueUnitsY(c, 80), true);
    const CatalogueListModel& m = Model(c);
    const int32_t strip = r.bottom - FooterHeight(c);
    const int32_t vw = m.vScrollWidth, hh = m.hScrollHeight;
    // Each bar is shortened by the other when both show, so that they do not overlap in the
    // corner.
    ui::MoveWindow(c.vBar, r.right - vw, r.top, vw, std::max(0, strip - r.top - (m.hScrollVisible ? hh : 0)),
                   true);
    ui::MoveWindow(c.hBar, r.left, strip - hh, std::max(0, r.right - r.left - (m.vScrollVisible ? vw : 0)),
                   hh, true);
    // SW_SHOWNA shows a bar without activating it, so the focus stays where it was.
    ui::ShowWindow(c.vBar, m.vScrollVisible ? ui::SW_SHOWNA : ui::SW_HIDE);
    ui::ShowWindow(c.hBar, m.hScrollVisible ? ui::SW_SHOWNA : ui::SW_HIDE);
}

// Vertical is settled before horizontal, because a vertical bar narrows the page. The vertical
// page in turn uses the horizontal flag of the previous call; if that flag changes here, Paint
// notices and runs the calculation again.
void UpdateCatalogueScrollRanges(CatalogueWindow& c) {
    CatalogueListModel& m = Model(c);
    SetCatalogueListGeometry(c);
    const ui::Rect client = ClientRect(c);
    // The maximum is inclusive, hence the - 1: a last row ending at 1024 under a 24 pixel header
    // gives 999. An empty list gives 0.
    c.vMax = m.lastRow ? std::max(0, m.lastRow->bottom - client.top - m.headerHeight - 1) : 0;
    c.vPage = client.bottom - client.top - m.headerHeight - m.bottomInset;
    m.vScrollVisible = c.vPage < c.vMax + 1;
    // A page as large as the whole range makes the clamp below come out at 0, so a list that fits
    // returns to its top.
    if (!m.vScrollVisible) c.vPage = c.vMax + 1;
    m.rightInset = m.vScrollVisible ? m.vScrollWidth : 0;
    c.scroll[1] = std::clamp(c.scroll[1], 0, std::max(0, c.vMax - c.vPage + 1));
    c.hMax = std::max(0, m.columnX[9] - (client.left + m.leftInset) - 1);
    c.hPage = client.right - client.left - m.rightInset - m.leftInset;
    m.hScrollVisible = c.hPage < c.hMax + 1;
    if (!m.hScrollVisible) c.hPage = c.hMax + 1;
    m.bottomInset = FooterHeight(c) + (m.hScrollVisible ? m.hScrollHeight : 0);
    c.scroll[0] = std::clamp(c.scroll[0], 0, std::max(0, c.hMax - c.hPage + 1));
    for (int bar : {ui::SB_VERT, ui::SB_HORZ}) {
        const bool v = bar == ui::SB_VERT;
        ui::ScrollInfo info;
        info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
        info.min = 0;
        info.max = v ? c.vMax : c.hMax;
        // In a very small window the page can come out negative, which would turn into a huge
        // number in the unsigned field.
        info.page = static_cast<uint32_t>(std::max(0, v ? c.vPage : c.hPage));
        info.pos = v ? c.scroll[1] : c.scroll[0];
        ui::SetScrollInfo(v ? c.vBar : c.hBar, ui::SB_CTL, &info, true);
    }
}

void InvalidateCatalogueList(CatalogueWindow& c) {
    ui::InvalidateRect(c.window, nullptr, false);
}

void EndCatalogueOperation(CatalogueWindow& c) {
    CatalogueContext& ctx = Ctx(c);
    // Must be cleared before the close is sent, or OnClose would find the window busy and defer it
    // again.
    ctx.busy = 0;
    if (ctx.closeRequested) {
        ctx.closeRequested = 0;
        ui::SendMessage(c.window, ui::WM_CLOSE, 0, 0);
        // The close may have destroyed the window and freed c, so nothing after it is touched.
        return;
    }
    // Refresh and repaint are posted, not sent, so they run after the current handler has
    // returned.
    if (c.pendingRefresh) {
        c.pendingRefresh = false;
        ui::PostMessage(c.window, kRefreshCatalogueListMessage, 0, 0);
    }
    if (c.pendingRepaint) {
        c.pendingRepaint = false;
        ui::PostMessage(c.window, kRepaintCatalogueMessage, 0, 0);
    }
}

void RecordCatalogueQuery(CatalogueWindow& c) {
    PushCatalogueNavigationEntry(c.navigation.history, c.data->query, c.scroll[1]);
}

bool RegisterCatalogueWindowClass() {
    ui::WindowClass cls;
    cls.name = kCatalogueWindowClass;
    cls.proc = CatalogueWndProc;
    cls.style = 0x3; // CS_HREDRAW | CS_VREDRAW
    cls.cursor = ui::IDC_ARROW;
    cls.background = 0xFFFFFF;
    return ui::RegisterClass(cls);
}

// Filters in stages: creation, messages for which there is no state yet, messages during building
// or teardown, closing and session end, then the command handler, and last the window's own
// messages.
intptr_t CatalogueWndProc(ui::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_CREATE) return OnCreate(w, lParam);
    CatalogueWindow* cp = CurrentCatalogueWindow();
    // Messages sent before WM_CREATE, such as WM_NCCREATE, find no state and get the default
    // handling.
    if (!cp || cp->window != w) return ui::DefWindowProc(w, msg, wParam, lParam);
    CatalogueWindow& c = *cp;
    const bool created = ui::GetWindowLongPtr(w, ui::GWLP_USERDATA) == kCatalogueCreatedMark;
    // While the mark is missing, only closing, session and private messages pass; size, paint and
    // mouse would reach controls that don't exist yet or no longer do.
    if (!created && msg != ui::WM_CLOSE && msg != ui::WM_QUERYENDSESSION && msg != ui::WM_ENDSESSION &&
        msg < ui::WM_APP) {
        if (msg == ui::WM_NCDESTROY) Slot().reset();
        return ui::DefWindowProc(w, msg, wParam, lParam);
    }
    switch (msg) {
    case ui::WM_CLOSE:
        // The default handling of WM_CLOSE destroys the window, which frees the state, so the
        // result is returned without another look at c.
        if (OnClose(c, lParam)) return ui::DefWindowProc(w, msg, wParam, lParam);
        return 0;
    case ui::WM_QUERYENDSESSION:
        return 1;
    case ui::WM_ENDSESSION:
        Ctx(c).endingSession = 1;
        ui::SendMessage(w, ui::WM_CLOSE, 0, 4);
        return 0;
    case ui::WM_DESTROY:
        if (created) OnDestroy(c);
        return 0;
    case ui::WM_NCDESTROY:
        Slot().reset();
        return 0;
    default:
        break;
    }
    intptr_t result = 0;
    if (HandleCatalogueCommandMessage(c, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case ui::WM_SIZE:
        OnSize(c, wParam);
        FollowWindowWithNavigationBar(c);
        return 0;
    case ui::WM_MOVE:
        FollowWindowWithNavigationBar(c);
        return 0;
    case ui::WM_PAINT:
        Paint(c);
        return 0;
    case ui::WM_ERASEBKGND:
        // Claims the background as erased, which avoids a flash of white before Paint draws over
        // it.
        return 1;
    case ui::WM_SETCURSOR:
        // Outside the client area the default procedure picks the cursor, such as the sizing
        // arrows on the frame.
        if (ui::LoWord(static_cast<uintptr_t>(lParam)) != ui::HTCLIENT) break;
        if (IsArrowCursorArea(Model(c), c.lastMouse, c.scroll))
            ui::SetCursor(ui::IDC_ARROW);
        else
            SetCursorForKind(c.hoverKind);
        return 1;
    case ui::WM_VSCROLL:
        Scroll(c, true, ui::LoWord(wParam));
        return 0;
    case ui::WM_HSCROLL:
        Scroll(c, false, ui::LoWord(wParam));
        return 0;
    case kListVerticalScrollMessage:
        ApplyScroll(c, true, static_cast<int32_t>(lParam));
        return 0;
    case kListHorizontalScrollMessage:
        ApplyScroll(c, false, static_cast<int32_t>(lParam));
        return 0;
    case ui::WM_MOUSEMOVE:
        if (Busy(c)) return 0;
        c.lastMouse = {ui::XFromLParam(lParam), ui::YFromLParam(lParam)};
        TrackHover(c);
        return 0;
    case ui::WM_LBUTTONDOWN:
        if (Busy(c)) return 0;
        c.lastMouse = {ui::XFromLParam(lParam), ui::YFromLParam(lParam)};
        OnLButtonDown(c);
        return 0;
    case ui::WM_LBUTTONUP:
        if (Busy(c)) return 0;
        // The end of a column drag: only now are the edges copied to the settings and saved, not
        // at each mouse move.
        if (Model(c).columnDrag) {
            Model(c).columnDrag = 0;
            ui::ReleaseCapture();
            std::copy(std::begin(Model(c).columnX), std::end(Model(c).columnX),
                      Ctx(c).settings.columnPositions.begin());
            SaveCatalogueColumnPositions(Ctx(c), w);
        }
        return 0;
    case ui::WM_RBUTTONDOWN:
        ui::SendMessage(w, ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
        return 0;
    case ui::WM_MOUSEWHEEL: {
        if (Busy(c)) return 0;
        // Only the sign counts: each wheel message moves one line, however large its delta.
        const int16_t delta = static_cast<int16_t>(ui::HiWord(wParam));
        ui::SendMessage(w, ui::WM_VSCROLL, delta > 0 ? ui::SB_LINEUP : ui::SB_LINEDOWN, 0);
        // The mouse has stayed still but another row may now lie under it, so hover and cursor are
        // worked out again.
        TrackHover(c);
        SetCursorForKind(c.hoverKind);
        return 0;
    }
    case ui::WM_XBUTTONDOWN:
        OnXButtonDown(c, wParam);
        return 0;
    case ui::WM_ENTERSIZEMOVE:
        // While this is set OnSize still lays out the window but saves nothing, so dragging the
        // frame does not write the settings at each step.
        Ctx(c).sizing = 1;
        return 0;
    case ui::WM_EXITSIZEMOVE: {
        CatalogueContext& ctx = Ctx(c);
        ctx.sizing = 0;
        ui::Rect r{};
        ui::GetWindowRect(w, &r);
        SaveCatalogueWindowPosition(ctx, w, r);
        SaveCatalogueWindowSize(ctx, w, false, r);
        if (!settings::RectsSameSize(r, ctx.windowRect)) SetCatalogueListGeometry(c);
        ctx.windowRect = r;
        ui::InvalidateRect(w, nullptr, false);
        return 0;
    }
    case kProgressCancelMessage:
        // Only notes the wish, and stops nothing here. The message can arrive through the pump in
        // the middle of an operation; FirstOpening clears the flag before it starts.
        Ctx(c).cancelRequested = 1;
        return 0;
    default:
        break;
    }
    return ui::DefWindowProc(w, msg, wParam, lParam);
}

} // namespace catalogue
