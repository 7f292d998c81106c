// The viewer's side of the importers, headless: a book and a local HTML file opened from the command line
// fill the window's text; a book whose last document cannot be read tells the user and closes the
// window as an unreadable file does; the navigation switch follows the kind of what is opened.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "compose/navigation_records.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "support/book_maker.h"
#include "text/text_store.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// Each test writes a document into a fresh folder, opens it with Start and reads the result with
// Text. The viewer's window state, key table and recorded message boxes belong to the process, so
// SetUp and TearDown clear them around every test.
class ViewerReaders : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be an array of its
        // own and not a pointer to a literal.
        char tmpl[] = "/tmp/rekta-import-viewer-XXXXXX";
        dir_ = mkdtemp(tmpl);
        platform::ClearRecordedMessageBoxes();
        viewer::ResetCommandKeyTable();
    }
    void TearDown() override {
        // The window may never have been opened, or the viewer may have closed it already, as
        // after a failed book; only a living one is destroyed.
        if (window_ && ui::IsWindow(window_)) ui::DestroyWindow(window_);
        // Messages left over from the destruction are handled before the state they may refer to
        // is discarded.
        Pump();
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void Pump() {
        ui::Message m;
        // PeekMessage returns at once when the queue is empty, so this handles what is waiting and
        // does not block. A quit message ends it early.
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (m.message == ui::WM_QUIT) return;
            ui::DispatchMessage(&m);
        }
    }
    void Start(const std::string& document) {
        // The first argument takes the place of the program's own path, as in argv; the document
        // follows it.
        platform::SetCommandLineArgs({(dir_ / "RektaViewer").string(), document});
        window_ = viewer::StartViewerWindow(slots_);
        // Opening may go on in posted messages, so they are handled before a test looks at the
        // window.
        Pump();
    }
    std::string Text() const {
        const viewer::MainWindowState* s = viewer::CurrentMainWindow();
        std::u16string all;
        // Without a current window the walk has no first block, and the result is an empty string
        // rather than a crash.
        for (const text::TextBlock* b = s ? s->textStore->firstBlock : nullptr; b; b = b->next)
            for (int i = 0; i < b->lineCount; ++i)
                all += text::LineText(*b, i);
        return platform::Utf16ToUtf8(all);
    }
    fs::path dir_;
    viewer::ModelessSlots slots_{};
    ui::WindowHandle window_ = 0;
};

TEST_F(ViewerReaders, BookAndLocalPageFillTheWindow) {
    const std::string book = (dir_ / "b.epub").string();
    // The names form a chain: the container points to OEBPS/content.opf, and its href "c.xhtml" is
    // relative to that folder, so the document is stored as OEBPS/c.xhtml.
    ASSERT_TRUE(testimport::MakeZip(
        book, {{"mimetype", "application/epub+zip"},
               {"META-INF/container.xml", testimport::Container()},
               {"OEBPS/content.opf", testimport::Package("3.0", {"本の題"}, "a", {{"c", "c.xhtml", ""}})},
               {"OEBPS/c.xhtml", testimport::Xhtml("本の中身")}}));
    Start(book);
    ASSERT_TRUE(ui::IsWindow(window_));
    EXPECT_NE(Text().find("本の中身"), std::string::npos);
    EXPECT_TRUE(compose::NavigationMode);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    // The first window and its state have to go before the second start, or Text could still read
    // the book's store.
    ui::DestroyWindow(window_);
    Pump();
    viewer::DiscardMainWindowState();

    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the viewer opens it.
    std::ofstream(dir_ / "page.html")
        << "<html><head><title>頁</title></head><body><p>頁の中身</p></body></html>";
    Start((dir_ / "page.html").string());
    ASSERT_TRUE(ui::IsWindow(window_));
    EXPECT_NE(Text().find("頁の中身"), std::string::npos);
    // The book above left the switch on, so a page that merely failed to touch it would be caught
    // here.
    EXPECT_FALSE(compose::NavigationMode);
}

TEST_F(ViewerReaders, AFailedBookTellsTheUserAndCloses) {
    const std::string book = (dir_ / "broken.epub").string();
    // The container and the package are in order and only the document they lead to has no entry,
    // so the failure comes at the last step of opening.
    ASSERT_TRUE(testimport::MakeZip(
        book, {{"mimetype", "application/epub+zip"},
               {"META-INF/container.xml", testimport::Container()},
               {"OEBPS/content.opf", testimport::Package("3.0", {"t"}, "a", {{"c", "missing.xhtml", ""}})}}));
    Start(book);
    const auto boxes = platform::RecordedMessageBoxes();
    // An assertion, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(platform::Utf16ToUtf8(boxes[0].text), "ファイル オープンエラー Place=12011 LastCode=2");
    // The handle is still stored in window_ but no longer names a window, the case TearDown checks
    // for.
    EXPECT_FALSE(ui::IsWindow(window_));
}

} // namespace
