// The viewer showing a document, headless: opening and its failures, the page geometry for the window's
// size, zoom, the scroll bars and the scrolling messages, and the view commands.
#include <gtest/gtest.h>

#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/viewer_main.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class DocumentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearRecordedMessageBoxes();
        ResetCommandKeyTable();
    }
    void TearDown() override {
        if (window && ui::IsWindow(window)) ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        ClearCurrentAccelerators();
        ResetCommandKeyTable();
    }
    // Settings: a custom page far taller than the window, so the view scrolls within one page.
    void WriteIni(const std::string& extra = "") {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\n"
                                            "PageSizeY=200.0\r\n" +
                                            extra));
    }
    ui::WindowHandle Start(const std::vector<std::string>& args) {
        dir.UseCommandLine(args);
        window = StartViewerWindow(slots);
        return window;
    }
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }
    int Pump() {
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (m.message == ui::WM_QUIT) return static_cast<int>(m.wParam);
            ui::DispatchMessage(&m);
        }
        return -100;
    }
    MainWindowState& State() { return *CurrentMainWindow(); }
    intptr_t Send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return ui::SendMessage(window, msg, wParam, lParam);
    }
    testviewer::ProgramFolder dir;
    ModelessSlots slots{};
    ui::WindowHandle window = 0;
};

// Read failures of the first open: each is reported once and the window closes with nothing to show.
TEST_F(DocumentViewTest, FailedFirstOpenReportsAndCloses) {
    struct Case {
        const char* name;
        const char* bytes; // null: no file
        const char16_t* report;
    };
    const Case cases[] = {
        {"missing.txt", nullptr, u"ファイル オープンエラー Place=3002 LastCode=2"},
        {"empty.txt", "", u"入力ファイルゼロ件"},
        // Books and web pages have no importer here: they yield no text.
        {"book.epub", "PK\x03\x04", u"入力ファイルゼロ件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearRecordedMessageBoxes();
        WriteIni();
        if (c.bytes) dir.WriteFile(c.name, c.bytes);
        Start({File(c.name)});
        auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.report);
        EXPECT_EQ(boxes[0].title, u"RektaViewer");
        EXPECT_FALSE(window && ui::IsWindow(window));
        EXPECT_EQ(Pump(), 0);
        DiscardMainWindowState();
        window = 0;
    }
}

TEST_F(DocumentViewTest, OpensATextAndShowsItsFirstPage) {
    WriteIni();
    dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
    ASSERT_NE(Start({File("story.txt")}), 0u);
    ASSERT_TRUE(ui::IsWindow(window));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    MainWindowState& s = State();
    EXPECT_EQ(s.pageView->laidOut, 1);
    EXPECT_EQ(s.pageView->pagesPlaced, 1);
    EXPECT_GE(s.pageView->pageCount, 1);
    EXPECT_EQ(s.app->busyFlag, 0);
    EXPECT_EQ(ui::GetWindowText(window), settings::MainWindowTitle(*s.app, text::GetDisplayFileName(*s.documentFile)));
    EXPECT_NE(ui::GetWindowText(window).find(u" - RektaViewer"), std::u16string::npos);
    ASSERT_NE(s.fontSets, nullptr);
    EXPECT_NE(s.fontSets->current, nullptr);
    // Painting sets the vertical bar for a page taller than the window.
    ui::UpdateWindow(window);
    EXPECT_GT(s.view.vertical.max, static_cast<int32_t>(s.view.vertical.page));
}

} // namespace
