// Hand-overs into a running window, headless: the mailbox's document opens here, a line handed over is
// shown, and an open dialog refuses the hand-over and leaves the mailbox as it was.
#include <gtest/gtest.h>

#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"
#include "settings/instance_map.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class HandOverTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
        dir.WriteFile("first.txt", "\xEF\xBB\xBF" "最初の話\r\n\r\n本文。\r\n");
        std::string second = "\xEF\xBB\xBF" "二番目の話\r\n\r\n";
        for (int i = 3; i <= 400; ++i)
            second += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。\r\n";
        dir.WriteFile("second.txt", second);
    }
    std::u16string File(const std::string& name) const {
        return platform::Utf8ToUtf16((dir.path() / name).string());
    }
    // What another program leaves in the mailbox.
    void WriteMailbox(const std::u16string& path) {
        settings::AppSettings& app = *CurrentMainWindow()->app;
        settings::RegistryAccess access(app, true, 1, 2);
        ASSERT_TRUE(access.Ok());
        settings::SetText(access.Map().mailboxPath, path);
        settings::SetText(access.Map().mailboxStyleName, u"");
    }
    std::u16string MailboxPath() {
        settings::AppSettings& app = *CurrentMainWindow()->app;
        settings::RegistryAccess access(app, true, 1, 2);
        return access.Ok() ? std::u16string(settings::Text(access.Map().mailboxPath)) : u"?";
    }
};

TEST_F(HandOverTest, TheMailboxDocumentOpensHereUnlessADialogIsOpen) {
    ASSERT_NE(Start({(dir.path() / "first.txt").string()}), 0u);
    MainWindowState& s = *CurrentMainWindow();
    const std::u16string firstTitle = ui::GetWindowText(window);
    ASSERT_EQ(firstTitle.rfind(u"最初の話", 0), 0u) << platform::Utf16ToUtf8(firstTitle);

    // A dialog of the window is open: the hand-over is refused, the mailbox stays.
    WriteMailbox(File("second.txt"));
    ui::WindowHandle dialog = ui::CreateWindowEx(0, u"STATIC", u"", ui::WS_POPUP, 0, 0, 10, 10, window, 0, nullptr);
    settings::SetCurrentDialogWindow(dialog);
    ui::SendMessage(window, kOpenHandedOverMessage, 0, 0);
    settings::SetCurrentDialogWindow(0);
    ui::DestroyWindow(dialog);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"作品の切替前にダイアログを閉じてください");
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    EXPECT_EQ(ui::GetWindowText(window), firstTitle);
    EXPECT_EQ(MailboxPath(), File("second.txt"));

    // Without the dialog the same mailbox opens its document in this window.
    ui::SendMessage(window, kOpenHandedOverMessage, 0, 0);
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    ASSERT_TRUE(ui::IsWindow(window));
    EXPECT_EQ(ui::GetWindowText(window).rfind(u"二番目の話", 0), 0u)
        << platform::Utf16ToUtf8(ui::GetWindowText(window));
    EXPECT_EQ(settings::Text(s.app->documentPath), File("second.txt"));
    EXPECT_FALSE(s.handOverRunning);
    EXPECT_EQ(s.app->busyFlag, 0);
    ASSERT_GT(s.pageView->pageCount, 3);

    // A line handed over: the view shows the page that holds it.
    ui::SendMessage(window, kGoToLineMessage, 0, 300);
    TakeTopPosition(s);
    const int64_t line = pageview::LineNumberToTextPosition(*s.pageView, 300);
    EXPECT_GT(s.view.topPage, 1);
    EXPECT_LE(s.view.topPosition, line);
    ui::SendMessage(window, kGoToLineMessage, 0, 1);
    TakeTopPosition(s);
    EXPECT_EQ(s.view.topPage, 1);
}

} // namespace
