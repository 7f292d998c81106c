// The viewer started on a large text: the page it opens on is on the screen while the rest of the text is
// still laid out, and it is what the window shows once the layout has ended.
#include <gtest/gtest.h>

#include <cairo.h>
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../support/file_bytes.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/window.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "text/progress_holder.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using test_support::ReadAll;
using testviewer::PumpFor;
using testviewer::Screenshot;

struct Picture {
    explicit Picture(const fs::path& png) : s(cairo_image_surface_create_from_png(png.c_str())) {}
    ~Picture() { cairo_surface_destroy(s); }
    Picture(const Picture&) = delete;
    bool Ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    uint32_t At(int x, int y) const {
        return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                  y * cairo_image_surface_get_stride(s) + x * 4) &
               0xFFFFFFu;
    }
    int Width() const { return cairo_image_surface_get_width(s); }
    int Height() const { return cairo_image_surface_get_height(s); }
    cairo_surface_t* s;
};

bool Dark(uint32_t p) {
    return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10 < 110;
}

// What the timer saw while the layout was running.
struct During {
    fs::path shot;
    bool taken = false;
    int32_t pages = 0;
    ui::Rect dialog{};
};

// The client area but the progress window (with room for its frame), the navigation bar and the scroll
// bars: the same pixels in both pictures, and text on them.
void ComparePages(ui::WindowHandle w, const During& during, const fs::path& after, const ui::Rect& bar) {
    ui::Point origin{0, 0};
    ui::ClientToScreen(w, &origin);
    ui::Rect client{};
    ui::GetClientRect(w, &client);
    const Picture a(during.shot), b(after);
    ASSERT_TRUE(a.Ok() && b.Ok());
    const int right = std::min(a.Width(), origin.x + client.right - 30);
    const int bottom = std::min(a.Height(), origin.y + client.bottom - 30);
    auto covered = [](const ui::Rect& r, int x, int y) {
        return r.right > r.left && x >= r.left - 40 && x < r.right + 40 && y >= r.top - 40 &&
               y < r.bottom + 40;
    };
    int compared = 0, differing = 0, dark = 0;
    for (int y = std::max(0, origin.y); y < bottom; ++y)
        for (int x = std::max(0, origin.x); x < right; ++x) {
            if (covered(during.dialog, x, y) || covered(bar, x, y)) continue;
            ++compared;
            differing += a.At(x, y) != b.At(x, y) ? 1 : 0;
            dark += Dark(a.At(x, y)) ? 1 : 0;
        }
    EXPECT_GT(compared, 100000);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(dark, 1000) << "the page's text was on the screen";
}

// One start of the viewer on a large text: what the screen shows while the layout runs and after it.
void CheckOpeningPages(const std::string& fontSection, const std::string& name) {
    testviewer::ProgramFolder dir;
    // No rulers: their ticks are ink too.
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n" + fontSection +
                                        "[Setting]\r\nWindowMax=0\r\nRulerTop=0\r\nRulerLeft=0\r\n"));
    // About 3 MB: a short story of our own (Shift_JIS), many times over.
    const std::string story = ReadAll(fs::path(REKTA_FIXTURES) / "viewer" / "snowy_station.txt");
    std::string text;
    while (text.size() < 3'000'000)
        text += story;
    dir.WriteFile("large.txt", text);
    dir.UseCommandLine({(dir.path() / "large.txt").string()});

    // The layout runs the display's loop between its pages: a timer there takes a screenshot once a few
    // pages are laid out, the window still busy.
    During during;
    during.shot = fs::path(REKTA_TEST_BIN) / ("viewer_opening_during_layout_" + name + ".png");
    const guint timer = g_timeout_add(
        10,
        +[](gpointer data) -> gboolean {
            auto& d = *static_cast<During*>(data);
            const viewer::MainWindowState* s = viewer::CurrentMainWindow();
            if (!s || !s->app || !s->app->busyFlag || !s->pageView || s->pageView->pageCount < 6 ||
                s->progress->captions.empty() || s->progress->captions.back() != u"ページ作成中")
                return G_SOURCE_CONTINUE;
            d.pages = s->pageView->pageCount;
            ui::GetWindowRect(s->progress->dialogWindow, &d.dialog);
            d.taken = Screenshot(d.shot);
            return G_SOURCE_REMOVE;
        },
        &during);
    viewer::ModelessSlots slots{};
    const ui::WindowHandle w = viewer::StartViewerWindow(slots);
    if (!during.taken) g_source_remove(timer);
    ASSERT_NE(w, 0u);
    viewer::MainWindowState& s = *viewer::CurrentMainWindow();
    PumpFor(w, std::chrono::milliseconds(1500));
    const fs::path after = fs::path(REKTA_TEST_BIN) / ("viewer_opening_after_layout_" + name + ".png");
    EXPECT_TRUE(during.taken) << "no screenshot while the layout ran";
    if (during.taken && Screenshot(after)) {
        EXPECT_LT(during.pages, s.pageView->pageCount / 2) << "taken early in the layout";
        ui::Rect bar{};
        if (s.navigationBar && ui::IsWindowVisible(s.navigationBar)) ui::GetWindowRect(s.navigationBar, &bar);
        ComparePages(w, during, after, bar);
    }

    ui::SendMessage(w, ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(ui::IsWindow(w));
    viewer::DiscardMainWindowState();
    viewer::ClearCurrentAccelerators();
}

TEST(OpeningPagesGuiTest, ThePageOpenedOnShowsWhileTheRestIsLaidOut) {
    if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
    struct Case {
        const char* name;
        const char* font;
    } const cases[] = {{"gdi", "DWriteFlag=0\r\n"}, {"d2d", "DWriteFlag=1\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckOpeningPages(c.font, c.name);
    }
}

} // namespace
