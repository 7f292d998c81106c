// Links of the link pattern in the viewer on a display: a text of ours whose last page holds an address
// broken over two columns; End shows it with both pieces in the Hyperlink colour, a zoom step and a
// resize (each a new layout) keep it a link, and with hyperlinks disabled it is drawn in the text colour.
// Both painters are driven. Screenshots go to REKTA_TEST_BIN/pattern_links_*.png.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/display_line.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "settings/scale_context.h"
#include "support/gui_helpers.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using testviewer::PumpFor;

constexpr const char* kAddress = "https://www.example.org/library/cards/person0001/card00001-very-long-path-"
                                 "for-the-column-break/index-of-the-works-with-many-words.html";

struct Link {
    std::vector<const compose::MarkRange*> pieces;
    std::vector<const compose::DisplayLine*> lines;
};

// The pattern link on the last page.
Link LastPageLink(const pageview::PageView& view) {
    Link link;
    const pageview::PageFrame* last = view.firstPage;
    while (last && last->next)
        last = last->next;
    if (!last) return link;
    pageview::ForEachPageLine(*last, [&](const compose::DisplayLine& l) {
        for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get())
            if (r->kind == compose::kMarkPatternLink) {
                link.pieces.push_back(r);
                link.lines.push_back(&l);
            }
        return true;
    });
    return link;
}

// The text of the document's pattern links (each link's first piece holds it).
std::vector<std::u16string> LinkTexts(const pageview::PageView& view) {
    std::vector<std::u16string> texts;
    for (const pageview::PageFrame* p = view.firstPage; p; p = p->next)
        pageview::ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            for (const compose::MarkRange* r = l.markRanges.get(); r; r = r->next.get())
                if (r->kind == compose::kMarkPatternLink && r->textLength > 0) texts.push_back(r->text);
            return true;
        });
    return texts;
}

// The screen columns (x) of the client area that hold pixels of the Hyperlink colour (pure red,
// antialiased edges included), and the number of such pixels.
struct RedInk {
    int pixels = 0;
    std::vector<int> columns;
    // Runs of adjacent columns with red ink: one per column of text drawn in the link colour.
    int Bands() const {
        int bands = 0, last = -10;
        for (int x : columns) {
            if (x > last + 4) ++bands;
            last = x;
        }
        return bands;
    }
};

RedInk RedPixels(const fs::path& png, ui::WindowHandle w) {
    RedInk ink;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        ink.pixels = -1;
        return ink;
    }
    ui::Point o{0, 0};
    ui::ClientToScreen(w, &o);
    ui::Rect client{};
    ui::GetClientRect(w, &client);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    for (int x = std::max(0, o.x); x < std::min(width, client.right + o.x); ++x) {
        int n = 0;
        for (int y = std::max(0, o.y); y < std::min(height, client.bottom + o.y); ++y) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 150 && g < 110 && b < 110) ++n;
        }
        ink.pixels += n;
        if (n > 2) ink.columns.push_back(x);
    }
    cairo_surface_destroy(s);
    return ink;
}

// Where the renderer recorded the link drawn: its first rectangle and the further ones.
int DrawnRects(const compose::MarkRange& r) {
    int n = r.firstRect.right > r.firstRect.left ? 1 : 0;
    for (const compose::MarkRect* m = r.rects.get(); m; m = m->next.get())
        ++n;
    return n;
}

class PatternLinksGuiTest : public testviewer::ViewerWindowUnderWm,
                            public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (std::getenv("REKTA_UI") && std::string(std::getenv("REKTA_UI")) == "headless") GTEST_SKIP();
        ViewerWindowUnderWm::SetUp();
        std::string text = "\xEF\xBB\xBF雪の物語\r\n水木 遥\r\n\r\n";
        for (int i = 0; i < 40; ++i)
            text += "　雪は夜どおし降りつづけ、小さな停車場の屋根を白く埋めていった。\r\n";
        text += std::string("　文庫の案内は") + kAddress + "（目録）にある。\r\n";
        dir.WriteFile("links.txt", text);
    }
    viewer::MainWindowState& Open(bool disabled) {
        dir.WriteFile(
            "RektaViewer.ini",
            testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=900\r\nWindowSizeY=700\r\n"
                                  "DisableHyperlink=" +
                                  std::string(disabled ? "1" : "0") +
                                  "\r\n[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\nDWriteFlag=" +
                                  std::to_string(GetParam()) + "\r\n[NormalColor]\r\nHyperlink=255\r\n"));
        EXPECT_NE(Start({(dir.path() / "links.txt").string()}), 0u);
        PumpFor(window, std::chrono::milliseconds(2500));
        return *viewer::CurrentMainWindow();
    }
    // End, then a screenshot of the last page.
    RedInk ShowLastPage(const std::string& name) {
        Key("End", std::chrono::milliseconds(1500));
        const fs::path png = fs::path(REKTA_TEST_BIN) / (name + "_" + std::to_string(GetParam()) + ".png");
        EXPECT_TRUE(testviewer::Screenshot(png)) << "no screenshot tool";
        return RedPixels(png, window);
    }
    // The address is one link on the last page, drawn over two columns (two display lines, or two rows
    // of one) in the Hyperlink colour.
    static void ExpectOneLinkOverTwoColumns(const Link& link, const RedInk& red) {
        ASSERT_FALSE(link.pieces.empty());
        EXPECT_EQ(link.pieces[0]->text, platform::Utf8ToUtf16(kAddress));
        int rects = 0;
        for (size_t i = 0; i < link.pieces.size(); ++i) {
            rects += DrawnRects(*link.pieces[i]);
            if (i == 0) continue;
            EXPECT_EQ(link.pieces[i]->start, 0);
            EXPECT_TRUE(link.pieces[i]->text.empty());
        }
        if (link.pieces.size() > 1) { EXPECT_EQ(link.pieces[0]->length, -1); }
        EXPECT_GE(rects, 2);
        EXPECT_EQ(red.Bands(), 2);
        EXPECT_GT(red.pixels, 400);
    }
};

TEST_P(PatternLinksGuiTest, AnAddressOverTwoColumnsIsOneLinkInTheHyperlinkColour) {
    viewer::MainWindowState& s = Open(false);
    ASSERT_GE(s.pageView->pageCount, 2);
    RedInk red = ShowLastPage("pattern_links_end");
    ExpectOneLinkOverTwoColumns(LastPageLink(*s.pageView), red);

    // A zoom step lays the document out again.
    Key("ctrl+equal", std::chrono::milliseconds(2500));
    EXPECT_EQ(s.scale->zoomLevel, 1);
    red = ShowLastPage("pattern_links_zoomed");
    // The address may now begin on the page before: the last page then holds its continuation.
    EXPECT_FALSE(LastPageLink(*s.pageView).pieces.empty());
    EXPECT_EQ(LinkTexts(*s.pageView), std::vector<std::u16string>{platform::Utf8ToUtf16(kAddress)});
    EXPECT_GT(red.pixels, 400);

    // So does a resize.
    platform::Rect before{};
    ui::GetClientRect(window, &before);
    DragCornerBy(-140, -60);
    PumpFor(window, std::chrono::milliseconds(1500));
    platform::Rect after{};
    ui::GetClientRect(window, &after);
    EXPECT_LT(after.right, before.right) << "the drag made the window smaller";
    red = ShowLastPage("pattern_links_resized");
    EXPECT_FALSE(LastPageLink(*s.pageView).pieces.empty());
    EXPECT_EQ(LinkTexts(*s.pageView), std::vector<std::u16string>{platform::Utf8ToUtf16(kAddress)});
    EXPECT_GT(red.pixels, 400);
}

TEST_P(PatternLinksGuiTest, WithHyperlinksDisabledTheAddressIsText) {
    viewer::MainWindowState& s = Open(true);
    Key("End", std::chrono::milliseconds(1500));
    EXPECT_TRUE(LastPageLink(*s.pageView).pieces.empty());
    const fs::path png =
        fs::path(REKTA_TEST_BIN) / ("pattern_links_disabled_" + std::to_string(GetParam()) + ".png");
    ASSERT_TRUE(testviewer::Screenshot(png));
    EXPECT_EQ(RedPixels(png, window).pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Painters, PatternLinksGuiTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param ? std::string("Direct2D") : std::string("Gdi");
                         });

} // namespace
