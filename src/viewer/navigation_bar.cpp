// The floating navigation bar (dialog 1090): back, forward, reload and favourites send the main window
// the menu's commands; the history's button-state messages enable the buttons and pass on to the main
// window; dragged by its body the bar reports its new place. Joining the window: the history, the bar
// and the clipboard chain.
#include "frame/navigation_bar.h"
#include "platform/ui/clipboard_viewer.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"
#include "settings/tool_window_events.h"
#include "text/document_file.h"
#include "viewer/document_switch.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kNavigationBarTemplate = 1090;
constexpr int32_t kBackButton = 40439, kForwardButton = 40440, kReloadButton = 40441, kFavoriteButton = 40447,
                  kDefaultButton = 40442;
constexpr int32_t kNoPlace = -9999;

struct BarButton {
    int32_t id;
    const char16_t* text; // the arrows of every version: the icon font's glyphs are not here
    const char16_t* tip;
    uint32_t command;
};
constexpr BarButton kButtons[] = {{kBackButton, u"←", u"戻る", 40444},
                                  {kForwardButton, u"→", u"進む", 40445},
                                  {kReloadButton, u"↻", u"開き直す", 40446},
                                  {kFavoriteButton, u"☆", u"お気に入り", 40448}};

ui::DialogTemplate BarTemplate() {
    ui::DialogTemplate t;
    t.id = kNavigationBarTemplate;
    t.cx = 51;
    t.cy = 15;
    t.style = ui::WS_POPUP | ui::WS_BORDER;
    t.pointSize = 11;
    t.face = u"メイリオ";
    int16_t x = 1;
    for (const BarButton& b : kButtons) {
        t.controls.push_back(ui::PushButton(b.id, b.text, x, 1, 12, 13, ui::WS_TABSTOP));
        x = static_cast<int16_t>(x + 12);
    }
    t.controls.push_back(ui::DefPushButton(kDefaultButton, u"", 48, 12, 3, 3));
    return t;
}

struct BarState {
    MainWindowState* owner = nullptr;
    bool moving = false;
    bool placed = false; // placed at the first size: from then on it follows the window
};
BarState g_bar;

const frame::NavigationBarSpec& Spec(MainWindowState* s) {
    static frame::NavigationBarSpec spec;
    if (spec.buttons.empty()) {
        for (const BarButton& b : kButtons)
            spec.buttons.push_back({b.id, b.tip, b.command});
        spec.defaultButton = kDefaultButton;
        spec.defaultCommand = 40443;
        spec.updateButton = kReloadButton;
        spec.backButton = kBackButton;
        spec.forwardButton = kForwardButton;
    }
    spec.owner = s ? s->window : platform::kNoWindow;
    return spec;
}

intptr_t BarProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    MainWindowState* s = g_bar.owner;
    settings::NoteToolWindowMessage(settings::kNavigationToolWindow, d, msg, wParam);
    switch (msg) {
    case ui::WM_LBUTTONDOWN:
        g_bar.moving = true;
        break;
    case ui::WM_EXITSIZEMOVE:
        g_bar.moving = false;
        break;
    case ui::WM_ACTIVATE:
        return 0;
    default:
        break;
    }
    return frame::NavigationBarDialogProc(Spec(s), d, msg, wParam, lParam);
}

} // namespace

void JoinDocumentSwitching(MainWindowState& s) {
    InitNavigationHistory(s.navigation);
    s.navigation.owner = s.window;
    s.navigation.settings = s.app.get();
    text::DocumentFile* doc = s.documentFile.get();
    s.navigation.documentPath = [doc] { return std::u16string(text::GetUnpackedTextPath(*doc)); };
    s.clipboardSuccessor = ui::SetClipboardViewer(s.window);
    MainWindowState* state = &s;
    settings::SetToolWindowHooks(
        {.activated = [state](int slot, platform::WindowHandle w,
                              bool active) { NoteToolWindowActivation(*state, slot, w, active); },
         .mouseMoved = [state] { ShowCursorOverToolWindow(*state); }});
    // The bar is made with the tool windows that start hidden, once the first pages are on screen (it is
    // placed and shown at the end of the first size), or now when they are made already.
    if (!s.toolWindowsPending) CreateNavigationBar(s);
}

void CreateNavigationBar(MainWindowState& s) {
    if (s.navigationBar || !s.navigation.owner || !s.app || settings::IsScrapbookWindow(*s.app)) return;
    static bool registered = false;
    if (!registered) {
        ui::AddDialogTemplate(BarTemplate());
        registered = true;
    }
    g_bar = {};
    g_bar.owner = &s;
    s.navigationBar = ui::CreateDialogParam(kNavigationBarTemplate, s.window, BarProc, 0);
    s.navigation.bar = s.navigationBar;
    if (s.modeless) (*s.modeless)[2] = s.navigationBar;
    // What the history told the window alone before the bar was there.
    if (s.navigationBar && s.navigation.current >= 0) {
        ui::SendMessage(s.navigationBar, kReloadPossibleMessage, 0, 0);
        UpdateNavigationButtons(s.navigation);
    }
}

namespace {

// Where the bar goes now: the stored place when it lies in the work area, else the top edge of the client
// area (never over the title bar), centred over the pages (the vertical bar's width left out, whether the
// bar shows yet or not). The client area is read where the window manager has put it, so in full screen
// this is the top of the screen.
platform::Point NavigationBarPlace(const MainWindowState& s, const platform::Rect& bar, bool* stored) {
    const settings::SharedSettings& sh = s.app->sharedSettings;
    const int32_t x = sh.NavigationBarPosX, y = sh.NavigationBarPosY;
    const platform::Rect area = ui::GetWorkArea();
    *stored = x != kNoPlace && y != kNoPlace && x >= area.left && y >= area.top && x < area.right &&
              y < area.bottom;
    if (*stored) return {x, y};
    const int32_t v = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    platform::Rect client{};
    ui::GetClientRectWithBars(s.window, &client);
    platform::Point origin{0, 0};
    ui::ClientToScreen(s.window, &origin);
    return {origin.x + (client.Width() - v) / 2 - bar.Width() / 2, origin.y};
}

} // namespace

void PlaceNavigationBar(MainWindowState& s) {
    if (!s.navigationBar) return;
    platform::Rect bar{};
    ui::GetWindowRect(s.navigationBar, &bar);
    bool stored = false;
    const platform::Point at = NavigationBarPlace(s, bar, &stored);
    ui::MoveWindow(s.navigationBar, at.x, at.y, bar.Width(), bar.Height(), false);
    g_bar.placed = true;
    if (s.app->sharedSettings.NavigationBar) ui::ShowWindow(s.navigationBar, ui::SW_SHOWNOACTIVATE);
}

void FollowWindowWithNavigationBar(MainWindowState& s) {
    if (!s.navigationBar || !g_bar.placed || !s.app || ui::IsIconic(s.window)) return;
    platform::Rect bar{};
    ui::GetWindowRect(s.navigationBar, &bar);
    bool stored = false;
    const platform::Point at = NavigationBarPlace(s, bar, &stored);
    // A place the user gave the bar stays where it is on the screen.
    if (stored || (at.x == bar.left && at.y == bar.top)) return;
    ui::MoveWindow(s.navigationBar, at.x, at.y, bar.Width(), bar.Height(), false);
}

void LeaveDocumentSwitching(MainWindowState& s) {
    settings::SetToolWindowHooks({});
    ui::ChangeClipboardChain(s.window, s.clipboardSuccessor);
    s.clipboardSuccessor = 0;
    if (s.navigationBar && ui::IsWindow(s.navigationBar)) ui::DestroyWindow(s.navigationBar);
    if (s.modeless) (*s.modeless)[2] = platform::kNoWindow;
    s.navigationBar = 0;
    s.navigation.bar = 0;
    g_bar.owner = nullptr;
    InitNavigationHistory(s.navigation);
}

} // namespace viewer
