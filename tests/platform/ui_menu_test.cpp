// Menus from templates, item edits by command and position, popups and accelerators.
#include <gtest/gtest.h>

#include "platform/ui/headless.h"
#include "platform/ui/menu.h"
#include "platform/ui/resource.h"
#include "platform/ui/shell.h"
#include "support/ui_test_support.h"

using namespace platform::ui;
using ui_test::Log;

namespace {

// Exercises the menu layer from a template to the messages a window gets. A template registered
// under id 105 is loaded as a tree of handles, which is then edited by command or by position,
// attached to a window and tracked as a popup with a scripted choice. Further tests send queued
// keys through an accelerator table and a keyboard hook, and check which targets the shell opener
// accepts. Windows of the recorder class write what they receive into the shared Log(), so each
// test clears it just before the step it measures and pumps the queue before reading posted
// results.
MenuTemplate SampleMenu() {
    MenuTemplate m;
    m.id = 105;
    m.items = {
        {0,
         u"ファイル(&F)",
         0,
         {{40075, u"開く(&O)…\tCtrl+O"}, {0, u"", MF_SEPARATOR}, {40087, u"終了(&X)"}}},
        {0, u"編集(&E)", 0, {{40124, u"コピー(&C)"}, {0, u"移動(&J)", 0, {{40224, u"次画面(&N)"}}}}},
    };
    return m;
}

TEST(UiMenu, TemplateTreeEditedByCommandAndPosition) {
    AddMenuTemplate(SampleMenu());
    MenuHandle bar = LoadMenu(105);
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(LoadMenu(999), 0u);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    MenuHandle file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemID(file, 0), 40075);
    // An item that opens a submenu has no command of its own, so it answers -1, not the 0 its
    // template entry carries.
    EXPECT_EQ(GetMenuItemID(bar, 0), -1);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<int32_t>(MF_SEPARATOR));
    // By command, items are found in nested submenus.
    EXPECT_EQ(GetMenuString(bar, 40224, MF_BYCOMMAND), u"次画面(&N)");
    // The return value is the state before the call: 0 for the still enabled item, then MF_GRAYED
    // when it is enabled again. That leaves -1 free to mean that no item has the command.
    EXPECT_EQ(EnableMenuItem(bar, 40224, MF_GRAYED), 0);
    EXPECT_EQ(EnableMenuItem(bar, 40224, MF_ENABLED), static_cast<int32_t>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(bar, 40124, MF_CHECKED), 0);
    EXPECT_NE(GetMenuState(bar, 40124, MF_BYCOMMAND) & MF_CHECKED, 0);
    EXPECT_EQ(EnableMenuItem(bar, 12345, MF_GRAYED), -1);

    MenuHandle window = CreatePopupMenu();
    MenuItemInfo mi;
    mi.mask = MIIM_STRING | MIIM_ID;
    mi.id = 41000;
    mi.text = u"スクラップブック(&S)";
    ASSERT_TRUE(InsertMenuItem(window, 0, true, mi));
    // The mask names the fields that count. The same struct is reused, so dropping MIIM_ID keeps
    // the leftover id 41000 out of the new bar item.
    mi.mask = MIIM_STRING | MIIM_SUBMENU;
    mi.subMenu = window;
    mi.text = u"ウィンドウ(&W)";
    // Inserting at position 1 pushes the edit menu to position 2, and the bar now owns the popup.
    ASSERT_TRUE(InsertMenuItem(bar, 1, true, mi));
    EXPECT_EQ(GetSubMenu(bar, 1), window);
    EXPECT_TRUE(SetMenuItemText(bar, 40075, MF_BYCOMMAND, u"開く(&O)…\tCtrl+Shift+O"));
    char16_t buf[8];
    MenuItemInfo get;
    get.mask = MIIM_STRING;
    get.buffer = buf;
    get.cch = 8;
    // The false argument looks the item up by command, which reaches into the file submenu from
    // the bar. The text has 20 units: 7 up to the ellipsis, a tab, and 12 for the shortcut. A
    // buffer of 8 holds those first 7 and the terminator.
    ASSERT_TRUE(GetMenuItemInfo(bar, 40075, false, &get));
    EXPECT_EQ(get.cch, 20u); // full length reported, text cut to the buffer
    EXPECT_EQ(std::u16string(buf), u"開く(&O)…");
    EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(window)); // deleted with its item
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

TEST(UiMenu, AttachedMenuDiesWithItsWindowAndPopupAnswersFromTheTest) {
    WindowHandle w =
        CreateWindowEx(0, ui_test::RecorderClass(), u"m", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, nullptr);
    AddMenuTemplate(SampleMenu());
    MenuHandle bar = LoadMenu(105);
    ASSERT_TRUE(SetMenu(w, bar));
    // Asking about a submenu leads back to the window whose bar contains it.
    EXPECT_EQ(WindowsShowingMenu(GetSubMenu(bar, 1)), std::vector<WindowHandle>{w});
    MenuHandle popup = GetSubMenu(bar, 1);
    // Set once, this choice serves all three tracking calls below; only the item's state and the
    // flags change the outcome.
    SetPopupMenuAnswer(40124);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, w), 40124u);
    EnableMenuItem(bar, 40124, MF_GRAYED);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, w), 0u); // a greyed item cannot be chosen
    EnableMenuItem(bar, 40124, MF_ENABLED);
    Log().clear();
    // Without TPM_RETURNCMD the result only reports success as 1, and the choice reaches the
    // window as WM_COMMAND, so the queue is pumped before the log is read.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_LEFTBUTTON, 5, 5, w), 1u);
    ui_test::PumpPending();
    bool command = false;
    for (auto& r : Log())
        command |= r.message == WM_COMMAND && LoWord(r.wParam) == 40124;
    EXPECT_TRUE(command);
    EXPECT_EQ(ui_test::MessagesOf(w).front(), WM_ENTERMENULOOP);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));
}

TEST(UiMenu, AcceleratorsMatchKeyAndExactModifiers) {
    WindowHandle w =
        CreateWindowEx(0, ui_test::RecorderClass(), u"a", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, nullptr);
    // Modifiers must match exactly: Ctrl+Shift+O picks 40076 and not the Ctrl+O entry, and Shift
    // with VK_NEXT matches nothing because its entry names no modifier.
    const Accel table[] = {{FVIRTKEY | FCONTROL, 'O', 40075},
                           {FVIRTKEY | FCONTROL | FSHIFT, 'O', 40076},
                           {FVIRTKEY, VK_NEXT, 40224}};
    AccelHandle acc = CreateAcceleratorTable(table, 3);
    ASSERT_NE(acc, 0u);
    EXPECT_EQ(CopyAcceleratorTable(acc).size(), 3u);
    struct Case {
        std::vector<uint32_t> held;
        uint32_t key;
        int32_t command; // -1: not translated
    };
    const Case cases[] = {
        {{VK_CONTROL}, 'O', 40075}, {{VK_CONTROL, VK_SHIFT}, 'O', 40076}, {{}, 'O', -1}, {{}, VK_NEXT, 40224},
        {{VK_SHIFT}, VK_NEXT, -1},
    };
    for (const Case& c : cases) {
        // Modifiers are posted as ordinary key presses ahead of the key, so they count as held by
        // the time the key is taken from the queue.
        for (uint32_t k : c.held)
            PostMessage(w, WM_KEYDOWN, k, 0);
        PostMessage(w, WM_KEYDOWN, c.key, 0);
        Log().clear();
        Message m;
        bool translated = false;
        // Each message overwrites the flag, so it ends with the answer for the key posted last.
        // For Ctrl+O the control press gives false and the O gives true. Nothing is dispatched
        // here, so a logged WM_COMMAND comes from the translation.
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
            translated = TranslateAccelerator(w, acc, &m);
        int32_t got = -1;
        for (auto& r : Log())
            if (r.message == WM_COMMAND) {
                got = static_cast<int32_t>(LoWord(r.wParam));
                // A high word of 1 marks a command from an accelerator; a menu choice carries 0.
                EXPECT_EQ(HiWord(r.wParam), 1u);
            }
        EXPECT_EQ(got, c.command) << "key " << c.key;
        EXPECT_EQ(translated, c.command != -1);
        // Releasing the modifiers and pumping keeps them from counting as held in the next case.
        for (uint32_t k : c.held)
            PostMessage(w, WM_KEYUP, k, 0);
        ui_test::PumpPending();
    }
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
    DestroyWindow(w);
}

TEST(UiMenu, KeyboardHookSeesKeysFirstAndMaySwallowThem) {
    WindowHandle w =
        CreateWindowEx(0, ui_test::RecorderClass(), u"h", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, nullptr);
    // Static, so the hook's lambda can reach it without a capture; it outlives the test and is
    // therefore emptied first.
    static std::vector<std::pair<uintptr_t, bool>> seen;
    seen.clear();
    HookHandle hook =
        SetWindowsHookEx(WH_KEYBOARD, [](int32_t code, uintptr_t vk, intptr_t flags) -> intptr_t {
            // Bit 31 of the flags is set when the key is being released.
            seen.push_back({vk, (flags & 0x80000000u) != 0});
            // A nonzero result swallows the key: the hook records K, but the window never gets it.
            return vk == 'K' ? 1 : 0;
        });
    ASSERT_NE(hook, 0u);
    PostMessage(w, WM_KEYDOWN, 'K', 0);
    PostMessage(w, WM_KEYDOWN, 'L', 0);
    PostMessage(w, WM_KEYUP, 'L', 0);
    Log().clear();
    ui_test::PumpPending();
    // The hook sees three events while the window gets two, both from L.
    EXPECT_EQ(seen, (std::vector<std::pair<uintptr_t, bool>>{{'K', false}, {'L', false}, {'L', true}}));
    std::vector<uint32_t> got = ui_test::MessagesOf(w);
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP}));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    DestroyWindow(w);
}

TEST(UiMenu, ShellOpenTakesWebAddressesAndExistingFilesOnly) {
    struct Case {
        const char16_t* target;
        bool accepted;
    };
    // The scheme is matched without regard to case, a space in the address refuses it, and a plain
    // path must exist. A file: address is refused as input even though an accepted path is
    // recorded in that form.
    const Case cases[] = {
        {u"https://example.org/a?b=1", true},
        {u"HTTP://example.org/", true},
        {u"http://example.org/ --flag", false},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"/nonexistent/file.html", false},
        {u"-n", false},
        {u"/tmp", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellOpen(c.target), c.accepted)
            << std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target));
    // Refused targets leave no request, so the three accepted ones stand in case order and index 2
    // is the path.
    std::vector<std::string> opened = ShellOpenRequests();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], "file:///tmp");
}

} // namespace
