// The screen's Direct2D path through the real window (GTK under a virtual display), with no settings file
// (horizontal) and with the first-run settings (vertical): the first page painted by the Direct2D painter
// with its page numbers and running head, three line scrolls and a page turn that leave the picture a full
// repaint draws (no seam, no stale outline), a zoom that enlarges text and numbers, a resized window
// repainted whole, and Ctrl+P refused while DirectWrite is on.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "pageview/page_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

using test_support::ReadAll;

std::vector<uint32_t> WindowPicture(ui::WindowHandle w) {
    cairo_surface_t* s = ui::GetWindowSurface(w);
    cairo_surface_flush(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] &
                          0xFFFFFF);
    return out;
}

// The pixels that differ from a full repaint of the same view, with the first few of them.
std::string DifferencesFromAFullRepaint(ui::WindowHandle w) {
    const std::vector<uint32_t> shown = WindowPicture(w);
    ui::InvalidateRect(w, nullptr, false);
    ui::UpdateWindow(w);
    const std::vector<uint32_t> repainted = WindowPicture(w);
    if (shown.size() != repainted.size()) return "another size";
    const int width = cairo_image_surface_get_width(ui::GetWindowSurface(w));
    size_t n = 0;
    std::string where;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == repainted[i]) continue;
        if (++n <= 8) {
            char text[64];
            std::snprintf(text, sizeof text, " (%zu,%zu) %06x/%06x", i % width, i / width, shown[i],
                          repainted[i]);
            where += text;
        }
    }
    return n ? std::to_string(n) + " pixels:" + where : "";
}

// A message box of GTK shown now, answered with OK after a screenshot.
struct BoxAnswer {
    std::string shot;
    bool seen = false;
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<BoxAnswer*>(data);
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next)
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / self->shot);
                gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_OK);
                self->seen = true;
            }
        g_list_free(all);
        return self->seen ? FALSE : TRUE;
    }
};

class Direct2DGuiTest : public testviewer::ViewerWindowUnderWm {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        ViewerWindowUnderWm::SetUp();
        std::string text = "\xEF\xBB\xBF雪の停車場\r\n水木 遥\r\n\r\n第一章［＃「第一章」は大見出し］\r\n";
        for (int i = 0; i < 40; ++i)
            text += "　雪は夜どおし｜降《ふ》りつづけ、小さな停車場の屋根を白く埋めていった。駅員の老人は、"
                    "ストーブに薪をくべながら、最後の列車を待っていた。\r\n";
        dir.WriteFile("story.txt", text);
    }
    void Open(const std::string& ini) {
        if (!ini.empty()) dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(ini));
        setenv("REKTA_PAINT_TRACE", "1", 1);
        ::testing::internal::CaptureStderr();
        const ui::WindowHandle w = Start({(dir.path() / "story.txt").string()});
        testviewer::PumpFor(w, 1500ms);
        trace = ::testing::internal::GetCapturedStderr();
        unsetenv("REKTA_PAINT_TRACE");
        ASSERT_NE(w, 0u);
    }
    bool Shot(const std::string& name) { return testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / name); }
    std::string trace;
};

struct Setting {
    const char* name;
    bool firstRun; // the settings run.sh writes (vertical), else no file (horizontal)
};

class Direct2DGuiSettings : public Direct2DGuiTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(Direct2DGuiSettings, PaintsScrollsZoomsResizesAndRefusesToPrint) {
    const Setting& c = GetParam();
    std::string ini;
    if (c.firstRun) {
        ini = ReadAll(fs::path(REKTA_FIXTURES) / ".." / ".." / "samples" / "first_run.ini");
        ASSERT_FALSE(ini.empty());
        // The first-run settings with DirectWrite chosen in them.
        const size_t gdi = ini.find("DWriteFlag=0");
        ASSERT_NE(gdi, std::string::npos);
        ini.replace(gdi, 12, "DWriteFlag=1");
        ini += "\r\n[Setting]\r\nWindowMax=0\r\n";
    }
    Open(ini);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    pageview::PageView& pv = *s.pageView;
    EXPECT_NE(trace.find("paint path=d2d hr=0x00000000"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("paint path=gdi"), std::string::npos) << trace;
    ASSERT_TRUE(pv.pageNumberLayout && pv.runningHeadLayout);
    EXPECT_EQ(pv.pageNumberFont, nullptr);
    ASSERT_GE(pv.pageCount, 3);
    const std::string tag = c.name;
    EXPECT_TRUE(Shot("viewer_d2d_" + tag + "_first.png"));

    // Three Down and one Page Down: each step shifts the previous picture and draws the band.
    setenv("REKTA_PAINT_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        Key("Down");
    Key("Next");
    const std::string steps = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(steps.find("shift=-63"), std::string::npos) << "a line scroll drew a band: " << steps;
    EXPECT_GT(s.view.position.y + s.view.position.x, 0);
    EXPECT_TRUE(Shot("viewer_d2d_" + tag + "_scrolled.png"));
    ::testing::internal::CaptureStderr();
    const std::string scrolled = DifferencesFromAFullRepaint(window);
    const std::string trace2 = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(scrolled, "") << "after three Down and a Page Down" << trace2;

    // Ctrl and the + key zoom: the text and the page numbers grow.
    const float numberSize = pv.pageNumberLayout->emSize[0];
    Key("ctrl+equal");
    EXPECT_EQ(s.scale->zoomLevel, 1);
    ASSERT_TRUE(pv.pageNumberLayout);
    EXPECT_FLOAT_EQ(pv.pageNumberLayout->emSize[0], numberSize * 1.25f);
    EXPECT_TRUE(Shot("viewer_d2d_" + tag + "_zoomed.png"));
    EXPECT_EQ(DifferencesFromAFullRepaint(window), "") << "after the zoom";

    // A smaller window is laid out and painted whole.
    // A smaller window, its corner dragged in.
    platform::Rect before{};
    ui::GetClientRect(window, &before);
    DragCornerBy(-300, -240);
    platform::Rect client{};
    ui::GetClientRect(window, &client);
    EXPECT_LT(client.right - client.left, before.right - before.left) << "the drag made the window smaller";
    EXPECT_EQ(static_cast<int>(pv.renderTarget->GetPixelSize().width), client.right - client.left);
    EXPECT_TRUE(Shot("viewer_d2d_" + tag + "_resized.png"));
    EXPECT_EQ(DifferencesFromAFullRepaint(window), "") << "after the resize";

    // Ctrl+P: printing draws with GDI only, so it is refused.
    platform::ClearRecordedMessageBoxes();
    BoxAnswer answer{"viewer_d2d_" + tag + "_print_refused.png"};
    const guint source = g_timeout_add(300, &BoxAnswer::Tick, &answer);
    Key("ctrl+p");
    testviewer::PumpFor(window, 1500ms);
    if (!answer.seen) g_source_remove(source);
    bool refused = false;
    for (const auto& b : platform::RecordedMessageBoxes())
        refused = refused || b.text == u"DirectWriteモードでは印刷できません。";
    EXPECT_TRUE(refused);
    EXPECT_EQ(s.app->printingFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, Direct2DGuiSettings,
                         ::testing::Values(Setting{"no_ini", false}, Setting{"first_run", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
