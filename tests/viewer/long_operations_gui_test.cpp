// The viewer on a display with a large text: the progress window shows while the text is read and laid
// out and its bar moves; a click on the frame's close button soon after the layout starts ends the window
// at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "../support/file_bytes.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "text/progress_holder.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

using test_support::ReadAll;
using testviewer::Screenshot;

class LongOperationsGuiTest : public testviewer::ViewerWindowUnderWm {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        ViewerWindowUnderWm::SetUp();
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
        // About 3 MB: a short story of our own, many times over.
        const std::string story =
            ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt").substr(3);
        std::string text = "\xEF\xBB\xBF";
        while (text.size() < 3'000'000)
            text += story;
        dir.WriteFile("large.txt", text);
        path = platform::Utf8ToUtf16((dir.path() / "large.txt").string());
    }
    std::u16string path;
};

TEST_F(LongOperationsGuiTest, TheProgressWindowShowsWhileALargeTextOpens) {
    ASSERT_NE(Start(), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    const ui::WindowHandle dialog = s.progress->dialogWindow;
    struct Seen {
        std::u16string caption;
        int position; // the bar of the visible dialog, -1 when it was hidden
    };
    std::vector<Seen> seen;
    bool readingShot = false, layoutShot = false;
    size_t count = 0;
    s.progress->afterChange = [&](const text::ProgressHolder& p) {
        if (p.percents.size() == count) return;
        count = p.percents.size();
        seen.push_back({ui::GetDlgItemText(dialog, resources::kProgressCaption), p.shownPositions.back()});
        const int percent = p.percents.back();
        if (!readingShot && seen.back().caption == u"読み込み中" && percent >= 50) {
            readingShot = Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_progress_reading.png");
        } else if (!layoutShot && seen.back().caption == u"ページ作成中" && percent >= 30) {
            layoutShot = Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_progress_layout.png");
        }
    };
    viewer::OpenDocumentHere(s, path, path);
    ASSERT_TRUE(ui::IsWindow(window));

    // Both captions in turn, each with a moving bar on the visible dialog.
    for (const char16_t* caption : {u"読み込み中", u"ページ作成中"}) {
        std::set<int> positions;
        for (const Seen& v : seen)
            if (v.caption == caption) {
                EXPECT_GE(v.position, 0) << platform::Utf16ToUtf8(caption);
                positions.insert(v.position);
            }
        EXPECT_GE(positions.size(), 2u) << platform::Utf16ToUtf8(caption);
    }
    // Done: the dialog is hidden and the document is shown.
    EXPECT_FALSE(ui::IsWindowVisible(dialog));
    EXPECT_GT(s.pageView->pageCount, 100);
    EXPECT_EQ(s.app->busyFlag, 0);
    s.progress->afterChange = nullptr;
}

TEST_F(LongOperationsGuiTest, ACloseSoonAfterTheLayoutStartsEndsTheWindowAtOnce) {
    ASSERT_NE(Start(), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    // A reading position stored by an earlier session.
    ASSERT_TRUE(testviewer::StoreReadingPosition(s, path, 4242));
    std::thread closer;
    // The close button of the window manager's frame, at the frame's top right corner.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(ui::gtk::Of(window)->toplevel), &frame);
    const std::string closeButton =
        std::to_string(frame.x + frame.width - 12) + " " + std::to_string(frame.y + 10);
    std::atomic<int> lastPercent{0};
    s.progress->afterChange = [&](const text::ProgressHolder& p) {
        if (!p.captions.empty() && p.captions.back() == u"ページ作成中" && !p.percents.empty())
            lastPercent = p.percents.back();
        if (closer.joinable() || p.captions.empty() || p.captions.back() != u"ページ作成中") return;
        // A click on the frame's close button while the layout runs, soon after it starts: a fast
        // machine lays the text out in well under a second.
        closer = std::thread([closeButton] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            test_support::XdoTool("mousemove " + closeButton + " sleep 0.1 click 1");
        });
    };
    viewer::OpenDocumentHere(s, path, path);
    const Clock::time_point returned = Clock::now();
    ASSERT_TRUE(closer.joinable());
    closer.join();
    // The layout ran until the close was dispatched; then the window went.
    while (ui::IsWindow(window) && Clock::now() - returned < std::chrono::seconds(5))
        Pump();
    EXPECT_FALSE(ui::IsWindow(window));
    // It went because the layout stopped, not because the layout came to its end.
    EXPECT_LT(lastPercent.load(), 90);
    EXPECT_EQ(Pump(), 0) << "the message loop ends";
    viewer::DiscardMainWindowState();
    window = 0;

    // The access history keeps the earlier reading position.
    EXPECT_EQ(testviewer::StoredReadingPosition(path), 4242);
}

// A large text given on the command line, as a person opens it from the desktop, then read again from
// the menu: the progress window goes when its work is done and comes again, each time in the same place
// (a window shown again once came one title bar lower, and over the busy viewer the old frame's picture
// stayed above it: two title bars stacked).
TEST_F(LongOperationsGuiTest, TheProgressWindowComesBackWhereItStood) {
    struct Place {
        int x, y, width, height;
        bool operator==(const Place&) const = default;
    };
    struct Watch {
        std::vector<Place> places; // each place the framed dialog took, in turn
        int mappings = 0;
        bool mapped = false;
        int shots = 0;
    } watch;
    // The dialog's frame looked at every 5 ms while the viewer starts and works.
    const guint timer = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto& watch = *static_cast<Watch*>(data);
            viewer::MainWindowState* s = viewer::CurrentMainWindow();
            ui::gtk::GtkWin* g = s && s->progress ? ui::gtk::Of(s->progress->dialogWindow) : nullptr;
            const bool mapped = g && g->toplevel && gtk_widget_get_mapped(g->toplevel);
            if (mapped && !watch.mapped) ++watch.mappings;
            watch.mapped = mapped;
            if (!mapped) return G_SOURCE_CONTINUE;
            // Mapped for the toolkit is not yet on the screen: the window manager may still be framing it
            // (reparented at the root's corner). Only a viewable window is one a person sees.
            GdkWindow* gw = gtk_widget_get_window(g->toplevel);
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), &attributes) ||
                attributes.map_state != IsViewable)
                return G_SOURCE_CONTINUE;
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gtk_widget_get_window(g->toplevel), &frame);
            gint ox = 0, oy = 0;
            gdk_window_get_origin(gtk_widget_get_window(g->toplevel), &ox, &oy);
            if (oy - frame.y < 8) return G_SOURCE_CONTINUE; // not framed yet
            // Every place it is framed at counts, however briefly: over the busy viewer the picture of each
            // stays. (A frame not placed yet reports the screen's corner.)
            const Place place{frame.x, frame.y, frame.width, frame.height};
            if (frame.x == 0 && frame.y == 0) return G_SOURCE_CONTINUE;
            if (watch.places.empty() || !(watch.places.back() == place)) watch.places.push_back(place);
            if (watch.mappings >= 2 && watch.shots == 0)
                watch.shots += Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_progress_shown_again.png");
            return G_SOURCE_CONTINUE;
        },
        &watch);
    ASSERT_NE(Start({platform::Utf16ToUtf8(path)}), 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    auto laidOut = [&] {
        for (int i = 0; i < 300 && (s.app->busyFlag || s.pageView->pageCount < 100); ++i)
            testviewer::PumpFor(window, std::chrono::milliseconds(100));
        testviewer::PumpFor(window, std::chrono::milliseconds(500));
    };
    laidOut();
    // Read again (開き直す, 自動検出), three times: the window comes again each time.
    std::u16string item = ui::GetMenuString(s.reopenMenu, 43001, ui::MF_BYCOMMAND);
    item = item.substr(0, item.find(u'\t'));
    for (int again = 0; again < 3; ++again) {
        ASSERT_TRUE(testviewer::ChooseFromMenu(
            window, {"ファイル(&F)", "開き直す(&H)", platform::Utf16ToUtf8(item)}));
        testviewer::PumpFor(window, std::chrono::milliseconds(300));
        laidOut();
    }
    g_source_remove(timer);
    EXPECT_GE(watch.mappings, 4) << "the window came at the start and again each time the text was read";
    ASSERT_FALSE(watch.places.empty());

    for (const Place& p : watch.places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.x, watch.places[0].x);
        EXPECT_EQ(p.y, watch.places[0].y);
    }
    EXPECT_EQ(watch.shots, 1);
}

} // namespace
