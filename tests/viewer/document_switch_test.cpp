// Switching documents in the main window, headless: the switch question, the menus around long
// operations, the dynamic menus, recent files, links, drops, back and forward, reopen and the clipboard.
// The viewer and its siblings are stand-in scripts at the configured paths that record their arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include "../settings/support/zip_maker.h"
#include "../support/local_http_server.h"
#include "databases/access_history.h"
#include "databases/favorites_store.h"
#include "databases/folder_store.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "settings/work_folder.h"
#include "support/viewer_fixture.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"

using namespace viewer;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kOpenLinkMessage = 32828;

std::string LongText(const std::string& title, int lines) {
    std::string t = "\xEF\xBB\xBF" + title + "\r\n\r\n";
    for (int i = 3; i <= lines; ++i)
        t += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。国境の長いトンネルを抜けた。\r\n";
    return t;
}

class DocumentSwitchTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        Settings("SingleWindow=1");
        dir.WriteFile("a.txt", LongText("話Ａ", 600));
        dir.WriteFile("b.txt", LongText("話Ｂ", 600));
        dir.WriteFile("c.txt", LongText("話Ｃ", 50));
        // The viewer, search and catalogue programs: scripts that write their arguments, one a line, and
        // a line "--" after each start.
        for (const char* name : {"RektaViewer", "kibGrep", "青空ヴェンダロア", "editor"}) {
            const fs::path p = dir.path() / name;
            std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n"
                                "echo -- >> \"$0.args\"\n";
            fs::permissions(p, fs::perms::owner_all);
        }
    }
    void Settings(const std::string& other) {
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\n" + other + "\r\n"));
    }
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }
    std::u16string File16(const std::string& name) const { return platform::Utf8ToUtf16(File(name)); }
    // The argument arrays a stand-in received, one per start.
    std::vector<std::vector<std::string>> Starts(const std::string& program, size_t atLeast = 1) {
        const fs::path out = dir.path() / (program + ".args");
        std::vector<std::vector<std::string>> starts;
        for (int wait = 0; wait < 300; ++wait) {
            starts.clear();
            std::ifstream in(out);
            std::vector<std::string> cur;
            for (std::string l; std::getline(in, l);) {
                if (l == "--") {
                    starts.push_back(cur);
                    cur.clear();
                } else {
                    cur.push_back(l);
                }
            }
            if (starts.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return starts;
    }
    MainWindowState& S() { return *CurrentMainWindow(); }
    std::u16string Title() { return ui::GetWindowText(window); }
    bool Grey(uint32_t id) {
        return (ui::GetMenuState(ui::GetMenu(window), id, ui::MF_BYCOMMAND) & ui::MF_GRAYED) != 0;
    }
    int16_t RowOf(uint16_t id) { return CommandKeyTable()[static_cast<size_t>(FindCommandRow(id))].enabled; }
    // Whether the bar's back and forward buttons can be pressed.
    std::pair<bool, bool> BarBackForward() {
        const platform::WindowHandle bar = S().navigationBar;
        return {ui::IsWindowEnabled(ui::GetDlgItem(bar, 40439)),
                ui::IsWindowEnabled(ui::GetDlgItem(bar, 40440))};
    }
    void Command(uint32_t id) { ui::SendMessage(window, ui::WM_COMMAND, id, 0); }
    void GoToPage(int page) {
        MainWindowState& s = S();
        for (pageview::PageFrame* p = s.pageView->firstPage; p; p = p->next)
            if (--page == 0) {
                GoToTextPosition(s, pageview::PagePosition(*p));
                TakeTopPosition(s);
                return;
            }
    }
    int TopPage() {
        TakeTopPosition(S());
        return S().view.topPage;
    }
};

TEST_F(DocumentSwitchTest, TheSwitchQuestionSavesThePlaceAndEmptiesTheWindow) {
    // No document: this window goes on.
    ASSERT_NE(Start(), 0u);
    EXPECT_EQ(ui::SendMessage(window, kPrepareDocumentSwitchMessage, 0, 0), 0);
    ui::DestroyWindow(window);
    Pump();
    DiscardMainWindowState();

    ASSERT_NE(Start({File("a.txt")}), 0u);
    MainWindowState& s = S();
    ASSERT_TRUE(s.pageView->laidOut);
    GoToPage(4);
    const int64_t top = s.view.topPosition;
    s.pageView->bookmarks[2].position = 5;
    s.pageView->bookmarks[2].name[0] = u'栞';
    s.pageView->bookmarkTags[2] = 7;
    EXPECT_EQ(ui::SendMessage(window, kPrepareDocumentSwitchMessage, 0, 0), 0);
    EXPECT_FALSE(s.pageView->laidOut);
    EXPECT_EQ(s.pageView->bookmarks[2].position, -1);
    EXPECT_EQ(s.pageView->bookmarks[2].name[0], 0);
    EXPECT_EQ(s.pageView->bookmarkTags[2], -1);
    EXPECT_EQ(testviewer::StoredReadingPosition(File16("a.txt")), pageview::StoredPosition(top));

    // With SingleWindow off a shown document goes to a new viewer.
    s.app->sharedSettings.SingleWindow = 0;
    s.pageView->laidOut = 1;
    EXPECT_EQ(ui::SendMessage(window, kPrepareDocumentSwitchMessage, 0, 0), 1);
}

TEST_F(DocumentSwitchTest, LongOperationsSuspendOnlyUsableRowsAndBringThemBack) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    SetCommandRowEnabled(46007, 1); // a configured speech program
    SetCommandRowEnabled(46006, 0); // one that is not configured
    SetCommandRowEnabled(45010, 1);
    SetCommandRowEnabled(44001, 1); // a recent file
    ui::SendMessage(window, kDisableCommandsMessage, 0, 0);
    struct Expect {
        uint16_t id;
        int16_t during, after;
    };
    const Expect rows[] = {{40001, -1, 1}, {40023, -1, 1}, {46007, -1, 1}, {46006, 0, 0},
                           {45010, -1, 1}, {43002, -1, 1}, {40108, -1, 1}, {44001, -1, 1}};
    for (const Expect& e : rows)
        EXPECT_EQ(RowOf(e.id), e.during) << e.id;
    EXPECT_TRUE(Grey(40075));
    EXPECT_TRUE(Grey(40001));
    EXPECT_TRUE(Grey(40051));
    ui::SendMessage(window, kEnableCommandsMessage, 0, 0);
    for (const Expect& e : rows)
        EXPECT_EQ(RowOf(e.id), e.after) << e.id;
    EXPECT_FALSE(Grey(40075));
    EXPECT_FALSE(Grey(40001));
    // A plain file: the twelve encodings and automatic detection can be read again.
    EXPECT_FALSE(Grey(43001));
    EXPECT_FALSE(Grey(43002));

    // With SingleWindow off the recent files and the access history stay usable.
    S().app->sharedSettings.SingleWindow = 0;
    ui::SendMessage(window, kDisableCommandsMessage, 0, 0);
    EXPECT_EQ(RowOf(44001), 1);
    EXPECT_EQ(RowOf(40302), 1);
    ui::SendMessage(window, kEnableCommandsMessage, 0, 0);
}

TEST_F(DocumentSwitchTest, TheDynamicMenusFollowTheirSources) {
    fs::create_directories(dir.path() / "Style");
    for (const char* n : {"縦書き.syl", "横書き.SYL", "readme.txt"})
        dir.WriteFile(std::string("Style/") + n, "x");
    ASSERT_NE(Start(), 0u);
    MainWindowState& s = S();
    // No access history: one greyed "（なし）".
    ASSERT_EQ(ui::GetMenuItemCount(s.recentMenu), 1);
    EXPECT_EQ(ui::GetMenuString(s.recentMenu, 0, ui::MF_BYPOSITION), u"（なし）");
    EXPECT_TRUE(Grey(44001));
    EXPECT_EQ(RowOf(44001), 0);
    Command(44001);
    EXPECT_TRUE(ui::IsWindow(window));
    // Styles from position 2 after a separator, without their extension.
    ASSERT_EQ(ui::GetMenuItemCount(s.styleMenu), 4);
    EXPECT_EQ(ui::GetMenuItemID(s.styleMenu, 1), 0);
    EXPECT_EQ(ui::GetMenuString(s.styleMenu, 2, ui::MF_BYPOSITION), u"横書き");
    EXPECT_EQ(ui::GetMenuString(s.styleMenu, 3, ui::MF_BYPOSITION), u"縦書き");
    EXPECT_EQ(ui::GetMenuItemID(s.styleMenu, 3), 41302);
    // External programs: the named ones, with their key texts; rows follow.
    settings::SetText(s.app->sharedSettings.Id1, u"エディタ");
    settings::SetText(s.app->sharedSettings.Id2, u"");
    settings::SetText(s.app->sharedSettings.Id7, u"読み上げ");
    ui::SendMessage(window, kSharedSettingsChangedMessage, 0, 1);
    EXPECT_EQ(ui::GetMenuString(s.externalMenu, 46001, ui::MF_BYCOMMAND).rfind(u"エディタ", 0), 0u);
    EXPECT_EQ(ui::GetMenuString(s.externalMenu, 46002, ui::MF_BYCOMMAND), u"");
    EXPECT_EQ(RowOf(46001), 1);
    EXPECT_EQ(RowOf(46002), 0);
    EXPECT_EQ(RowOf(46007), 1);
    // Unnamed bookmarks read by their number, named ones by their name.
    s.pageView->bookmarks[0].position = 1;
    s.pageView->bookmarks[9].position = 2;
    s.pageView->bookmarks[4].position = 3;
    const std::u16string name = u"山場";
    std::copy(name.begin(), name.end(), s.pageView->bookmarks[4].name.begin());
    ui::SendMessage(window, kRebuildBookmarkMenuMessage, 0, 1);
    EXPECT_EQ(s.pageView->bookmarksChanged, 1);
    auto label = [&](uint32_t id) {
        std::u16string t = ui::GetMenuString(s.bookmarkMenu, id, ui::MF_BYCOMMAND);
        return t.substr(0, t.find(u'\t'));
    };
    EXPECT_EQ(label(45001), u"しおり &1 へ");
    EXPECT_EQ(label(45005), u"山場 へ");
    EXPECT_EQ(label(45010), u"しおり 1&0 へ");
}

TEST_F(DocumentSwitchTest, ARecentFileOpensAtItsPageAndAnOldWindowStartsAViewer) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    GoToPage(5);
    const int page = TopPage();
    // Open b through the drop; a is stored and listed.
    ui::PostDroppedFiles(window, {File16("b.txt")});
    Pump();
    ASSERT_EQ(Title().rfind(u"話Ｂ", 0), 0u) << platform::Utf16ToUtf8(Title());
    MainWindowState& s = S();
    ASSERT_FALSE(s.recentFiles[0].path.empty());
    int k = s.recentFiles[0].path == File16("a.txt") ? 0 : 1;
    ASSERT_EQ(s.recentFiles[static_cast<size_t>(k)].path, File16("a.txt"));
    Command(44001 + k);
    ASSERT_EQ(Title().rfind(u"話Ａ", 0), 0u);
    EXPECT_EQ(TopPage(), page);

    // With SingleWindow off and a document shown the entry goes to a new viewer, window number 999.
    s.app->sharedSettings.SingleWindow = 0;
    ui::SendMessage(window, kRebuildRecentFilesMenuMessage, 0, 0);
    k = s.recentFiles[0].path == File16("b.txt") ? 0 : 1;
    Command(44001 + k);
    auto starts = Starts("RektaViewer");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0],
              (std::vector<std::string>{File("b.txt"), File("b.txt"),
                                        "-" + std::to_string(s.recentFiles[k].charSelect) + "-999-"}));
}

// A window stores bookmark names only for the document whose bookmarks it changed: leaving the next
// document keeps the names another window gave that one meanwhile.
TEST_F(DocumentSwitchTest, BookmarkNamesAreStoredOnlyForTheDocumentWhereTheyChanged) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    MainWindowState& s = S();
    auto name = [](databases::HistoryDescription& d, std::u16string_view text) {
        std::copy(text.begin(), text.end(), d.begin());
    };
    s.pageView->bookmarks[4].position = 3;
    std::copy_n(u"山場", 2, s.pageView->bookmarks[4].name.begin());
    ui::SendMessage(window, kRebuildBookmarkMenuMessage, 0, 1);
    ui::PostDroppedFiles(window, {File16("b.txt")});
    Pump();
    ASSERT_EQ(Title().rfind(u"話Ｂ", 0), 0u);
    const std::u16string db(settings::Text(s.app->historyDbPath));
    databases::HistoryEntry other = databases::MakeHistoryEntry(*s.app, *s.documentFile, 1, 0, 0);
    other.key = databases::MakeHistoryKey(File16("b.txt"));
    other.bookmarks[2] = 10;
    name(other.descriptions[2], u"他の窓");
    ASSERT_EQ(databases::SaveHistoryEntry(*s.historyStore, s.window, db, other, true), 0);
    ui::PostDroppedFiles(window, {File16("c.txt")});
    Pump();
    ASSERT_EQ(Title().rfind(u"話Ｃ", 0), 0u);
    auto stored = [&](const std::string& file) {
        databases::HistoryStore h;
        databases::CreateHistoryStore(h);
        databases::HistoryLoad loaded;
        settings::WindowSettings ws = s.app->windowSettings;
        EXPECT_EQ(
            databases::LoadHistoryDocument(h, 0, db, databases::MakeHistoryKey(File16(file)), ws, loaded), 0);
        databases::DestroyHistoryStore(h);
        return loaded.descriptions;
    };
    EXPECT_EQ(std::u16string(stored("a.txt")[4].data()), u"山場");
    EXPECT_EQ(std::u16string(stored("b.txt")[2].data()), u"他の窓");
}

// With the encoding fixed the document is read in that encoding, here EUC-JP.
TEST_F(DocumentSwitchTest, AFixedEncodingReadsTheDocument) {
    Settings("SingleWindow=1\r\n[Encode]\r\nEncodeFix=1\r\nFixedEncode=1");
    // 雪国の話, a blank line, 本文
    dir.WriteFile("euc.txt", "\xC0\xE3\xB9\xF1\xA4\xCE\xCF\xC3\r\n\r\n\xCB\xDC\xCA\xB8\r\n");
    ASSERT_NE(Start({File("euc.txt")}), 0u);
    EXPECT_EQ(Title().rfind(u"雪国の話", 0), 0u) << platform::Utf16ToUtf8(Title());
}

TEST_F(DocumentSwitchTest, ADropCollectsTextsAndArchivesInOrder) {
    ASSERT_TRUE(testzip::MakeZip(
        File("three.zip"),
        {{"x1.txt", LongText("一", 10)}, {"x2.txt", LongText("二", 10)}, {"x3.txt", LongText("三", 10)}}));
    fs::create_directories(dir.path() / "folder");
    dir.WriteFile("picture.png", "png");
    ASSERT_NE(Start(), 0u);
    ui::PostDroppedFiles(window, {File16("three.zip"), File16("c.txt"), File16("folder"),
                                  File16("picture.png"), File16("missing.txt")});
    Pump();
    MainWindowState& s = S();
    ASSERT_EQ(s.archiveFiles.size(), 4u);
    ASSERT_EQ(s.archiveOrigins.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.archiveOrigins[i], File16("three.zip"));
    EXPECT_EQ(s.archiveFiles[3], File16("c.txt"));
    EXPECT_EQ(Title().rfind(u"一", 0), 0u);
    EXPECT_FALSE(Grey(40397));
    EXPECT_TRUE(Grey(40398));
    Command(40397);
    EXPECT_EQ(Title().rfind(u"二", 0), 0u);
    EXPECT_FALSE(Grey(40398));
    Command(40398);
    EXPECT_EQ(Title().rfind(u"一", 0), 0u);

    // At the last of the four there is no next file to step to.
    for (int i = 0; i < 3; ++i)
        Command(40397);
    EXPECT_EQ(Title().rfind(u"話Ｃ", 0), 0u);
    EXPECT_TRUE(Grey(40397));
    EXPECT_FALSE(Grey(40398));
    for (int i = 0; i < 3; ++i)
        Command(40398);
    EXPECT_EQ(Title().rfind(u"一", 0), 0u);

    // Only a folder and an unknown file: nothing opens, the shown document stays.
    ui::PostDroppedFiles(window, {File16("folder"), File16("picture.png")});
    Pump();
    EXPECT_EQ(Title().rfind(u"一", 0), 0u);
}

// With a serial folder's list shown, 次のファイル is offered up to the last but one file and 前のファイル
// from the second on; their key rows follow.
TEST_F(DocumentSwitchTest, TheSerialFolderStepsStopAtBothEndsOfItsFiles) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    MainWindowState& s = S();
    ASSERT_TRUE(s.folders && s.folders->dialog);
    s.folders->fileCount = 3;
    struct Case {
        int32_t item;
        bool next, previous;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        s.folders->fileItem = c.item;
        ui::SendMessage(window, kUpdateFileStepItemsMessage, 0, 0);
        EXPECT_EQ(Grey(40397), !c.next);
        EXPECT_EQ(Grey(40398), !c.previous);
        EXPECT_EQ(RowOf(40397), c.next ? 1 : 0);
        EXPECT_EQ(RowOf(40398), c.previous ? 1 : 0);
    }
}

TEST_F(DocumentSwitchTest, SixtyDroppedFilesWithSeveralWindowsStartFortyNineViewers) {
    Settings("SingleWindow=0");
    std::vector<std::u16string> paths;
    for (int i = 0; i < 60; ++i) {
        const std::string n = "d" + std::to_string(100 + i) + ".txt";
        dir.WriteFile(n, "\xEF\xBB\xBF第" + std::to_string(i) + "\r\n");
        paths.push_back(File16(n));
    }
    ASSERT_NE(Start(), 0u);
    ui::PostDroppedFiles(window, paths);
    Pump();
    EXPECT_EQ(Title().rfind(u"第0", 0), 0u) << platform::Utf16ToUtf8(Title());
    auto starts = Starts("RektaViewer", 49);
    ASSERT_EQ(starts.size(), 49u);
    EXPECT_EQ(starts[0][0], File("d101.txt"));
    EXPECT_EQ(starts[48][0], File("d149.txt"));
    EXPECT_TRUE(S().archiveFiles.empty());
}

TEST_F(DocumentSwitchTest, BackForwardAndReloadStepThroughThePlaces) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    MainWindowState& s = S();
    ui::UpdateWindow(window);
    GoToPage(3);
    const int aPage = TopPage();
    ASSERT_GT(aPage, 1);
    ui::PostDroppedFiles(window, {File16("b.txt")});
    Pump();
    ui::UpdateWindow(window);
    GoToPage(4);
    const int bPage = TopPage();
    ASSERT_GT(bPage, 1);
    ASSERT_EQ(s.navigation.entries.size(), 2u);
    ASSERT_TRUE(ui::IsWindow(s.navigationBar));
    EXPECT_EQ(RowOf(40444), 1);
    EXPECT_EQ(RowOf(40445), 0);
    EXPECT_EQ(BarBackForward(), std::make_pair(true, false));
    // Back to the other document: it opens at the page it was left. The bar's buttons follow, each on
    // its own: back greys (the first place), forward can be pressed.
    Command(40444);
    ASSERT_EQ(Title().rfind(u"話Ａ", 0), 0u);
    EXPECT_EQ(TopPage(), aPage);
    EXPECT_EQ(RowOf(40444), 0);
    EXPECT_EQ(RowOf(40445), 1);
    EXPECT_EQ(BarBackForward(), std::make_pair(false, true));
    Command(40445);
    ASSERT_EQ(Title().rfind(u"話Ｂ", 0), 0u);
    EXPECT_EQ(TopPage(), bPage);
    EXPECT_EQ(BarBackForward(), std::make_pair(true, false));
    // A second step while one runs is ignored.
    s.navigationStepLock = true;
    Command(40444);
    EXPECT_EQ(Title().rfind(u"話Ｂ", 0), 0u);
    s.navigationStepLock = false;
    // Reload keeps the page.
    Command(40446);
    EXPECT_EQ(Title().rfind(u"話Ｂ", 0), 0u);
    EXPECT_EQ(TopPage(), bPage);
    EXPECT_FALSE(s.navigationStepLock);
}

// The bar's own buttons, pressed as a user presses them, step the window as the menu's commands do.
TEST_F(DocumentSwitchTest, TheBarsButtonsStepBackForwardAndReload) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    MainWindowState& s = S();
    ui::UpdateWindow(window);
    GoToPage(5);
    const int aPage = TopPage();
    ui::PostDroppedFiles(window, {File16("b.txt")});
    Pump();
    ui::UpdateWindow(window);
    GoToPage(3);
    const int bPage = TopPage();
    ASSERT_NE(aPage, bPage);
    ASSERT_TRUE(ui::IsWindow(s.navigationBar));
    struct Press {
        int32_t button;
        const char16_t* title;
        int page;
        std::pair<bool, bool> backForward;
    };
    const Press presses[] = {{40439, u"話Ａ", aPage, {false, true}},
                             {40440, u"話Ｂ", bPage, {true, false}},
                             {40439, u"話Ａ", aPage, {false, true}},
                             {40441, u"話Ａ", aPage, {false, true}},
                             {40440, u"話Ｂ", bPage, {true, false}}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.button);
        ASSERT_TRUE(ui::UserClick(ui::GetDlgItem(s.navigationBar, p.button)));
        Pump();
        EXPECT_EQ(Title().rfind(p.title, 0), 0u) << platform::Utf16ToUtf8(Title());
        EXPECT_EQ(TopPage(), p.page);
        EXPECT_EQ(BarBackForward(), p.backForward);
    }
}

TEST_F(DocumentSwitchTest, ReloadAndReopenReadTheDocumentAgain) {
    // A Shift_JIS text: reload reads it as Shift_JIS although its reopen item is greyed.
    dir.WriteFile("sjis.txt", "\x90\xE1\x8D\x91\r\n\x96\x7B\x95\xB6\x82\xC5\x82\xB7\x81\x42\r\n");
    ASSERT_NE(Start({File("sjis.txt")}), 0u);
    MainWindowState& s = S();
    SetCommandRowEnabled(43002, 0);
    Command(40446);
    EXPECT_EQ(s.documentFile->reader.charSelect, 1);
    EXPECT_EQ(RowOf(43002), 0);
    EXPECT_EQ(Title().rfind(u"雪国", 0), 0u) << platform::Utf16ToUtf8(Title());
    // The file is gone: the reopen reports it and the window closes.
    fs::remove(File("sjis.txt"));
    SetCommandRowEnabled(43001, 1);
    Command(43001);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(u"ファイル オープンエラー"), std::u16string::npos);
    EXPECT_FALSE(ui::IsWindow(window));
}

TEST_F(DocumentSwitchTest, TheClipboardOpensHereOrInANewViewer) {
    ASSERT_NE(Start(), 0u);
    ASSERT_TRUE(platform::OpenClipboard(window));
    platform::EmptyClipboard();
    platform::SetClipboardText(u"吾輩は猫である。\r\n名前はまだ無い。");
    platform::CloseClipboard();
    Pump();
    EXPECT_FALSE(Grey(40414));
    Command(40414);
    EXPECT_EQ(settings::Text(S().app->documentPath), u"*Clipboard1");
    EXPECT_TRUE(S().pageView->laidOut);
    for (int k = 0; k < 13; ++k)
        EXPECT_TRUE(Grey(43001 + k)) << k;
    // With SingleWindow off a window showing a document starts a viewer on a free clipboard name.
    S().app->sharedSettings.SingleWindow = 0;
    Command(40414);
    auto starts = Starts("RektaViewer");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0][0].rfind("*Clipboard", 0), 0u);
}

// The clipboard opened over a document wears the clipboard text's title, in the title bar and in the
// window list the Window menu is made from, not the document's it replaced.
TEST_F(DocumentSwitchTest, AClipboardDocumentTakesItsOwnTitle) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    ASSERT_EQ(Title().rfind(u"話Ａ", 0), 0u);
    ASSERT_TRUE(platform::OpenClipboard(window));
    platform::EmptyClipboard();
    platform::SetClipboardText(u"吾輩は猫である。\r\n名前はまだ無い。");
    platform::CloseClipboard();
    Pump();
    Command(40414);
    MainWindowState& s = S();
    ASSERT_EQ(settings::Text(s.app->documentPath), u"*Clipboard1");
    const std::u16string title = Title();
    EXPECT_EQ(title.rfind(u"吾輩は猫である。", 0), 0u) << platform::Utf16ToUtf8(title);
    EXPECT_NE(title.find(u"(クリップボード)"), std::u16string::npos) << platform::Utf16ToUtf8(title);
    EXPECT_EQ(title.find(u"話Ａ"), std::u16string::npos) << platform::Utf16ToUtf8(title);
    const settings::AppSettings& app = *s.app;
    ASSERT_GE(app.ownListPosition, 0);
    ASSERT_LT(app.ownListPosition, app.listCount);
    const std::u16string listed(settings::Text(app.windowList[app.ownListPosition].title));
    EXPECT_EQ(listed.find(u"話Ａ"), std::u16string::npos) << platform::Utf16ToUtf8(listed);
    EXPECT_EQ(listed.rfind(u"吾輩は猫である。", 0), 0u) << platform::Utf16ToUtf8(listed);
}

// The speech program reads the hand-over file: when it cannot be written the reader is told and the
// program is not started on an old text or none; once it can, the program starts on it.
TEST_F(DocumentSwitchTest, ASpeechHandOverThatCannotBeWrittenIsReportedAndStartsNothing) {
    const fs::path speaker = dir.path() / "speaker";
    std::ofstream(speaker) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n"
                              "echo -- >> \"$0.args\"\n";
    fs::permissions(speaker, fs::perms::owner_all);
    Settings("SingleWindow=1\r\nId6=speak\r\nProgramPath6=" + speaker.string() + "\r\nParam6=%v");
    const fs::path voice = dir.path() / "RektaViewerVoiceIF.txt";
    fs::create_directory(voice); // a folder stands where the file must go
    ASSERT_NE(Start({File("a.txt")}), 0u);
    ui::UpdateWindow(window);
    platform::ClearRecordedMessageBoxes();
    Command(46006);
    bool told = false;
    for (const auto& box : platform::RecordedMessageBoxes())
        told = told || box.text.find(u"ファイル オープンエラー") != std::u16string::npos;
    EXPECT_TRUE(told);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(dir.path() / "speaker.args")) << "the program was started";

    fs::remove(voice);
    platform::ClearRecordedMessageBoxes();
    Command(46006);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    const auto starts = Starts("speaker");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::vector<std::string>{voice.string()});
    EXPECT_GT(fs::file_size(voice), 0u);
}

// An editor and a speech program work in the document's folder (an archive's own, not the one it was
// unpacked into, where the viewer stands), and at home without a document: a stand-in writes where it
// runs.
TEST_F(DocumentSwitchTest, ProgramsWorkInTheDocumentsFolderOrAtHome) {
    const fs::path root = dir.path();
    for (const char* f : {"books", "archives", "home", "elsewhere"})
        fs::create_directories(root / f);
    dir.WriteFile("books/雪の本.txt", LongText("雪の本", 30));
    ASSERT_TRUE(testzip::MakeZip((root / "archives" / "two.zip").string(),
                                 {{"x1.txt", LongText("一の巻", 30)}, {"x2.txt", LongText("二の巻", 30)}}));
    const fs::path where = root / "where";
    std::ofstream(where) << "#!/bin/sh\npwd >> \"$0.pwd\"\n";
    fs::permissions(where, fs::perms::owner_all);
    const rekta::testing::ScopedEnv home("HOME", (root / "home").string());
    // The speech program is a bare name found on the PATH: it has no folder of its own.
    const char* path = std::getenv("PATH");
    const rekta::testing::ScopedEnv search("PATH", root.string() + ":" + (path ? path : ""));
    Settings("SingleWindow=1\r\nId1=where\r\nProgramPath1=" + where.string() +
             "\r\nParam1=%f\r\nId6=speak\r\nProgramPath6=where\r\nParam6=%v");
    struct Case {
        std::string document;
        uint32_t command;
        fs::path folder;
    };
    const Case cases[] = {
        {File("books/雪の本.txt"), 46001, root / "books"},
        {File("archives/two.zip"), 46001, root / "archives"},
        {File("books/雪の本.txt"), 46006, root / "books"},
        {"", 46001, root / "home"},
    };
    const fs::path out = where.string() + ".pwd";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + " " + std::to_string(c.command));
        fs::current_path(root / "elsewhere");
        fs::remove(out);
        ASSERT_NE(
            Start(c.document.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.document}),
            0u);
        Pump();
        Command(c.command);
        for (int i = 0; i < 300 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(dir.ReadFile("where.pwd"), c.folder.string() + "\n");
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        ClearCurrentAccelerators();
        ResetCommandKeyTable();
    }
}

// A command whose row is disabled (its menu item greyed) does nothing, whichever way it comes; enabled
// again, it runs.
TEST_F(DocumentSwitchTest, ACommandWhoseRowIsDisabledDoesNothing) {
    Settings("SingleWindow=1\r\nId1=editor\r\nProgramPath1=" + File("editor") +
             "\r\nParam1=%f\r\n[Font]\r\nDWriteFlag=0");
    ASSERT_NE(Start({File("a.txt")}), 0u);
    ui::UpdateWindow(window);
    const fs::path pdf = dir.path() / "printed.pdf";
    const fs::path started = dir.path() / "editor.args";
    struct Case {
        uint16_t id;
        std::function<void()> arm;
        std::function<bool()> happened;
    } cases[] = {
        {40383,
         [&] {
             ui::CommonDialogAnswer a;
             a.ok = true;
             a.print.outputFile = platform::Utf8ToUtf16(pdf.string());
             a.print.flags = ui::PD_PAGENUMS;
             a.print.ranges = {{1, 1}};
             ui::QueueCommonDialogAnswer(a);
         },
         [&] { return fs::exists(pdf); }},
        {46001, [] {},
         [&] {
             for (int i = 0; i < 100 && !fs::exists(started); ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             return fs::exists(started);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetCommandRowEnabled(c.id, 0);
        c.arm();
        Command(c.id);
        EXPECT_FALSE(c.happened()) << "ran with its row disabled";
        ui::ClearCommonDialogAnswers();
        SetCommandRowEnabled(c.id, 1);
        c.arm();
        Command(c.id);
        EXPECT_TRUE(c.happened()) << "did not run with its row enabled";
        ui::ClearCommonDialogAnswers();
    }
}

TEST_F(DocumentSwitchTest, LinksMoveInTheDocumentOrGoOutOnlyAsAsked) {
    ASSERT_NE(Start({File("a.txt")}), 0u);
    ui::UpdateWindow(window); // the scroll bars are set by the first paint
    MainWindowState& s = S();
    auto link = [&](uintptr_t kind, const std::u16string& text) {
        ui::SendMessage(window, kOpenLinkMessage, kind, reinterpret_cast<intptr_t>(text.c_str()));
    };
    link(0, u"0#end");
    EXPECT_GT(TopPage(), 5);
    const size_t entries = s.navigation.entries.size();
    EXPECT_GE(entries, 2u);
    link(0, u"0#end"); // the top stays: no step recorded
    EXPECT_EQ(s.navigation.entries.size(), entries);
    link(0, u"0#top");
    EXPECT_EQ(TopPage(), 1);
    // Addresses go to the shell; other targets only after the question, and programs never.
    const size_t opened = ui::ShellOpenRequests().size();
    link(2, u"https://example.org/a");
    ASSERT_EQ(ui::ShellOpenRequests().size(), opened + 1);
    EXPECT_EQ(ui::ShellOpenRequests().back(), "https://example.org/a");
    // Blanks and line ends after the address are not part of it.
    link(2, u"https://example.org/b  \r\n");
    ASSERT_EQ(ui::ShellOpenRequests().size(), opened + 2);
    EXPECT_EQ(ui::ShellOpenRequests().back(), "https://example.org/b");
    platform::ClearRecordedMessageBoxes();
    platform::SetMessageBoxReply(platform::kIdCancel);
    link(0, u"1" + File16("c.txt"));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(File16("c.txt")), std::u16string::npos);
    EXPECT_EQ(ui::ShellOpenRequests().size(), opened + 2);
    platform::SetMessageBoxReply(platform::kIdOk);
    link(0, u"2file://" + File16("c.txt"));
    ASSERT_EQ(ui::ShellOpenRequests().size(), opened + 3);
    EXPECT_NE(ui::ShellOpenRequests().back().find("c.txt"), std::string::npos);
    link(0, u"1" + File16("editor"));
    link(0, u"1" + File16("tool.desktop"));
    boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NE(boxes[2].text.find(u"開けません"), std::u16string::npos);
    EXPECT_NE(boxes[3].text.find(u"開けません"), std::u16string::npos);
    EXPECT_EQ(ui::ShellOpenRequests().size(), opened + 3);
    platform::SetMessageBoxReply(0);
    // Other first characters and kinds do nothing.
    link(0, u"9#end");
    link(1, u"0#end");
    EXPECT_EQ(TopPage(), 1);
}

TEST_F(DocumentSwitchTest, ProgramsGetTheirArgumentArrays) {
    Settings("SingleWindow=1\r\nVendalore=1\r\nId1=editor\r\nProgramPath1=" + File("editor") +
             "\r\nParam1=-Y=%l %f\r\nZparam1=-R");
    ASSERT_NE(Start({File("a.txt")}), 0u);
    Command(46001);
    auto starts = Starts("editor");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (std::vector<std::string>{"-Y=1", File("a.txt")}));
    Command(40538);
    EXPECT_EQ(Starts("kibGrep").size(), 1u);
    Command(41201);
    Command(41202);
    starts = Starts("青空ヴェンダロア", 2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], std::vector<std::string>{"-895"});
    EXPECT_EQ(starts[1], std::vector<std::string>{"-896"});
    Command(41000);
    starts = Starts("RektaViewer");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (std::vector<std::string>{"", "-0-888"}));
    // A program that cannot start is reported with its path.
    settings::SetText(S().app->sharedSettings.ProgramPath1, u"/nonexistent/editor");
    platform::ClearRecordedMessageBoxes();
    Command(46001);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"/nonexistent/editor"), std::u16string::npos);
}

} // namespace

namespace {

// 開く(&O)… on a ZIP of three texts: the first shows here; with SingleWindow off the two others go to new
// viewers, with it on 次のファイル(&F) steps to the second.
TEST_F(DocumentSwitchTest, TheOpenDialogOnAnArchiveOfThreeTexts) {
    ASSERT_TRUE(testzip::MakeZip(File("three.zip"), {{"x1.txt", LongText("一の巻", 40)},
                                                     {"x2.txt", LongText("二の巻", 40)},
                                                     {"x3.txt", LongText("三の巻", 40)}}));
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "SingleWindow on" : "SingleWindow off");
        Settings(single ? "SingleWindow=1" : "SingleWindow=0");
        fs::remove(dir.path() / "RektaViewer.args");
        ASSERT_NE(Start(), 0u);
        ui::QueueCommonDialogAnswer({.ok = true, .path = File16("three.zip")});
        Command(40075);
        EXPECT_EQ(Title().rfind(u"一の巻", 0), 0u) << platform::Utf16ToUtf8(Title());
        if (single) {
            EXPECT_FALSE(fs::exists(dir.path() / "RektaViewer.args"));
            Command(40397);
            EXPECT_EQ(Title().rfind(u"二の巻", 0), 0u) << platform::Utf16ToUtf8(Title());
        } else {
            const auto starts = Starts("RektaViewer", 2);
            ASSERT_EQ(starts.size(), 2u);
            EXPECT_TRUE(starts[0].size() > 0 && starts[0][0].ends_with("x2.txt"));
            EXPECT_TRUE(starts[1].size() > 0 && starts[1][0].ends_with("x3.txt"));
        }
        ui::ClearCommonDialogAnswers();
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
}

// Paging past an end of an imported page with NextPrevFunction on opens the page's next (or previous)
// link: the reading position goes to the favourites first, then the address opens here.
TEST_F(DocumentSwitchTest, PagingPastTheEndOfAnImportedPageOpensItsLink) {
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    server.Put("next.html", "<html><head><meta charset=\"utf-8\"><title>次の話</title></head><body>"
                            "<p>次の話の本文です。</p></body></html>");
    server.Put("prev.html", "<html><head><meta charset=\"utf-8\"><title>前の話</title></head><body>"
                            "<p>前の話の本文です。</p></body></html>");
    Settings("SingleWindow=1\r\nNextPrevFunction=1");
    ASSERT_NE(Start({File("c.txt")}), 0u);
    ui::UpdateWindow(window);
    MainWindowState& s = S();
    auto link = [&](bool next, const std::u16string& url) {
        text::DocumentFile& doc = *s.documentFile;
        (next ? doc.importerFlag1 : doc.importerFlag2) = 1;
        platform::CopyToFixed(next ? doc.importerText1 : doc.importerText2, url);
    };
    link(true, server.Url16("/files/next.html"));
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
    EXPECT_EQ(settings::Text(s.app->documentPath), server.Url16("/files/next.html"));
    link(false, server.Url16("/files/prev.html"));
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_TOP, 0);
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
    EXPECT_EQ(settings::Text(s.app->documentPath), server.Url16("/files/prev.html"));
    // Without NextPrevFunction the end stays the end.
    s.app->sharedSettings.NextPrevFunction = 0;
    link(true, server.Url16("/files/next.html"));
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
    ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
    EXPECT_EQ(settings::Text(s.app->documentPath), server.Url16("/files/prev.html"));
}

// A document laid out again when it comes back pages as its first layout did, on both painters (the
// access history gives back the settings it was shown with).
std::vector<int64_t> PageStarts(const MainWindowState& s) {
    std::vector<int64_t> starts;
    for (pageview::PageFrame* p = s.pageView->firstPage; p; p = p->next)
        starts.push_back(pageview::PagePosition(*p));
    return starts;
}

TEST_F(DocumentSwitchTest, ADocumentThatComesBackPagesAsItsFirstLayout) {
    for (const bool directWrite : {false, true}) {
        SCOPED_TRACE(directWrite ? "DirectWrite" : "GDI");
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(
                          "[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=700\r\n"
                          "[Font]\r\nDWriteFlag=" +
                          std::string(directWrite ? "1" : "0") + "\r\n[OtherSetting]\r\nSingleWindow=1\r\n"));
        ASSERT_TRUE(
            testzip::MakeZip(File(directWrite ? "d.zip" : "g.zip"),
                             {{"x1.txt", LongText("一の巻", 400)}, {"x2.txt", LongText("二の巻", 40)}}));
        ASSERT_NE(Start({File(directWrite ? "d.zip" : "g.zip")}), 0u);
        MainWindowState& s = S();
        // Painted, so that the vertical bar is shown from here on.
        ui::UpdateWindow(window);
        ASSERT_TRUE(s.pageView->vScrollBarShown);
        const std::vector<int64_t> firstStarts = PageStarts(s);
        GoToPage(5);
        const int firstPage = TopPage();
        Command(40397);
        Command(40398);
        EXPECT_EQ(PageStarts(s), firstStarts);
        EXPECT_EQ(TopPage(), firstPage);
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
    }
}

// A web page opened by the URL dialog, by an http link or from a web favourite is a place of the way
// back: back returns to the text where it was left, forward to the page again.
TEST_F(DocumentSwitchTest, WebPagesAreRecordedInTheWayBackAndForward) {
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    server.Put("page.html", "<html><head><meta charset=\"utf-8\"><title>網の話</title></head><body>"
                            "<p>網の話の本文です。</p></body></html>");
    const std::u16string url = server.Url16("/files/page.html");
    struct Way {
        const char* what;
        std::function<void(MainWindowState&)> open;
    };
    const Way ways[] = {
        {"the URL dialog's address",
         [&](MainWindowState&) {
             ui::SendMessage(window, kOpenUrlMessage, 0, reinterpret_cast<intptr_t>(url.c_str()));
         }},
        {"an http link",
         [&](MainWindowState&) {
             const std::u16string text = u"1" + url;
             ui::SendMessage(window, kOpenLinkMessage, 0, reinterpret_cast<intptr_t>(text.c_str()));
         }},
        {"a web favourite",
         [&](MainWindowState& s) {
             ASSERT_TRUE(s.favorites);
             s.favorites->requestPath = s.favorites->requestOpenPath = url;
             ui::SendMessage(window, databases::kOpenFavoriteMessage, 0, 0);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NE(Start({File("a.txt")}), 0u);
        ui::UpdateWindow(window);
        MainWindowState& s = S();
        GoToPage(4);
        const int64_t left = S().view.topPosition;
        ASSERT_GT(left, 0);
        const std::vector<int64_t> starts = PageStarts(s);
        way.open(s);
        ASSERT_EQ(settings::Text(s.app->documentPath), url);
        EXPECT_EQ(Title().rfind(u"網の話", 0), 0u) << platform::Utf16ToUtf8(Title());
        EXPECT_EQ(RowOf(40444), 1) << "back is possible";
        EXPECT_FALSE(Grey(40444));
        EXPECT_EQ(RowOf(40445), 0) << "forward is not";

        Command(40444);
        EXPECT_EQ(Title().rfind(u"話Ａ", 0), 0u) << platform::Utf16ToUtf8(Title());
        TakeTopPosition(s);
        EXPECT_EQ(s.view.topPosition, left) << "the text comes back where it was left";
        EXPECT_EQ(PageStarts(s), starts) << "and pages as it did";
        EXPECT_EQ(RowOf(40445), 1);
        Command(40445);
        EXPECT_EQ(settings::Text(s.app->documentPath), url);
        EXPECT_EQ(Title().rfind(u"網の話", 0), 0u) << platform::Utf16ToUtf8(Title());
        EXPECT_EQ(RowOf(40445), 0);
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        window = 0;
    }
}

} // namespace
