// The window's long operations, headless: reading and laying out a large text drive the one progress
// dialog, and a close request during the layout stops it and closes the window without storing the
// half-laid-out reading position.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pageview/line_composer.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"
#include "support/viewer_fixture.h"
#include "text/progress_holder.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

class ProgressCloseTest : public testviewer::ViewerWindowTest {
protected:
    void SetUp() override {
        ViewerWindowTest::SetUp();
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    }
    std::u16string File(const std::string& name) const {
        return platform::Utf8ToUtf16((dir.path() / name).string());
    }
    // A UTF-8 text of more than 600,000 bytes in many short paragraphs.
    void WriteLargeText(const std::string& name) {
        std::string text = "\xEF\xBB\xBF";
        for (int i = 0; text.size() < 600000; ++i)
            text += "第" + std::to_string(i) + "段。雪の停車場に汽車が着き、人々は黙って降りていった。\r\n";
        dir.WriteFile(name, text);
    }
    // What the holder saw at each percentage.
    struct Seen {
        std::u16string caption;
        int percent;
        int barPosition; // -1: no visible dialog
        std::u16string dialogCaption;
    };
    // Calls then(seen) after each new percentage.
    void Record(text::ProgressHolder& holder, std::vector<Seen>& seen, std::function<void()> then = {}) {
        holder.afterChange = [&seen, then, count = size_t{0}](const text::ProgressHolder& p) mutable {
            if (p.percents.size() == count) return;
            count = p.percents.size();
            seen.push_back({p.captions.empty() ? u"" : p.captions.back(), p.percents.back(),
                            p.shownPositions.back(),
                            ui::GetDlgItemText(p.dialogWindow, resources::kProgressCaption)});
            if (then) then();
        };
    }
};

TEST_F(ProgressCloseTest, TheHolderDrivesTheWindowsDialog) {
    ASSERT_NE(Start(), 0u);
    text::ProgressHolder& p = *CurrentMainWindow()->progress;
    const ui::WindowHandle d = p.dialogWindow;
    ASSERT_TRUE(ui::IsWindow(d));
    EXPECT_FALSE(ui::IsWindowVisible(d));
    text::SendProgressCaption(&p, u"読み込み中");
    text::ShowProgress(&p, true);
    EXPECT_TRUE(ui::IsWindowVisible(d));
    EXPECT_EQ(ui::GetDlgItemText(d, resources::kProgressCaption), u"読み込み中");
    for (int percent : {10, 55, 100}) {
        text::SendProgressPercent(&p, percent);
        EXPECT_EQ(ui::SendDlgItemMessage(d, resources::kProgressBar, ui::PBM_GETPOS, 0, 0), percent);
        EXPECT_EQ(p.shownPositions.back(), percent);
    }
    text::SendProgressCaption(&p, u"ページ作成中"); // a new caption starts the bar again
    EXPECT_EQ(ui::SendDlgItemMessage(d, resources::kProgressBar, ui::PBM_GETPOS, 0, 0), 0);
    text::ShowProgress(&p, false);
    EXPECT_FALSE(ui::IsWindowVisible(d));
    text::SendProgressPercent(&p, 20); // sent to a hidden dialog: recorded, not seen
    EXPECT_EQ(p.shownPositions.back(), -1);
    EXPECT_EQ(p.percents, (std::vector<int>{10, 55, 100, 20}));
}

TEST_F(ProgressCloseTest, ACloseDuringTheLayoutStopsItAndKeepsTheStoredPosition) {
    WriteLargeText("large.txt");
    ASSERT_NE(Start(), 0u);
    MainWindowState& s = *CurrentMainWindow();
    // A reading position stored by an earlier session.
    const std::u16string path = File("large.txt");
    ASSERT_TRUE(testviewer::StoreReadingPosition(s, path, 4242));

    std::vector<Seen> seen;
    int layoutPercents = 0;
    Record(*s.progress, seen, [&] {
        // The reader asks to close the window early in the layout.
        if (seen.back().caption == u"ページ作成中" && ++layoutPercents == 1)
            ui::SendMessage(window, ui::WM_CLOSE, 0, kCloseByUser);
    });
    OpenDocumentHere(s, path, path);
    EXPECT_FALSE(ui::IsWindow(window));
    EXPECT_EQ(Pump(), 0);

    // Reading showed its caption and moved the bar of the visible dialog.
    std::vector<int> reading;
    for (const Seen& v : seen)
        if (v.caption == u"読み込み中") {
            EXPECT_EQ(v.dialogCaption, u"読み込み中");
            EXPECT_EQ(v.barPosition, v.percent);
            reading.push_back(v.percent);
        }
    ASSERT_GE(reading.size(), 2u);
    EXPECT_EQ(reading.back(), 100);
    // The layout showed its own caption, and stopped at the close: one percentage, not a hundred.
    EXPECT_EQ(layoutPercents, 1);
    EXPECT_EQ(seen.back().dialogCaption, u"ページ作成中");
    EXPECT_GE(seen.back().barPosition, 0);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    DiscardMainWindowState();
    window = 0;

    // The stored position is the earlier one.
    EXPECT_EQ(testviewer::StoredReadingPosition(path), 4242);
}

// The size the window has while it is made is not the size it is shown at: a window maximised at its
// start lays its document out once, at the maximised size.
TEST_F(ProgressCloseTest, AMaximisedStartLaysTheDocumentOutOnce) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=1\r\n"));
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 300; ++i)
        text += "第" + std::to_string(i) + "段。雪の停車場に汽車が着いた。\r\n";
    dir.WriteFile("doc.txt", text);
    const uint64_t before = pageview::ComposedLineCount();
    ASSERT_NE(Start({(dir.path() / "doc.txt").string()}), 0u);
    const uint64_t atStart = pageview::ComposedLineCount() - before;
    MainWindowState& s = *CurrentMainWindow();
    EXPECT_TRUE(ui::IsZoomed(window));
    // One layout composes each line once: as many as a layout asked for now.
    s.app->relayoutFlag = 1;
    ui::SendMessage(window, kRelayoutMessage, 0, 0);
    s.app->relayoutFlag = 0;
    const uint64_t oneLayout = pageview::ComposedLineCount() - before - atStart;
    EXPECT_GE(oneLayout, 300u);
    EXPECT_EQ(atStart, oneLayout);
    ui::Rect client{};
    ui::GetClientRect(window, &client);
    EXPECT_EQ(s.layoutClient.right, client.right);
    EXPECT_EQ(s.layoutClient.bottom, client.bottom);
    EXPECT_GT(s.pageView->pageCount, 1);
}

TEST_F(ProgressCloseTest, ASizeDuringTheLayoutGivesOneMoreLayoutAfterIt) {
    WriteLargeText("large.txt");
    ASSERT_NE(Start({(dir.path() / "large.txt").string()}), 0u);
    Pump();
    MainWindowState& s = *CurrentMainWindow();
    ASSERT_GT(s.pageView->pageCount, 1);
    const int before = s.paginations;
    std::vector<Seen> seen;
    int resizes = 0, deepest = 0;
    Record(*s.progress, seen, [&] {
        deepest = std::max(deepest, s.paginating);
        // The window gets a new size while the layout for the last one runs, twice.
        if (seen.back().caption == u"ページ作成中" && s.paginating > 0 && resizes < 2) {
            ++resizes;
            ui::SetWindowPos(window, 0, 0, 0, 700 - 50 * resizes, 520, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        }
    });
    ui::SetWindowPos(window, 0, 0, 0, 900, 700, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(s.paginations, before + 1) << "the sizes did not lay out inside the running layout";
    EXPECT_EQ(deepest, 1);
    Pump();
    EXPECT_EQ(s.paginations, before + 2) << "one layout after it, for the size then current";
    EXPECT_EQ(deepest, 1);
    ui::Rect client{};
    ui::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(s.layoutClient.right, client.right);
    EXPECT_EQ(s.layoutClient.bottom, client.bottom);
    Pump();
    EXPECT_EQ(s.paginations, before + 2);
}

} // namespace
