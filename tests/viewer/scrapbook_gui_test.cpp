// The scrapbook on a display, between real processes: a viewer (the real program, started in the test's
// program folder) copies its pages with "コピー" outside selection mode; the scrapbook window of this
// process shows them, takes a later page behind the one it shows, writes itself out as text and clears.
// (Opening the scrapbook window on a scrapbook that holds scraps is the headless window test's.)
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "../support/file_chooser.h"
#include "../support/viewer_on_display.h"

#include "pageview/find_engine.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "support/page_texts.h"
#include "viewer/export_dialogs.h"
#include "viewer/main_window.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using test_support::FindFileChooser;
using test_support::ScreenshotNamed;
using testviewer::CountPages;
using testviewer::PageText;

class ScrapbookGui : public test_support::ViewerWithInput {
protected:
    std::string IniText() const override {
        return "[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\nWindowSizeX=760\r\n"
               "WindowSizeY=560\r\n[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=9."
               "0\r\n";
    }
    // The other viewer: the program itself on the document, its window found in the registry.
    ui::WindowHandle StartWriter(viewer::MainWindowState& s, const fs::path& document) {
        fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir_ / "RektaViewer");
        writer_ = platform::StartProcess({platform::Utf8ToUtf16((dir_ / "RektaViewer").string()),
                                          platform::Utf8ToUtf16(document.string())});
        if (!writer_) return 0;
        for (int i = 0; i < 100; ++i) {
            Pump(std::chrono::milliseconds(100));
            settings::RefreshWindowList(*s.app);
            for (int k = 0; k < s.app->listCount; ++k)
                if (!settings::Text(s.app->windowList[k].path).empty()) return s.app->windowList[k].window;
        }
        return 0;
    }
    void TearDown() override {
        if (writerWindow_) ui::SendNotifyMessage(writerWindow_, ui::WM_CLOSE, 0, 0);
        if (writer_) writer_->Wait(10000);
        ViewerWithInput::TearDown();
    }
    // The window dragged with Alt and the left button (the window manager's move) by this much.
    void DragBy(int dx, int dy) {
        platform::Rect r{};
        ui::GetWindowRect(window_, &r);
        const int x = r.left + (r.right - r.left) / 2, y = r.top + 8;
        test_support::Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.2 keydown alt sleep 0.1 mousedown 1 sleep 0.2 mousemove " +
                          std::to_string(x + dx / 2) + " " + std::to_string(y + dy / 2) +
                          " sleep 0.2 mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy) +
                          " sleep 0.3 mouseup 1 sleep 0.1 keyup alt");
        Pump(std::chrono::milliseconds(600));
    }
    // Asks the writer for "コピー" and lets it write.
    void CopyInWriter() {
        ui::SendNotifyMessage(writerWindow_, ui::WM_COMMAND, 40124, 0);
        Pump(std::chrono::milliseconds(2500));
    }
    std::optional<platform::Process> writer_;
    ui::WindowHandle writerWindow_ = 0;
};

TEST_F(ScrapbookGui, CopiedPagesShowInTheScrapbookWindowThenItIsWrittenOutAndCleared) {
    std::string text = "\xEF\xBB\xBF"
                       "峠の茶屋\r\n";
    for (int i = 0; i < 120; ++i)
        text += "第" + std::to_string(i) + "段　旅人は峠の茶屋で団子を食べた。\r\n";
    std::ofstream(dir_ / "toge.txt", std::ios::binary) << text;
    // The scrapbook window is open (still empty) when the other viewer copies its first page.
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    // Only this test's messages count, not those an earlier test of the run left.
    platform::ClearRecordedMessageBoxes();
    viewer::MainWindowState& s = Start({"", "-0-888"});
    ASSERT_TRUE(settings::IsScrapbookWindow(*s.app));
    writerWindow_ = StartWriter(s, dir_ / "toge.txt");
    ASSERT_NE(writerWindow_, 0u);
    Pump(std::chrono::milliseconds(1500));
    // The scrapbook window dragged below the viewer, in front, so the screenshots show both.
    DragBy(0, 460);
    Pump(std::chrono::milliseconds(800));
    CopyInWriter();
    const fs::path scrapbook = dir_ / "Scrapbook" / "RektaViewer.srp";
    ASSERT_TRUE(fs::exists(scrapbook));
    pageview::PageView& pv = *s.pageView;
    ASSERT_NE(pv.firstPage, nullptr);
    const std::u16string firstPage = PageText(*pv.firstPage);
    EXPECT_TRUE(firstPage.starts_with(u"峠の茶屋\r\n第0段"))
        << platform::Utf16ToUtf8(firstPage.substr(0, 20));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    ASSERT_TRUE(ScreenshotNamed("scrapbook_gui_first.png")) << "no screenshot tool";

    // The writer turns two pages and copies again: the scrap comes behind, the view stays.
    const int pages = CountPages(pv);
    pageview::PageFrame* shown = pv.currentPage;
    const platform::Point position = s.view.position;
    ui::SendNotifyMessage(writerWindow_, ui::WM_COMMAND, 40224, 0);
    ui::SendNotifyMessage(writerWindow_, ui::WM_COMMAND, 40224, 0);
    CopyInWriter();
    EXPECT_GT(CountPages(pv), pages);
    EXPECT_EQ(pv.currentPage, shown);
    EXPECT_EQ(s.view.position.y, position.y);
    EXPECT_FALSE(PageText(*pv.lastPage).starts_with(u"峠の茶屋"));
    ASSERT_TRUE(ScreenshotNamed("scrapbook_gui_second.png"));
    // End shows the last screen, with the second scrap in view.
    test_support::Xdo("key End");
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(ScreenshotNamed("scrapbook_gui_second_bottom.png"));

    // "スクラップブックをテキストファイルに出力(&W)…": the save dialog proposes スクラップブック.txt in the
    // Scrapbook folder; another name typed over it and Enter; the file then holds the scraps' text.
    std::string proposed;
    int phase = 0;
    RunSteps(
        [&] {
            GtkWidget* chooser = FindFileChooser();
            if (!chooser) return false;
            switch (phase++) {
            case 0: {
                gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
                proposed = name ? name : "";
                g_free(name);
                // The name's field has the keyboard as the dialog opens.
                test_support::Xdo("key ctrl+a");
                test_support::TypeText("scraps.txt");
                return false;
            }
            case 1:
                ScreenshotNamed("scrapbook_gui_export_dialog.png");
                return false;
            default:
                test_support::Xdo("key Return");
                return true;
            }
        },
        200, std::chrono::milliseconds(300));
    platform::ClearRecordedMessageBoxes();
    ASSERT_TRUE(
        Choose({"ファイル(&F)", "スクラップブック(&R)", "スクラップブックをテキストファイルに出力(&W)…"}));
    PumpSteps(std::chrono::milliseconds(15000));
    EXPECT_EQ(proposed, "スクラップブック.txt");
    const fs::path out = dir_ / "Scrapbook" / "scraps.txt";
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In the proposed Shift_JIS: 峠の茶屋 and the first line after it.
    EXPECT_EQ(bytes.substr(0, 10), "\x93\xBB\x82\xCC\x92\x83\x89\xAE\r\n");
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.ends_with(u" 件出力しました。"));

    // "スクラップブックをクリア(&C)", OK: the file is emptied and the scrapbook window closes.
    ASSERT_TRUE(Choose({"ファイル(&F)", "スクラップブック(&R)", "スクラップブックをクリア(&C)"}));
    Pump(std::chrono::milliseconds(1500));
    EXPECT_EQ(fs::file_size(scrapbook), 0u);
    EXPECT_FALSE(ui::IsWindow(window_));
    ASSERT_TRUE(ScreenshotNamed("scrapbook_gui_cleared.png"));
    platform::SetMessageBoxBackend(nullptr);
}

// "選択レコードをスクラップブックに出力(&S)" after a record search, with the scrapbook window open in its own
// process (ウィンドウ(&W) › スクラップブック(&S)): the marked records become one scrap, which that window
// shows after reading the rewritten scrapbook.
TEST_F(ScrapbookGui, MarkedRecordsGoToTheScrapbookWindow) {
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 200; ++i)
        text += "AB" + std::to_string(1000 + i) + ((i == 4 || i == 60 || i == 150) ? "雪" : "x") +
                "の駅まで歩いた\r\n";
    const fs::path path = dir_ / "records.txt";
    std::ofstream(path, std::ios::binary) << text;
    fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir_ / "RektaViewer");
    platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
    viewer::MainWindowState& s = Start({path.string()});
    pageview::TextCondition& t = s.findEngine->columns.text[0];
    t.Enabled = 1;
    t.Column = 7;
    t.Length = 1;
    platform::CopyToFixed(std::span<char16_t>(t.Value), u"雪");
    ui::SendMessage(window_, 32790, 0, 0);
    Pump(std::chrono::milliseconds(800));
    ASSERT_TRUE(pageview::HasSelectedRanges(*s.pageView));
    platform::ClearRecordedMessageBoxes();

    ASSERT_TRUE(Choose({"ウィンドウ(&W)", "スクラップブック(&S)"}));
    ui::WindowHandle scrapWindow = 0;
    for (int i = 0; i < 100 && !scrapWindow; ++i) {
        Pump(std::chrono::milliseconds(100));
        settings::RefreshWindowList(*s.app);
        scrapWindow = s.app->scrapbookWindow;
    }
    ASSERT_NE(scrapWindow, 0u);
    Pump(std::chrono::milliseconds(2000));
    DragBy(0, 460);

    ASSERT_TRUE(Choose({"検索(&S)", "選択レコードをスクラップブックに出力(&S)"}));
    Pump(std::chrono::milliseconds(3000));
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"3 件出力しました。");
    std::ifstream in(dir_ / "Scrapbook" / "RektaViewer.srp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    for (const char16_t* record :
         {u"AB1004雪の駅まで歩いた\r\n", u"AB1060雪の駅まで歩いた\r\n", u"AB1150雪の駅まで歩いた\r\n"})
        EXPECT_NE(units.find(record), std::u16string::npos);
    EXPECT_EQ(units.find(u"AB1005"), std::u16string::npos);
    ASSERT_TRUE(ScreenshotNamed("scrapbook_gui_records.png"));
    ui::SendNotifyMessage(scrapWindow, ui::WM_CLOSE, 0, 0);
    Pump(std::chrono::milliseconds(500));
    platform::SetMessageBoxBackend(nullptr);
}

} // namespace
