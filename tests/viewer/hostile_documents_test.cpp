// Documents as a hostile sender makes them: a text whose picture note names a FIFO opens and shows its
// pages at once; a damaged ZIP archive is refused with a message and none of it is opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pageview/page_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace {

namespace ui = platform::ui;

class HostileDocumentTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    }
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }
};

TEST_F(HostileDocumentTest, APictureNoteNamingAFifoDoesNotHoldTheLayout) {
    ASSERT_EQ(mkfifo(File("fifo.png").c_str(), 0600), 0);
    dir.WriteFile("story.txt", "\xEF\xBB\xBF灯台\r\n［＃灯台の図（fifo.png）入る］\r\n本文が続く。\r\n");
    alarm(120); // a layout that waits on the FIFO ends the test here
    ASSERT_NE(Start({File("story.txt")}), 0u);
    alarm(0);
    ASSERT_TRUE(ui::IsWindow(window));
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    EXPECT_EQ(s.pageView->laidOut, 1);
    EXPECT_GE(s.pageView->pageCount, 1);
    ui::SendMessage(window, ui::WM_CLOSE, 0, viewer::kCloseByUser);
    Pump();
}

TEST_F(HostileDocumentTest, ADamagedArchiveIsRefusedWithAMessage) {
    dir.WriteFile("story.txt", std::string(20000, 'a'));
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && zip -q book.zip story.txt").c_str()), 0);
    std::string zip = dir.ReadFile("book.zip");
    // The stored CRC of the one entry, in its local and central headers, no longer matches its data.
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
        const size_t at = zip.find(signature, 0, 4);
        ASSERT_NE(at, std::string::npos);
        zip[at + (signature[2] == 3 ? 14 : 16)] ^= 0x5A;
    }
    dir.WriteFile("book.zip", zip);
    Start({File("book.zip")});
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"ZIPファイルが壊れています Place=2190 LastCode=-105");
    EXPECT_FALSE(window && ui::IsWindow(window));
    Pump();
    viewer::DiscardMainWindowState();
    window = 0;
}

TEST_F(HostileDocumentTest, WindowGeometryFromTheIniIsKeptToTheScreens) {
    // Values at the ends of the integers would overflow the window's rectangle.
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowPositionX=2147483647\r\n"
                                        "WindowPositionY=-2147483648\r\nWindowSizeX=2147483647\r\n"
                                        "WindowSizeY=-5\r\n"));
    dir.WriteFile("story.txt", "\xEF\xBB\xBF本文\r\n");
    ASSERT_NE(Start({File("story.txt")}), 0u);
    ui::Rect r{};
    ASSERT_TRUE(ui::GetWindowRect(window, &r));
    const int32_t cx = ui::GetSystemMetrics(ui::SM_CXSCREEN), cy = ui::GetSystemMetrics(ui::SM_CYSCREEN);
    EXPECT_LE(r.left, 2 * std::max(cx, 640));
    EXPECT_GE(r.top, -2 * std::max(cy, 480));
    EXPECT_GE(r.right, r.left);
    EXPECT_LE(r.right - r.left, 2 * std::max(cx, 640));
    EXPECT_GE(r.bottom, r.top);
    ui::SendMessage(window, ui::WM_CLOSE, 0, viewer::kCloseByUser);
    Pump();
}

// A window on a screen left of or above the main one keeps its place: the range reaches as far to each
// side.
TEST_F(HostileDocumentTest, AWindowLeftOfAndAboveTheScreenKeepsItsPlace) {
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowPositionX=-300\r\n"
                                        "WindowPositionY=-200\r\nWindowSizeX=640\r\nWindowSizeY=480\r\n"));
    dir.WriteFile("story.txt", "\xEF\xBB\xBF本文\r\n");
    ASSERT_NE(Start({File("story.txt")}), 0u);
    ui::Rect r{};
    ASSERT_TRUE(ui::GetWindowRect(window, &r));
    EXPECT_EQ(r.left, -300);
    EXPECT_EQ(r.top, -200);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    ui::SendMessage(window, ui::WM_CLOSE, 0, viewer::kCloseByUser);
    Pump();
}

} // namespace
