// Selections pinned: drags over the laid-out pages of a text rich in notation, in both writing directions
// and through both geometry passes, each kept as the ranges every line took, their rectangles as a find
// shows them, the selected text and the drag-scroll code, so that a slip that moves an edge of a
// selection by a character changes its row.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/page_hit_test.h"
#include "platform/base/strings.h"
#include "support/layout_texts.h"
#include "support/selected_lines.h"

namespace pageview {
namespace {

using platform::Point;
using rekta::testing::TextDigest;

// A point at a fraction of a page's box, in view pixels (the tests scroll nowhere).
Point At(const PageFrame& p, double fx, double fy) {
    return Point{p.left + static_cast<int32_t>((p.right - p.left) * fx),
                 p.top + static_cast<int32_t>((p.bottom - p.top) * fy)};
}

const PageFrame* NthPage(const PageView& view, int n) {
    const PageFrame* p = view.firstPage;
    for (int i = 0; p && i < n; ++i)
        p = p->next;
    return p;
}

struct Drag {
    const char* name;
    int fromPage;
    double fx1, fy1;
    int toPage;
    double fx2, fy2;
};

// The drags: across a page both ways, a short one inside a line's band, from margin to margin, from one
// page into the next and back, and onto the very top edge of a page.
constexpr Drag kDrags[] = {
    {"down the page", 1, 0.9, 0.1, 1, 0.1, 0.9},
    {"up the page", 1, 0.1, 0.9, 1, 0.9, 0.1},
    {"short", 1, 0.5, 0.45, 1, 0.52, 0.55},
    {"margin to margin", 2, 0.01, 0.01, 2, 0.99, 0.99},
    {"into the next page", 0, 0.5, 0.5, 1, 0.5, 0.5},
    {"back a page", 2, 0.3, 0.6, 1, 0.7, 0.3},
    {"a point", 1, 0.4, 0.4, 1, 0.4, 0.4},
    {"onto the next page's top edge", 1, 0.5, 0.5, 2, 0.5, 0.0},
};

// Every line that took a range: page, line, ranges; each range's rectangle and hints; then the selected
// text and the scroll code.
std::string DumpDrag(DetachedLayout& layout, const Drag& d, const SelectionContext& c) {
    PageView& view = layout.view;
    const PageFrame* from = NthPage(view, d.fromPage);
    const PageFrame* to = NthPage(view, d.toPage);
    if (!from || !to) return "no page\n";
    view.dragAnchor = At(*from, d.fx1, d.fy1);
    const int16_t code = UpdateSelection(view, At(*to, d.fx2, d.fy2), Point{0, 0}, c);
    std::ostringstream o;
    o << "code " << code << " from [" << view.dragAnchor.x << "," << view.dragAnchor.y << "] on ["
      << from->left << "," << from->top << "," << from->right << "," << from->bottom << "]\n";
    o << testing::SelectedLines(view, 0);
    // Each range's rectangle and hints, as a find shows its hit.
    int page = 0;
    for (PageFrame* p = view.firstPage; p; p = p->next, ++page)
        for (TextArea* a = p->firstArea.get(); a; a = a->next.get())
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get())
                for (const compose::SelectionRange* r = l->selectionRanges.get(); r; r = r->next.get()) {
                    platform::Rect rect{};
                    int16_t hintX = -1, hintY = -1;
                    ComputeAreaHighlightRects(view, *a, *p, Point{0, 0}, r, l, rect, hintX, hintY, c);
                    o << "rect " << page << " " << r->start << " [" << rect.left << "," << rect.top << ","
                      << rect.right << "," << rect.bottom << "] hints " << hintX << "," << hintY << "\n";
                }
    std::u16string text;
    int32_t index = 0;
    const int32_t count = GetSelectionText(view, &text, index, layout.ws);
    o << "text " << count << " " << platform::Utf16ToUtf8(text) << "\n";
    return o.str();
}

struct Setting {
    const char* name;
    bool vertical, dwrite;
    int32_t spacing;
};

std::string Row(const char* setting, const char* drag, const std::string& dump) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull",
                  static_cast<unsigned long long>(TextDigest::Of(dump)));
    std::string text = dump.substr(dump.find("text "));
    text = text.substr(0, text.find(' ', 5));
    std::ostringstream o;
    o << "        {\"" << setting << "\", \"" << drag << "\", " << digest << "}, // " << text;
    return o.str();
}

// Values were taken from the passes as they stand, the short drags' texts checked by eye against the
// pages; a change meant to move a selection updates them: run the binary with REKTA_PRINT_PINNED=1 and
// paste the rows it prints.
TEST(PinnedSelections, DragsOverRichPagesInBothDirectionsAndPasses) {
    struct Expected {
        const char* setting;
        const char* drag;
        uint64_t digest;
    };
    const std::vector<Expected> pinned = {
        // clang-format off
        {"vertical gdi", "down the page", 0x3c6734b48ab551dfull}, // text 1732
        {"vertical gdi", "up the page", 0xd681d2e5c47bc44aull}, // text 1732
        {"vertical gdi", "short", 0x5ec95e5dcbbf1c90ull}, // text 59
        {"vertical gdi", "margin to margin", 0xcb7c799fa248b8e8ull}, // text 696
        {"vertical gdi", "into the next page", 0x252d1d89ba1b4d72ull}, // text 1876
        {"vertical gdi", "back a page", 0x76f984bf57963178ull}, // text 2083
        {"vertical gdi", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"vertical gdi", "onto the next page's top edge", 0x26d07137a9d0694full}, // text 1599
        {"vertical dwrite", "down the page", 0x8df16656b9a564c0ull}, // text 1732
        {"vertical dwrite", "up the page", 0xfa5889f3e1632379ull}, // text 1732
        {"vertical dwrite", "short", 0x4a5b0bb19ffaaeb0ull}, // text 8
        {"vertical dwrite", "margin to margin", 0xaab360e2109088d5ull}, // text 829
        {"vertical dwrite", "into the next page", 0x594fb97d7f13ec36ull}, // text 1810
        {"vertical dwrite", "back a page", 0x52df6a3dae0317ebull}, // text 2150
        {"vertical dwrite", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"vertical dwrite", "onto the next page's top edge", 0x651bf326eb27b19full}, // text 1731
        {"horizontal gdi", "down the page", 0x5336e9e8670dfbfbull}, // text 1603
        {"horizontal gdi", "up the page", 0xdd6c9d84617d3cfcull}, // text 1603
        {"horizontal gdi", "short", 0xfdbfed3bbb0e6002ull}, // text 201
        {"horizontal gdi", "margin to margin", 0xe91d740a6c6716e4ull}, // text 683
        {"horizontal gdi", "into the next page", 0xbaf7ab3163f07101ull}, // text 1877
        {"horizontal gdi", "back a page", 0x2eab5d4c1f14f7edull}, // text 2014
        {"horizontal gdi", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"horizontal gdi", "onto the next page's top edge", 0x728846bc47af8c02ull}, // text 940
        {"horizontal dwrite", "down the page", 0x821ed869976a22ceull}, // text 1369
        {"horizontal dwrite", "up the page", 0xdef2bebbdea423dfull}, // text 1369
        {"horizontal dwrite", "short", 0x8d1c7abf6bef11c2ull}, // text 176
        {"horizontal dwrite", "margin to margin", 0x4985a81bfb18cb0full}, // text 1225
        {"horizontal dwrite", "into the next page", 0x41eeeaef41ae58eeull}, // text 1610
        {"horizontal dwrite", "back a page", 0xdca46dc190a600cbull}, // text 2118
        {"horizontal dwrite", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"horizontal dwrite", "onto the next page's top edge", 0xf3ce14a2b478fb76ull}, // text 787
        // clang-format on
    };
    const Setting settings[] = {
        {"vertical gdi", true, false, 0},
        {"vertical dwrite", true, true, 0},
        {"horizontal gdi", false, false, 0},
        {"horizontal dwrite", false, true, 2},
    };
    for (const Setting& s : settings) {
        DetachedLayout layout;
        layout.SetText(testing::LongParagraphs());
        layout.SetVertical(s.vertical);
        layout.ws.DWriteFlag = s.dwrite ? 1 : 0;
        layout.ws.Spacing = s.spacing;
        layout.Build();
        layout.Paginate();
        ASSERT_GT(layout.PageCount(), 3) << s.name;
        // A window tall enough to show the pages the drags cross, so that no drag scrolls.
        layout.view.viewRect = {0, 0, 1400, 6000};
        platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
        SelectionContext c;
        c.settings = &layout.ws;
        c.documentPath = layout.paginator.documentPath;
        if (!s.dwrite) c.devices.dc = dc.get();
        c.devices.pixelsPerDip = layout.view.pixelsPerDip;
        for (const Drag& d : kDrags) {
            SCOPED_TRACE(std::string(s.name) + ", " + d.name);
            const std::string dump = DumpDrag(layout, d, c);
            if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(s.name, d.name, dump).c_str());
            const Expected* e = nullptr;
            for (const Expected& x : pinned)
                if (std::string(x.setting) == s.name && std::string(x.drag) == d.name) e = &x;
            if (!e || TextDigest::Of(dump) != e->digest)
                ADD_FAILURE() << "the drag now selects\n"
                              << dump << "its row:\n"
                              << Row(s.name, d.name, dump);
        }
    }
}

} // namespace
} // namespace pageview
