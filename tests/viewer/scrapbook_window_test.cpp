// The scrapbook window (888) reading the scrapbook at its first size and on 32794, and the scrapbook
// commands of an ordinary window (40124 outside selection mode, 40012, 40253, 40254), headless.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "pageview/scrapbook_file.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "settings/app_settings.h"
#include "support/page_texts.h"
#include "support/viewer_fixture.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"

using namespace viewer;
namespace ui = platform::ui;
using testviewer::CountPages;
using testviewer::PagesText;
using testviewer::PageText;
namespace fs = std::filesystem;

namespace {

// Copies the texts of the boxes recorded so far, oldest first. The record keeps growing until
// ClearRecordedMessageBoxes, so a test that compares the whole list with one expected text has to
// clear it after each step.
std::vector<std::u16string> MessageTexts() {
    std::vector<std::u16string> out;
    for (const platform::MessageBoxRecord& r : platform::RecordedMessageBoxes())
        out.push_back(r.text);
    return out;
}

const std::string kIni = "[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\nLeftMouseupClipboardCopy=0\r\n"
                         "[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=8.0\r\n";

// Runs the window under test and the writer of scraps in one process: Writer puts pages into the
// same file that the window reads, and Pump then lets the window handle what the write sent it.
// The helpers return void because gtest's fatal assertions need that.
class ScrapbookWindowTest : public testviewer::ViewerWindowTest {
protected:
    // A document laid out apart from the window, whose pages become scraps of the window's scrapbook.
    struct Writer {
        pageview::DetachedLayout layout;
        std::unique_ptr<settings::AppSettings> app = std::make_unique<settings::AppSettings>();
        std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
        // Pages exist only after Build and Paginate, so these come before any use of firstPage.
        // The view borrows the app settings by raw pointer, and the app gets a copy of the
        // layout's own window settings.
        Writer(const fs::path& scrapbook, std::u16string_view text) {
            layout.SetText(text);
            layout.Build();
            layout.Paginate();
            settings::SetText(app->scrapbookPath, platform::Utf8ToUtf16(scrapbook.string()));
            app->windowSettings = layout.ws;
            layout.view.settings = app.get();
            text::ConstructDocumentFile(*doc);
        }
        // Members are destroyed in reverse order, so the settings go before the layout. The
        // borrowed pointer is cleared first so that the layout never holds one to freed settings.
        ~Writer() {
            layout.view.settings = nullptr;
            text::DestroyDocumentFile(doc);
        }
        // Makes the given page the current one, since that is the page a scrap is taken from, and
        // returns WriteScrap's result, 0 in every write these tests expect to succeed. Pass 0 as
        // notify while no scrapbook window is open, or the window's handle to have it told of the
        // change.
        int32_t Write(pageview::PageFrame* page, int16_t mode, platform::WindowHandle notify) {
            layout.view.currentPage = page;
            app->scrapbookWindow = notify;
            int32_t n = 0, err = 0;
            return pageview::WriteScrap(layout.view, *doc, &n, *app, mode, &err);
        }
    };

    fs::path Scrapbook() const { return dir.path() / "Scrapbook" / "RektaViewer.srp"; }
    // Dereferences the current state, so call it only after Start, and do not keep the reference
    // past DiscardMainWindowState.
    MainWindowState& S() { return *CurrentMainWindow(); }
    void StartScrapbookWindow() {
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(kIni));
        ASSERT_NE(Start({"", "-0-888"}), 0u);
        ASSERT_TRUE(settings::IsScrapbookWindow(*S().app));
        ui::UpdateWindow(window);
        Pump();
    }
    // Takes UTF-8 text without a byte order mark, which is put in front here.
    void OpenDocument(const std::string& text) {
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(kIni));
        dir.WriteFile("doc.txt", "\xEF\xBB\xBF" + text);
        ASSERT_NE(Start({(dir.path() / "doc.txt").string()}), 0u);
        ui::UpdateWindow(window);
        Pump();
    }
};

TEST_F(ScrapbookWindowTest, ReadsAtFirstSizeAppendsBehindThePageShownAndStartsAfreshOnAnOverwrite) {
    fs::create_directories(dir.path() / "Scrapbook");
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"第" + platform::Utf8ToUtf16(std::to_string(i)) +
                u"段、峠の茶屋で休む。\n"; // SetText ends each line with CR LF
    Writer w(Scrapbook(), text);
    pageview::PageFrame* first = w.layout.view.firstPage;
    ASSERT_TRUE(first && first->next && first->next->next);
    // Both scraps are written before the window exists, so what it shows later can only come from
    // its first reading of the file.
    ASSERT_EQ(w.Write(first, pageview::kScrapAppendPage, 0), 0);
    ASSERT_EQ(w.Write(first->next, pageview::kScrapAppendPage, 0), 0);

    StartScrapbookWindow();
    MainWindowState& s = S();
    pageview::PageView& pv = *s.pageView;
    EXPECT_EQ(PagesText(pv), PageText(*first) + PageText(*first->next));
    const int pages = CountPages(pv);
    // The next step needs a second page to stand on.
    ASSERT_GE(pages, 2);
    // The reader is on the second page when a third scrap arrives.
    pageview::PageFrame* reading = pv.firstPage->next;
    pv.currentPage = reading;
    const platform::Point position = s.view.position;
    // This time the window's handle goes along, so the write announces itself and the Pump below
    // makes the window read the new scrap.
    ASSERT_EQ(w.Write(first->next->next, pageview::kScrapAppendPage, window), 0);
    Pump();
    EXPECT_GT(CountPages(pv), pages);
    // The very same page object must still be current: the new pages are added behind those
    // already laid out, and the reader's place is kept.
    EXPECT_EQ(pv.currentPage, reading);
    EXPECT_EQ(s.view.position.y, position.y);
    EXPECT_EQ(PageText(*pv.lastPage), PageText(*first->next->next));
    EXPECT_EQ(PagesText(pv), PageText(*first) + PageText(*first->next) + PageText(*first->next->next));

    // An overwrite with one marked line: the window reads from the start and shows the top.
    first->firstArea->firstLine->selectionRanges = std::make_unique<compose::SelectionRange>();
    // In overwrite mode only the marked line is written, though the page holds more: of the lines
    // numbered from 0, just 第0段 remains, and the three earlier scraps are gone.
    ASSERT_EQ(w.Write(first, pageview::kScrapOverwrite, window), 0);
    Pump();
    EXPECT_EQ(PagesText(pv), u"第0段、峠の茶屋で休む。\r\n");
    EXPECT_EQ(pv.currentPage, pv.firstPage);
    EXPECT_EQ(s.view.position.y, 0);
}

// The scrapbook window offers no printing: its row is disabled, and Ctrl+P (the command its key gives)
// prints nothing there.
TEST_F(ScrapbookWindowTest, PrintingIsNotOfferedInTheScrapbookWindow) {
    fs::create_directories(dir.path() / "Scrapbook");
    Writer w(Scrapbook(), u"峠の茶屋で休む。\n");
    ASSERT_EQ(w.Write(w.layout.view.firstPage, pageview::kScrapAppendPage, 0), 0);
    StartScrapbookWindow();
    EXPECT_FALSE(CommandRowEnabled(40383));
    const fs::path pdf = dir.path() / "scraps.pdf";
    // An accepting answer with an output file is queued, so that a print run which did start would
    // leave a PDF. Its absence then shows that the command was refused, not that a dialog was
    // cancelled.
    ui::CommonDialogAnswer a;
    a.ok = true;
    a.print.outputFile = platform::Utf8ToUtf16(pdf.string());
    ui::QueueCommonDialogAnswer(a);
    ui::SendMessage(window, ui::WM_COMMAND, 40383, 0);
    Pump();
    // The answer was not used up, and would otherwise be waiting for the next dialog.
    ui::ClearCommonDialogAnswers();
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(S().app->printingFlag, 0);
}

TEST_F(ScrapbookWindowTest, AnEmptyOrDamagedScrapbook) {
    fs::create_directories(dir.path() / "Scrapbook");
    // A file of zero bytes counts as a scrapbook without scraps: no message, and the window stays
    // open.
    dir.WriteFile("Scrapbook/RektaViewer.srp", "");
    StartScrapbookWindow();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(ui::IsWindow(window));
    // The second half starts another window in the same test, so the first window, its state and
    // its messages have to go before that.
    ui::DestroyWindow(window);
    Pump();
    DiscardMainWindowState();
    platform::ClearRecordedMessageBoxes();
    // The length is given because the bytes contain zeros: built from the literal alone, the
    // string would end after the first byte.
    dir.WriteFile("Scrapbook/RektaViewer.srp", std::string("\x01\x00\x00\x00\x10", 5));
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(kIni));
    ASSERT_NE(Start({"", "-0-888"}), 0u);
    ui::UpdateWindow(window);
    Pump();
    // A damaged file is reported with the code of what was cut and closes the window.
    ASSERT_FALSE(platform::RecordedMessageBoxes().empty());
    EXPECT_NE(platform::RecordedMessageBoxes().front().text.find(u"スクラップブックロードエラー"),
              std::u16string::npos);
    EXPECT_NE(platform::RecordedMessageBoxes().front().text.find(u"3305"), std::u16string::npos);
    EXPECT_FALSE(ui::IsWindow(window));
}

TEST_F(ScrapbookWindowTest, CopyExportAndClearFromADocumentWindow) {
    OpenDocument("一の段、雪の駅。\r\n二の段、汽車を待つ。\r\n");
    MainWindowState& s = S();
    // This reply answers every box in the test, including the question asked before clearing at
    // the end.
    platform::SetMessageBoxReply(platform::kIdOk);
    // Missing: nothing to export.
    ui::SendMessage(window, ui::WM_COMMAND, 40254, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"スクラップブックがありません。"});
    platform::ClearRecordedMessageBoxes();

    // With selection mode off, 40124 writes the current page to the scrapbook, creating the file
    // that was missing a moment ago.
    s.app->selectMode = 0;
    ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_TRUE(fs::exists(Scrapbook()));
    EXPECT_GT(fs::file_size(Scrapbook()), 4812u);

    // Locked by another holder: the export says so.
    {
        platform::NamedMutex* own = s.documentFile->conversionMutex.get();
        ASSERT_NE(own, nullptr);
        std::atomic<int> step{0};
        // The lock is held by a thread with its own handle on the named mutex. step goes from 0 to
        // 1 once the lock is taken, and to 2 when it may be released, so the export surely runs
        // while it is held.
        std::thread holder([&] {
            auto m = platform::NamedMutex::Open(text::kConversionMutexName);
            m->Wait();
            step = 1;
            while (step != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m->Release();
        });
        while (step != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ui::SendMessage(window, ui::WM_COMMAND, 40254, 0);
        step = 2;
        // Joined before step leaves scope, as the thread uses it by reference, and so that the
        // lock is free for the export that follows.
        holder.join();
        EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"スクラップブックは現在ロックされています。"});
        platform::ClearRecordedMessageBoxes();
    }

    const fs::path out = dir.path() / "out.txt";
    ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16(out.string())});
    ui::SendMessage(window, ui::WM_COMMAND, 40254, 0);
    // The copied page held the document's two lines, and each counts as one record.
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"2 件出力しました。"});
    platform::ClearRecordedMessageBoxes();
    ASSERT_TRUE(fs::exists(out));
    EXPECT_GT(fs::file_size(out), 10u);

    // Marked records: none, then one written into the scrapbook after 追加.
    ui::SendMessage(window, ui::WM_COMMAND, 40012, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"選択レコードがありません"});
    platform::ClearRecordedMessageBoxes();
    // A default SelectionRange on a line is enough to mark it as a record, hence the count of 1
    // below.
    s.pageView->firstPage->firstArea->firstLine->selectionRanges =
        std::make_unique<compose::SelectionRange>();
    const uintmax_t before = fs::file_size(Scrapbook());
    // The driver has to be set before the command, because SendMessage does not return until the
    // dialog it opens has been answered.
    ui::SetModalDriver(
        [](ui::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, resources::kScrapbookAppend)); });
    ui::SendMessage(window, ui::WM_COMMAND, 40012, 0);
    ui::SetModalDriver(nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"1 件出力しました。"});
    EXPECT_GT(fs::file_size(Scrapbook()), before);
    platform::ClearRecordedMessageBoxes();
    // キャンセル writes nothing.
    const uintmax_t size = fs::file_size(Scrapbook());
    // The line is still marked, so the command gets as far as the dialog instead of stopping at
    // the message about no records.
    ui::SetModalDriver([](ui::WindowHandle d) { ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL)); });
    ui::SendMessage(window, ui::WM_COMMAND, 40012, 0);
    ui::SetModalDriver(nullptr);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(fs::file_size(Scrapbook()), size);

    // Clearing also deletes a picture lying beside the scrapbook, while the scrapbook file itself
    // stays, cut to zero bytes.
    dir.WriteFile("Scrapbook/pic.jpeg", "x");
    ui::SendMessage(window, ui::WM_COMMAND, 40253, 0);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, u"スクラップブックをクリアします。\nよろしいですか?");
    EXPECT_EQ(fs::file_size(Scrapbook()), 0u);
    EXPECT_FALSE(fs::exists(dir.path() / "Scrapbook" / "pic.jpeg"));
}

TEST_F(ScrapbookWindowTest, AnEmptyPageIsNoScrapAndLeavesTheClipboard) {
    // New leaves and a new spread leave blank pages for the parity.
    OpenDocument(
        "一の段。\r\n［＃改丁］\r\n二の段。\r\n［＃改丁］\r\n三の段。\r\n［＃改見開き］\r\n四の段。\r\n");
    MainWindowState& s = S();
    pageview::PageFrame* blank = nullptr;
    // Stops at the first page without text, one of those the page breaks in the document left
    // blank.
    for (pageview::PageFrame* p = s.pageView->firstPage; p && !blank; p = p->next)
        if (PageText(*p).empty()) blank = p;
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(platform::OpenClipboard(0));
    platform::EmptyClipboard();
    // A known text is put on the clipboard, and the clipboard closed again before the command, so
    // that any change the command made would show.
    platform::SetClipboardText(u"(untouched)");
    platform::CloseClipboard();
    s.pageView->currentPage = blank;
    s.app->selectMode = 0;
    ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"空のページはスクラップブックに保存できません"});
    EXPECT_FALSE(fs::exists(Scrapbook()));
    ASSERT_TRUE(platform::OpenClipboard(0));
    // Going through c_str() cuts the text at its first zero, so a terminator included in the
    // returned text does not spoil the comparison.
    EXPECT_EQ(std::u16string(platform::GetClipboardText().value_or(u"").c_str()), u"(untouched)");
    platform::CloseClipboard();
}

} // namespace
