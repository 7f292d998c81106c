// The viewer on a display with the first-run settings: page numbers ("1", then "1 / N" with the total
// asked for), the running head of the latest heading, numbers that grow with a zoom, and the background
// picture of the Image folder (a missing or broken picture leaves the plain paper).
#include <gtest/gtest.h>

#include <algorithm>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/file_bytes.h"
#include "compose/heading_table.h"
#include "pageview/page_draw.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

void PumpFor(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
}

bool Screenshot(const fs::path& out) {
    if (!fs::exists("/usr/bin/import")) return false;
    auto p = platform::StartProcess(
        {u"/usr/bin/import", u"-window", u"root", platform::Utf8ToUtf16(out.string())});
    return p && p->Wait(20000) == platform::WaitResult::kSignaled && fs::exists(out);
}

using test_support::ReadAll;

struct Picture {
    cairo_surface_t* s = nullptr;
    explicit Picture(const fs::path& png) : s(cairo_image_surface_create_from_png(png.c_str())) {}
    ~Picture() { cairo_surface_destroy(s); }
    bool Ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
            return 0xFFFFFFFF;
        return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                  y * cairo_image_surface_get_stride(s) + x * 4) &
               0xFFFFFF;
    }
};

class PageFurnitureGuiTest : public testviewer::ViewerWindowUnderWm {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        ViewerWindowUnderWm::SetUp();
        first = ReadAll(fs::path(REKTA_FIXTURES) / ".." / ".." / "samples" / "first_run.ini");
        ASSERT_FALSE(first.empty());
        // The GDI painter and its fonts (the Direct2D path has a test of its own).
        const size_t font = first.find("[Font]");
        ASSERT_NE(font, std::string::npos);
        first.insert(first.find('\n', font) + 1, "DWriteFlag=0\r\n");
        std::string text = "\xEF\xBB\xBF雪の物語\r\n水木 遥\r\n\r\n第一章［＃「第一章」は大見出し］\r\n";
        for (int i = 0; i < 60; ++i)
            text += "　雪は夜どおし降りつづけ、小さな停車場の屋根を白く埋めていった。駅員の老人は、ストーブに"
                    "薪をく"
                    "べながら、最後の列車を待っていた。\r\n";
        dir.WriteFile("story.txt", text);
    }
    void Open(const std::string& extra) {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(first + "\r\n[Setting]\r\nWindowMax=0\r\n" + extra));
        ASSERT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
        PumpFor(std::chrono::milliseconds(1500));
    }
    // The rectangle of a page or area on the screen.
    ui::Rect OnScreen(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const viewer::MainWindowState& s = *viewer::CurrentMainWindow();
        ui::Point o{0, 0};
        ui::ClientToScreen(window, &o);
        return {left - s.view.position.x + o.x, top - s.view.position.y + o.y,
                right - s.view.position.x + o.x, bottom - s.view.position.y + o.y};
    }
    std::string first;
};

TEST_F(PageFurnitureGuiTest, PageNumbersAndRunningHeadsOnTheFirstSpread) {
    Open("");
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    pageview::PageView& pv = *s.pageView;
    ASSERT_GE(pv.pageCount, 3);
    ASSERT_NE(pv.pageNumberFont, nullptr);
    ASSERT_NE(pv.runningHeadFont, nullptr);
    // The running head of the pages after the heading is that heading.
    const pageview::PageFrame* second = pv.firstPage->next;
    ASSERT_NE(second, nullptr);
    ASSERT_GE(second->runningHead, 0);
    EXPECT_EQ(pageview::PageNumberText(pv.coverPages + 1, pv.coverPages, false, pv.pageCount), u"1");
    const fs::path plain = fs::path(REKTA_TEST_BIN) / "viewer_page_numbers.png";
    ASSERT_TRUE(Screenshot(plain));

    // With the total: "1 / N"; only the numbers change, outside the text areas.
    s.app->windowSettings.TotalPageNumber = 1;
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_EQ(pageview::PageNumberText(pv.coverPages + 1, pv.coverPages, true, pv.pageCount),
              u"1 / " + platform::Utf8ToUtf16(std::to_string(pv.pageCount - pv.coverPages)));
    const fs::path total = fs::path(REKTA_TEST_BIN) / "viewer_page_numbers_total.png";
    ASSERT_TRUE(Screenshot(total));
    Picture a(plain), b(total);
    ASSERT_TRUE(a.Ok() && b.Ok());
    ui::Rect client{};
    ui::GetClientRect(window, &client);
    ui::Point o{0, 0};
    ui::ClientToScreen(window, &o);
    int changed = 0, insideText = 0;
    for (int y = o.y; y < o.y + client.bottom; ++y)
        for (int x = o.x; x < o.x + client.right; ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            ++changed;
            for (const pageview::PageFrame* p = pv.firstPage; p; p = p->next)
                for (const pageview::TextArea* t = p->firstArea.get(); t; t = t->next.get()) {
                    const ui::Rect r = OnScreen(t->left, t->top, t->right, t->bottom);
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ++insideText;
                }
        }
    EXPECT_GT(changed, 10) << "the numbers gained their totals";
    EXPECT_EQ(insideText, 0) << "the text stayed as it was";

    // Zoom level 4 (Ctrl and the + key, four times): the numbers grow with the text.
    Key("--delay 250 --repeat 4 ctrl+equal", std::chrono::milliseconds(800));
    EXPECT_EQ(viewer::CurrentMainWindow()->scale->zoomLevel, 4);
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
    PumpFor(std::chrono::milliseconds(800));
    EXPECT_TRUE(Screenshot(fs::path(REKTA_TEST_BIN) / "viewer_page_numbers_zoom4.png"));
}

TEST_F(PageFurnitureGuiTest, TheBackgroundPictureShowsOnThePagesAndABrokenOneLeavesThePaper) {
    // A pale blue picture of our own in the Image folder, a text file named like a picture, none at all.
    fs::create_directories(dir.path() / "Image");
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 32);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 0x80 / 255.0, 0xC0 / 255.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(img, (dir.path() / "Image" / "paper.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(img);
    dir.WriteFile("Image/broken.png", "not a picture");
    struct Case {
        const char* name;
        uint32_t expected;
    } cases[] = {{"paper.png", 0x80C0FF}, {"broken.png", 0xFFFFFF}, {"missing.png", 0xFFFFFF}};
    for (const Case& c : cases) {
        Open(std::string("[OtherSetting]\r\nEnableBackground=1\r\nBackgroundImage=") + c.name + "\r\n");
        viewer::MainWindowState& s = *viewer::CurrentMainWindow();
        ASSERT_TRUE(ui::IsWindow(window)) << c.name;
        const pageview::PageFrame& page = *s.pageView->firstPage;
        const fs::path shot = fs::path(REKTA_TEST_BIN) / (std::string("viewer_background_") + c.name);
        ASSERT_TRUE(Screenshot(shot));
        Picture p(shot);
        ASSERT_TRUE(p.Ok());
        const ui::Rect r = OnScreen(page.left, page.top, page.right, page.bottom);
        // The middle of the first page (the title page) is blank paper.
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        EXPECT_EQ(p.At(x, y), c.expected) << c.name;
        EXPECT_EQ(p.At(x - 40, y + 60), c.expected) << c.name;
        // The page's corners are where the client origin says: paper just inside, the desk just outside.
        // The horizontal bar stands over the client area's foot, which the page may reach under it.
        ui::Rect client{};
        ui::GetClientRect(window, &client);
        ui::Point o{0, 0};
        ui::ClientToScreen(window, &o);
        const int visibleBottom = std::min<int>(r.bottom, client.bottom + o.y);
        EXPECT_EQ(p.At(r.left + 4, r.top + 4), c.expected) << c.name;
        EXPECT_EQ(p.At(r.right - 5, visibleBottom - 5), c.expected) << c.name;
        EXPECT_NE(p.At(r.left + 4, r.top - 3), c.expected) << c.name;
        EXPECT_NE(p.At(r.left + 4, r.bottom + 3), c.expected) << c.name;
        ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
        Pump();
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        window = 0;
    }
}

} // namespace
