// The main window driven by messages, headless: start-up, the progress dialog, closing, teardown,
// commands and private messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/window_state.h"
#include "support/viewer_fixture.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/viewer_main.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

using MainWindowTest = testviewer::ViewerWindowTest;

TEST_F(MainWindowTest, NoIniFileGivesADefaultWindowShownMaximised) {
    ASSERT_NE(Start(), 0u);
    EXPECT_TRUE(ui::IsZoomed(window));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    ui::ShowWindow(window, ui::SW_RESTORE);
    ui::Rect r{};
    ui::GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(ui::GetWindowLongPtr(window, ui::GWLP_USERDATA), kCreationComplete);
    EXPECT_EQ(CurrentAccelerators().size(), 29u); // no key-binding file: the built-in keys

    // The menu bar of an ordinary window, with the Window menu before Help.
    ui::MenuHandle bar = ui::GetMenu(window);
    const char16_t* titles[] = {u"ファイル(&F)", u"編集(&E)", u"検索(&S)",       u"しおり(&B)",
                                u"表示(&V)",     u"設定(&O)", u"ウィンドウ(&W)", u"ヘルプ(&H)"};
    ASSERT_EQ(ui::GetMenuItemCount(bar), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ui::GetMenuString(bar, i, ui::MF_BYPOSITION), titles[i]);
    ui::MenuHandle file = ui::GetSubMenu(bar, 0);
    EXPECT_NE(ui::GetMenuString(file, 40414, ui::MF_BYCOMMAND), u"");
    // No document: every reopen item is greyed and its row off.
    EXPECT_EQ(ui::GetMenuState(bar, 43002, ui::MF_BYCOMMAND) & ui::MF_GRAYED, ui::MF_GRAYED);
    EXPECT_FALSE(CommandRowEnabled(43002));
    // The Window menu: the catalogue's two windows, Grep, scrapbook, and this window's entry, checked.
    ui::MenuHandle wm = ui::GetSubMenu(bar, 6);
    const char16_t* items[] = {u"インデックス(&X)\t",     u"本棚(&B)\t", u"Grep(&G)\t",
                               u"スクラップブック(&S)\t", u"",           u"(空白)"};
    ASSERT_EQ(ui::GetMenuItemCount(wm), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ui::GetMenuString(wm, i, ui::MF_BYPOSITION), items[i]) << i;
    EXPECT_EQ(ui::GetMenuItemID(wm, 5), 41001);
    EXPECT_EQ(ui::GetMenuState(wm, 41001, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    EXPECT_TRUE(CommandRowEnabled(41201));
}

TEST_F(MainWindowTest, DamagedKeyFileShowsOneBoxAndKeepsTheBuiltInKeys) {
    dir.WriteFile("RektaViewer.kyb", testviewer::Words({-1, 2061900, 9}) + testviewer::Record(9, 79, 40075));
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[OtherSetting]\r\nVendalore=0\r\n"));
    ASSERT_NE(Start(), 0u);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    EXPECT_EQ(boxes[0].text.rfind(u"キーバインドファイルアクセスエラー Place=7008 LastCode=", 0), 0u);
    EXPECT_EQ(CurrentAccelerators().size(), 29u);
    // Without the catalogue option the Window menu starts with Grep and the catalogue rows are off.
    ui::MenuHandle wm = ui::GetSubMenu(ui::GetMenu(window), 6);
    EXPECT_EQ(ui::GetMenuItemID(wm, 0), 40538);
    EXPECT_FALSE(CommandRowEnabled(41201));
    EXPECT_FALSE(CommandRowEnabled(41202));
}

TEST_F(MainWindowTest, StyleNamingNoFileEndsTheStartUp) {
    dir.UseCommandLine({"doc.txt", "", "-1-999-NoSuchStyle"});
    EXPECT_EQ(ViewerWinMain(), -1);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"スタイルファイル オープンエラー Place=2102 ", 0), 0u);
    EXPECT_EQ(CurrentMainWindow(), nullptr);
}

// The start text is read on another thread while the window manager puts the window on screen: what the
// window manager sends meanwhile is handled without waiting for it, anything else waits for the read and
// finds the document whole, and the first size lays out what was read. A close before the first size
// waits for the read before the document goes (a fault here is a use after free under the sanitizer).
TEST_F(MainWindowTest, TheStartTextReadAheadIsWaitedForByAnythingThatCouldTouchIt) {
    std::string text = "\xEF\xBB\xBF\xE5\x85\x88\xE8\xAA\xAD\xE3\x81\xBF\r\n\r\n"; // "先読み", a blank line
    while (text.size() < 600'000) // large enough that a read on the window's thread reports progress
        text += "\xE6\x9C\xAC\xE6\x96\x87\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\r\n"; // "本文です。"
    dir.WriteFile("start.txt", text);
    dir.UseCommandLine({(dir.path() / "start.txt").string()});
    ASSERT_TRUE(RegisterMainWindowClass());
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed before the first size" : "shown");
        window = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                    600, 0, 0, &slots);
        ASSERT_NE(window, 0u);
        MainWindowState& s = *CurrentMainWindow();
        text::ProgressHolder* const progress = s.documentFile->progress;
        ASSERT_NE(progress, nullptr);
        ReadFirstDocumentAhead(s);
        ASSERT_NE(s.readingAhead, nullptr);
        EXPECT_EQ(s.documentFile->progress, nullptr); // the thread reports none
        for (uint32_t msg : {ui::WM_ACTIVATE, ui::WM_MOVE, ui::WM_ERASEBKGND, ui::WM_PAINT}) {
            ui::SendMessage(window, msg, 0, 0);
            EXPECT_NE(s.readingAhead, nullptr) << msg;
        }
        if (closeFirst) {
            ui::SendMessage(window, ui::WM_CLOSE, 0, kCloseByUser);
            EXPECT_FALSE(ui::IsWindow(window));
            EXPECT_EQ(Pump(), 0);
            viewer::DiscardMainWindowState();
            continue;
        }
        ui::SendMessage(window, kWindowListChangedMessage, 0, 0);
        EXPECT_EQ(s.readingAhead, nullptr);
        ASSERT_TRUE(s.readAhead.has_value());
        EXPECT_EQ(s.readAhead->result, 0);
        EXPECT_EQ(s.documentFile->progress, progress);
        EXPECT_TRUE(text::GetDisplayFileName(*s.documentFile).starts_with(u"先読み"));
        EXPECT_TRUE(progress->captions.empty());

        ui::ShowWindow(window, ui::SW_SHOW);
        if (s.firstSizePending) {
            ui::Rect client{};
            ui::GetClientRect(window, &client);
            ui::SendMessage(window, ui::WM_SIZE, ui::SIZE_RESTORED,
                            ui::MakeLParam(client.right, client.bottom));
        }
        EXPECT_FALSE(s.readAhead.has_value()); // taken by the first open
        EXPECT_GT(s.pageView->pageCount, 1);
        EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    }
}

// Whatever reaches the window first while the start text is read on another thread (its first size, a
// size before it is shown, a page key, the end key) finds the text whole: the start shows the pages, the
// page number, the place (the one an earlier session stored) and the title of a start that read the text
// before that event.
TEST_F(MainWindowTest, AnEventDuringTheStartReadFindsTheTextWhole) {
    std::string text = "\xEF\xBB\xBF\xE5\x85\x88\xE8\xAA\xAD\xE3\x81\xBF\r\n\r\n"; // "先読み", a blank line
    for (int line = 0; text.size() < 600'000; ++line) // long enough that the events land during the read
        text += "\xE6\x9C\xAC\xE6\x96\x87" + std::to_string(line) + "\xE3\x80\x82\r\n"; // "本文<n>。"
    dir.WriteFile("start.txt", text);
    dir.UseCommandLine({(dir.path() / "start.txt").string()});
    ASSERT_TRUE(RegisterMainWindowClass());
    {
        // Where an earlier session left the text: far past its first pages.
        window = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                    600, 0, 0, &slots);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(testviewer::StoreReadingPosition(
            *CurrentMainWindow(), platform::Utf8ToUtf16((dir.path() / "start.txt").string()), 200'000));
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
    viewer::BuildAcceleratorTable();
    for (uint16_t key : {ui::VK_NEXT, ui::VK_END}) {
        bool bound = false;
        for (const ui::Accel& a : CurrentAccelerators())
            bound = bound || (a.key == key && (a.fVirt & (ui::FVIRTKEY | ui::FSHIFT | ui::FCONTROL | ui::FALT)) == ui::FVIRTKEY);
        ASSERT_TRUE(bound) << key;
    }
    struct Outcome {
        int pages = 0, pageNumber = 0;
        int64_t top = 0;
        std::u16string title;
        bool operator==(const Outcome&) const = default;
    };
    const auto start = [&](bool waitAtOnce, const std::function<void()>& event) {
        window = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                    600, 0, 0, &slots);
        EXPECT_NE(window, 0u);
        MainWindowState& s = *CurrentMainWindow();
        ReadFirstDocumentAhead(s);
        EXPECT_NE(s.readingAhead, nullptr);
        if (waitAtOnce) FinishReadingAhead(s);
        event();
        ui::ShowWindow(window, ui::SW_SHOW);
        if (s.firstSizePending) {
            ui::Rect client{};
            ui::GetClientRect(window, &client);
            ui::SendMessage(window, ui::WM_SIZE, ui::SIZE_RESTORED, ui::MakeLParam(client.right, client.bottom));
        }
        Pump();
        EXPECT_EQ(s.readingAhead, nullptr);
        EXPECT_FALSE(s.readAhead.has_value()); // taken by the first open
        const Outcome o{s.pageView->pageCount, s.pageView->currentPageNumber, s.view.topPosition,
                        std::u16string(text::GetDisplayFileName(*s.documentFile))};
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        return o;
    };
    const auto key = [&](uint16_t vk) {
        return [&, vk] {
            ui::Message m;
            m.window = window;
            m.message = ui::WM_KEYDOWN;
            m.wParam = vk;
            ui::TranslateAccelerator(window, CurrentAcceleratorTable(), &m);
        };
    };
    const struct {
        const char* name;
        std::function<void()> event;
    } events[] = {
        {"the first size", [] {}},
        {"a size before the window is shown",
         [&] { ui::SendMessage(window, ui::WM_SIZE, ui::SIZE_RESTORED, ui::MakeLParam(640, 480)); }},
        {"a page key", key(ui::VK_NEXT)},
        {"the end key", key(ui::VK_END)},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(e.name);
        const Outcome whole = start(true, e.event);
        const Outcome during = start(false, e.event);
        EXPECT_EQ(during, whole);
        EXPECT_GT(whole.pages, 1);
        EXPECT_GT(whole.pageNumber, 1); // at the stored place, not the first page
        EXPECT_GT(whole.top, 100'000);
        EXPECT_TRUE(whole.title.starts_with(u"先読み"));
    }
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// The navigation bar is made with the tool windows that start hidden, once the first pages are on screen:
// none while the window is made, one at the end of the first size, placed and shown as the settings say,
// in its modeless slot, with the buttons of the history (the opened document can be reloaded).
TEST_F(MainWindowTest, TheNavigationBarIsMadeWithTheHiddenToolWindows) {
    dir.WriteFile("story.txt", "\xEF\xBB\xBF\xE8\xB5\xB0\xE3\x82\x8C\r\n\r\n\xE6\x9C\xAC\xE6\x96\x87\r\n");
    dir.UseCommandLine({(dir.path() / "story.txt").string()});
    ASSERT_TRUE(RegisterMainWindowClass());
    window = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                600, 0, 0, &slots);
    ASSERT_NE(window, 0u);
    MainWindowState& s = *CurrentMainWindow();
    EXPECT_TRUE(s.toolWindowsPending);
    EXPECT_EQ(s.navigationBar, 0u);
    EXPECT_EQ(s.navigation.bar, 0u);
    EXPECT_EQ(slots[2], 0u);

    ui::ShowWindow(window, ui::SW_SHOW);
    if (s.firstSizePending) {
        ui::Rect client{};
        ui::GetClientRect(window, &client);
        ui::SendMessage(window, ui::WM_SIZE, ui::SIZE_RESTORED, ui::MakeLParam(client.right, client.bottom));
    }
    EXPECT_FALSE(s.toolWindowsPending);
    ASSERT_TRUE(ui::IsWindow(s.navigationBar));
    EXPECT_EQ(s.navigation.bar, s.navigationBar);
    EXPECT_EQ(slots[2], s.navigationBar);
    EXPECT_EQ(ui::IsWindowVisible(s.navigationBar), s.app->sharedSettings.NavigationBar != 0);
    EXPECT_GE(s.navigation.current, 0);
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(s.navigationBar, 40441)));  // reload
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(s.navigationBar, 40439))); // back: nowhere to go
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// The progress dialog is made with the tool windows that start hidden, or before a start read that shows
// progress (a text not read ahead): that read's percentages reach a shown dialog. A dialog made after
// progress was sent shows the last caption and percentage, and shows when the holder is shown.
TEST_F(MainWindowTest, TheProgressDialogIsMadeWhenFirstNeeded) {
    std::string text = "\xEF\xBB\xBF";
    while (text.size() < 600'000) // past the size whose read shows progress
        text += "\xE6\x9C\xAC\xE6\x96\x87\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\r\n";
    dir.WriteFile("large.txt", text);
    dir.UseCommandLine({(dir.path() / "large.txt").string()});
    ASSERT_TRUE(RegisterMainWindowClass());
    for (const bool readOnShow : {true, false}) {
        SCOPED_TRACE(readOnShow ? "read at the first size" : "sent before the dialog");
        window = ui::CreateWindowEx(0, kMainWindowClass, kMainWindowTitle, ui::WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                    600, 0, 0, &slots);
        ASSERT_NE(window, 0u);
        MainWindowState& s = *CurrentMainWindow();
        text::ProgressHolder& p = *s.progress;
        EXPECT_EQ(p.dialogWindow, 0u);
        if (readOnShow) {
            ui::ShowWindow(window, ui::SW_SHOW);
            if (s.firstSizePending) {
                ui::Rect client{};
                ui::GetClientRect(window, &client);
                ui::SendMessage(window, ui::WM_SIZE, ui::SIZE_RESTORED,
                                ui::MakeLParam(client.right, client.bottom));
            }
            ASSERT_TRUE(ui::IsWindow(p.dialogWindow));
            ASSERT_FALSE(p.captions.empty());
            EXPECT_EQ(p.captions.front(), u"読み込み中");
            ASSERT_EQ(p.percents.size(), p.shownPositions.size());
            int readPercents = 0;
            for (size_t i = 0; i < p.percents.size() && p.percents[i] < 100; ++i, ++readPercents)
                EXPECT_EQ(p.shownPositions[i], p.percents[i]) << i; // on the dialog, not only recorded
            EXPECT_GE(readPercents, 2);
            EXPECT_GT(s.pageView->pageCount, 1);
            ui::DestroyWindow(window);
            Pump();
            DiscardMainWindowState();
            continue;
        }
        text::SendProgressCaption(&p, u"ページ作成中");
        text::SendProgressPercent(&p, 40);
        text::ShowProgress(&p, true);
        EXPECT_EQ(p.shownPositions.back(), -1); // recorded only
        EnsureProgressDialog(s);
        ASSERT_TRUE(ui::IsWindow(p.dialogWindow));
        EXPECT_EQ(ui::GetDlgItemText(p.dialogWindow, resources::kProgressCaption), u"ページ作成中");
        EXPECT_EQ(ui::SendDlgItemMessage(p.dialogWindow, resources::kProgressBar, ui::PBM_GETPOS, 0, 0), 40);
        EXPECT_TRUE(ui::IsWindowVisible(p.dialogWindow));
        const uint64_t made = p.dialogWindow;
        EnsureProgressDialog(s); // made once
        EXPECT_EQ(p.dialogWindow, made);
        text::ShowProgress(&p, false);
    }
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(MainWindowTest, CloseWhileBusyWaitsForTheOperation) {
    ASSERT_NE(Start(), 0u);
    settings::AppSettings& app = *CurrentMainWindow()->app;
    settings::EnterBusyState(app, window);
    EXPECT_EQ(ui::GetWindowLongPtr(window, ui::GWL_STYLE) & ui::WS_THICKFRAME, 0);
    ui::SendMessage(window, ui::WM_CLOSE, 0, kCloseByUser);
    EXPECT_TRUE(ui::IsWindow(window));
    EXPECT_EQ(app.closeRequested, 1);
    // A second close while still busy changes nothing more.
    ui::SendMessage(window, ui::WM_CLOSE, 0, kCloseByUser);
    EXPECT_TRUE(ui::IsWindow(window));
    settings::LeaveBusyState(app, window);
    EXPECT_FALSE(ui::IsWindow(window));
    EXPECT_EQ(Pump(), 0);
    const std::vector<std::u16string> order = {u"ScaleContext",      u"TextStore",        u"DocumentFile",
                                               u"PageFormatList",    u"PageView",         u"AppSettings",
                                               u"FindEngine",        u"ProgressHolder",   u"HistoryStore",
                                               u"FontFallbackStore", u"FavoritesManager", u"FolderManager"};
    EXPECT_EQ(LastTeardownOrder(), order);
}

TEST_F(MainWindowTest, ProgressDialogHidesOnCloseAndCaptionResetsTheBar) {
    ASSERT_NE(Start(), 0u);
    ui::WindowHandle d = CurrentMainWindow()->progress->dialogWindow;
    ASSERT_TRUE(ui::IsWindow(d));
    EXPECT_FALSE(ui::IsWindowVisible(d));
    ui::ShowWindow(d, ui::SW_SHOW);
    ui::SendMessage(d, ui::WM_CLOSE, 0, 0);
    EXPECT_TRUE(ui::IsWindow(d));
    EXPECT_FALSE(ui::IsWindowVisible(d));
    auto pos = [&] { return ui::SendDlgItemMessage(d, resources::kProgressBar, ui::PBM_GETPOS, 0, 0); };
    struct Case {
        intptr_t sent, shown;
    } cases[] = {{40, 40}, {100, 100}, {150, 100}, {-5, 0}};
    for (const auto& c : cases) {
        ui::SendMessage(d, kProgressPercentMessage, 0, c.sent);
        EXPECT_EQ(pos(), c.shown) << c.sent;
    }
    ui::SendMessage(d, kProgressPercentMessage, 0, 70);
    ui::SendMessage(d, kProgressCaptionMessage, 0, reinterpret_cast<intptr_t>(u"ページ作成中"));
    EXPECT_EQ(pos(), 0);
    EXPECT_EQ(ui::GetDlgItemText(d, resources::kProgressCaption), u"ページ作成中");
    EXPECT_EQ(ui::GetWindowText(d), u"進捗状況");
}

TEST_F(MainWindowTest, CommandsAndPrivateMessages) {
    ASSERT_NE(Start(), 0u);
    for (uint32_t m : {32787u, 32788u, 32801u, 32810u, 32829u, 32826u})
        EXPECT_FALSE(IsListedPrivateMessage(m)) << m;
    for (uint32_t m : {32778u, 32779u, 32781u, 32837u, 32883u, 32902u, 32904u})
        EXPECT_TRUE(IsListedPrivateMessage(m)) << m;
    for (uint32_t m : {32787u, 32801u, 32837u, 32883u})
        EXPECT_EQ(ui::SendMessage(window, m, 0, 0), 0) << m;
    // Identifiers after the generated blocks are no commands; the window stays.
    ui::SendMessage(window, ui::WM_COMMAND, 43014, 0);
    ui::SendMessage(window, ui::WM_COMMAND, 44011, 0);
    ui::SendMessage(window, ui::WM_COMMAND, 40130, 0);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"バージョン情報");
    EXPECT_EQ(boxes[0].text.rfind(u"RektaViewer Version 2.6.19.0 x64", 0), 0u);
    EXPECT_TRUE(ui::IsWindow(window));
    // Close (40094) runs the closing protocol: the window leaves the registry and is destroyed.
    ui::SendMessage(window, ui::WM_COMMAND, 40094, 0);
    EXPECT_FALSE(ui::IsWindow(window));
    EXPECT_EQ(Pump(), 0);
}

// The access history dialog reports its place and size in halves of the message's two words, signed:
// each half lands in its own field.
TEST_F(MainWindowTest, TheAccessHistoryDialogsPlaceAndSizeAreKeptFromItsMessage) {
    ASSERT_NE(Start(), 0u);
    auto halves = [](int32_t low, int32_t high) {
        return static_cast<uint32_t>(static_cast<uint16_t>(low)) |
               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
    };
    ui::SendMessage(window, 32825, halves(120, -30), static_cast<intptr_t>(halves(-40, 25)));
    const settings::AppSettings& app = *CurrentMainWindow()->app;
    EXPECT_EQ((std::vector<int32_t>(app.dialogGeometry + 4, app.dialogGeometry + 8)),
              (std::vector<int32_t>{120, -30, -40, 25}));
}

TEST_F(MainWindowTest, FullScreenAndDpiPresets) {
    ASSERT_NE(Start(), 0u);
    MainWindowState& s = *CurrentMainWindow();
    settings::AppSettings& app = *s.app;
    // Mode 1 with the setting off does nothing.
    EXPECT_FALSE(settings::ToggleFullScreen(app, window, s.mainMenu, s.mainMenu, s.contextPopup,
                                            settings::FullScreenMode::Startup));
    app.windowSettings.WindowMax = 0;
    app.windowSettings.WindowPositionX = 10;
    app.windowSettings.WindowPositionY = 20;
    app.windowSettings.WindowSizeX = 640;
    app.windowSettings.WindowSizeY = 480;
    EXPECT_TRUE(settings::ToggleFullScreen(app, window, s.mainMenu, s.mainMenu, s.contextPopup,
                                           settings::FullScreenMode::Command));
    EXPECT_EQ(ui::GetMenu(window), 0u);
    EXPECT_EQ(app.windowSettings.FullScreenMode, 1);
    EXPECT_EQ(ui::GetMenuState(s.mainMenu, 40413, ui::MF_BYCOMMAND) & ui::MF_CHECKED, ui::MF_CHECKED);
    // Busy leaves the popup style alone while full screen.
    settings::EnterBusyState(app, window);
    EXPECT_EQ(static_cast<uint32_t>(ui::GetWindowLongPtr(window, ui::GWL_STYLE)),
              ui::WS_POPUP | ui::WS_VISIBLE);
    settings::LeaveBusyState(app, window);
    EXPECT_TRUE(settings::ToggleFullScreen(app, window, s.mainMenu, s.mainMenu, s.contextPopup,
                                           settings::FullScreenMode::Command));
    EXPECT_EQ(ui::GetMenu(window), s.mainMenu);
    ui::Rect r{};
    ui::GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(app.windowSettings.FullScreenMode, 0);

    struct Case {
        int16_t preset;
        double x, y;
    } cases[] = {{0, 96, 96}, {1, 208, 208}, {2, 216, 216}, {3, 150.5, 120}, {4, 267, 267}, {5, -1, -1}};
    app.windowSettings.DpiX = 150.5;
    app.windowSettings.DpiY = 120;
    for (const auto& c : cases) {
        app.windowSettings.DpiPreset = c.preset;
        double dpi[2] = {-1, -1};
        settings::GetPresetDpi(app, 96, 96, dpi);
        EXPECT_EQ(dpi[0], c.x) << c.preset;
        EXPECT_EQ(dpi[1], c.y) << c.preset;
    }
}

} // namespace
