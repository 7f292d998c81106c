// Selections pinned: drags over the laid-out pages of a text rich in notation, in both writing directions
// and through both geometry passes, each kept as the ranges every line took, the selected text and the
// drag-scroll code, so that a slip that moves an edge of a selection by a character changes its row.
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

// Every line that took a range: page, line, ranges; then the selected text and the scroll code.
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
    int page = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next, ++page) {
        int line = 0;
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            if (l.selectionRanges) {
                o << page << "." << line;
                for (const compose::SelectionRange* r = l.selectionRanges.get(); r; r = r->next.get())
                    o << " " << r->start << "+" << r->length << (r->head ? "" : "h");
                o << "\n";
            }
            ++line;
            return true;
        });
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
        {"vertical gdi", "down the page", 0x38a9b38e7cbf5c9aull}, // text 1732
        {"vertical gdi", "up the page", 0xce4eaabaad0d2c47ull}, // text 1732
        {"vertical gdi", "short", 0x8c27504417afa4cbull}, // text 59
        {"vertical gdi", "margin to margin", 0x358d939e64073ef2ull}, // text 696
        {"vertical gdi", "into the next page", 0x3d0896f28733612dull}, // text 1876
        {"vertical gdi", "back a page", 0xd5903975100a1adfull}, // text 2083
        {"vertical gdi", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"vertical gdi", "onto the next page's top edge", 0x3952df90e40052a1ull}, // text 1599
        {"vertical dwrite", "down the page", 0xbb88c12e9ef0696full}, // text 1732
        {"vertical dwrite", "up the page", 0x303596d57ea4762eull}, // text 1732
        {"vertical dwrite", "short", 0x366507cd2fd27630ull}, // text 8
        {"vertical dwrite", "margin to margin", 0xec6cf83c77ffa12dull}, // text 829
        {"vertical dwrite", "into the next page", 0xb9204fcaf5264dc1ull}, // text 1810
        {"vertical dwrite", "back a page", 0x3365173c88b44a50ull}, // text 2150
        {"vertical dwrite", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"vertical dwrite", "onto the next page's top edge", 0x9717c8b758adb4e3ull}, // text 1731
        {"horizontal gdi", "down the page", 0x9db75e59b9fd0d73ull}, // text 1603
        {"horizontal gdi", "up the page", 0x1364f10dfe3ffc9aull}, // text 1603
        {"horizontal gdi", "short", 0x4dbbfcb8191e4072ull}, // text 201
        {"horizontal gdi", "margin to margin", 0xda1d39dbfa6f1e91ull}, // text 683
        {"horizontal gdi", "into the next page", 0xf6995d115c678989ull}, // text 1877
        {"horizontal gdi", "back a page", 0xa06a64c7fc01af2cull}, // text 2014
        {"horizontal gdi", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"horizontal gdi", "onto the next page's top edge", 0x1339c7bad025397eull}, // text 940
        {"horizontal dwrite", "down the page", 0xf1cd71c8d9ffdb5eull}, // text 1369
        {"horizontal dwrite", "up the page", 0x406b1c6d8ebf027full}, // text 1369
        {"horizontal dwrite", "short", 0xbdc4fad43903f3baull}, // text 176
        {"horizontal dwrite", "margin to margin", 0x17d0b308252de131ull}, // text 1225
        {"horizontal dwrite", "into the next page", 0x9f76ec744390ae60ull}, // text 1610
        {"horizontal dwrite", "back a page", 0x691adf27791e5c92ull}, // text 2118
        {"horizontal dwrite", "a point", 0x7a5345437cb3d651ull}, // text 0
        {"horizontal dwrite", "onto the next page's top edge", 0xe07b5651484f1c3aull}, // text 787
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
