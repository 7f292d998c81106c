// The viewer on a display showing a short text: vertical columns of ink on its first page, the caption of
// the document, and Page Down bringing the next page.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/desktop_input.h"
#include "../support/file_bytes.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using testviewer::PumpFor;
using testviewer::Screenshot;

// Bands of x where the picture has dark pixels inside the rectangle; for each its width and the height
// its ink spans.
struct Band {
    int left, right, top, bottom;
};
std::vector<Band> InkBands(const fs::path& png, const ui::Rect& r) {
    std::vector<Band> bands;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return bands;
    }
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    auto dark = [&](int x, int y) {
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        const int luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        return luma < 110;
    };
    Band current{-1, -1, 0, 0};
    for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
        int top = -1, bottom = -1, count = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            if (dark(x, y)) {
                if (top < 0) top = y;
                bottom = y;
                ++count;
            }
        if (count >= 2) {
            if (current.left < 0) current = {x, x, top, bottom};
            current.right = x;
            current.top = std::min(current.top, top);
            current.bottom = std::max(current.bottom, bottom);
        } else if (current.left >= 0) {
            bands.push_back(current);
            current.left = -1;
        }
    }
    if (current.left >= 0) bands.push_back(current);
    cairo_surface_destroy(s);
    return bands;
}

using test_support::ReadAll;

TEST(ViewerDocumentGuiTest, ShowsAShortTextInVerticalColumns) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    testviewer::ProgramFolder dir;
    // A vertical face, no rulers (their ticks are ink too), the library's defaults otherwise.
    dir.WriteFile(
        "RektaViewer.ini",
        testviewer::Utf16File("[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\n"
                              "RulerTop=0\r\nRulerLeft=0\r\n"));
    dir.WriteFile("snowy_station.txt", ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt"));
    dir.UseCommandLine({(dir.path() / "snowy_station.txt").string()});
    viewer::ModelessSlots slots{};
    ui::WindowHandle w = viewer::StartViewerWindow(slots);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(ui::IsWindow(w));
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(2500));

    // Defaults Aozora 1, Title 1, TPageNumber 0: the caption is the document's title and the program.
    const std::u16string title(text::GetDisplayFileName(*s.documentFile));
    EXPECT_EQ(title.rfind(u"夜の停車場", 0), 0u) << platform::Utf16ToUtf8(title);
    EXPECT_EQ(ui::GetWindowText(w), title + u" - RektaViewer");

    // The first page of text: ink in several columns, each far taller than wide.
    const fs::path first = fs::path(REKTA_TEST_BIN) / "viewer_document_first_page.png";
    if (!Screenshot(first)) GTEST_SKIP() << "no screenshot tool";
    const pageview::PageFrame* page = s.pageView->currentPage;
    ASSERT_NE(page, nullptr);
    ui::Point origin{0, 0};
    ui::ClientToScreen(w, &origin);
    ui::Rect client{};
    ui::GetClientRect(w, &client);
    const ui::Rect area{origin.x + 6, origin.y + 6, origin.x + client.right - 6,
                        origin.y + client.bottom - 6};
    std::vector<Band> bands = InkBands(first, area);
    int columns = 0;
    for (const Band& b : bands)
        if (b.right - b.left >= 4 && b.bottom - b.top > 3 * (b.right - b.left + 1)) ++columns;
    EXPECT_GE(columns, 3) << bands.size() << " ink bands";

    // Page Down pressed over the window (no window manager here: the keyboard follows the pointer) shows
    // the next page.
    viewer::TakeTopPosition(s);
    const int32_t before = s.view.topPage;
    const int32_t y = s.view.position.y;
    test_support::Xdo("mousemove " + std::to_string(origin.x + client.right / 2) + " " +
                      std::to_string(origin.y + client.bottom / 2) + " sleep 0.3 key Next");
    PumpFor(w, std::chrono::milliseconds(1500));
    viewer::TakeTopPosition(s);
    EXPECT_GT(s.view.position.y, y);
    EXPECT_GT(s.view.topPage, before);
    const fs::path second = fs::path(REKTA_TEST_BIN) / "viewer_document_next_page.png";
    ASSERT_TRUE(Screenshot(second));
    EXPECT_TRUE(ReadAll(first) != ReadAll(second)) << "the screen changed";

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindow(w));
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
}

} // namespace
