#include "pageview/page_hit_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compose/selection_range.h"
#include "pageview/page_format.h"
#include "render/support/recording_surface.h"
#include "settings/scale_context.h"
#include "text/text_store.h"

namespace pageview {
namespace {

using compose::DisplayLine;
using platform::Point;
using platform::Rect;
using Ranges = std::vector<std::pair<int, int>>;

// Pages of lines over one source line "あいうえお" + CR LF each, measured by the recording surface (16
// pixels a character); a line at position 0 has its band at the area's top, one at 0.5 inch 48 pixels
// lower.
struct Doc {
    settings::ScaleContext scale;
    text::TextStore store;
    std::unique_ptr<fonts::FontSet> set;
    render::testing::RecordingSurface surface;
    PageFormat format;
    settings::WindowSettings ws{};
    PageView view;

    explicit Doc(bool vertical = false)
        : set(render::testing::MakeFakeFontSet(vertical)), surface(set->gdiFonts[fonts::Base]) {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        text::InitTextStore(store);
        bool starts = true;
        for (int i = 0; i < 4; ++i)
            text::AddStoreLine(store, starts, u"あいうえお\r\n");
        format.writingDirection = vertical ? 1 : 0;
        format.PageUnit = 1;
        format.Aozora = 1;
        view.scale = &scale;
        view.viewRect = {0, 0, 1300, 3000};
    }
    ~Doc() {
        FreePageChain(view);
        text::FreeTextBlocks(store);
    }

    // A page with one area of two lines, or with the given areas.
    PageFrame& AddPage(Rect page, std::vector<Rect> areas) {
        PageFrame* p = AppendPageFrame(view);
        p->left = page.left;
        p->top = page.top;
        p->right = page.right;
        p->bottom = page.bottom;
        p->format = &format;
        for (size_t i = 0; i < areas.size(); ++i) {
            if (i > 0) AddTextArea(*p);
            TextArea& a = *p->currentArea;
            a.left = areas[i].left;
            a.top = areas[i].top;
            a.right = areas[i].right;
            a.bottom = areas[i].bottom;
            AddLine(a, 0, 0);
            AddLine(a, 1, 0.5);
        }
        view.pageIndex.push_back({p->bottom, p});
        return *p;
    }
    void AddLine(TextArea& a, int sourceLine, double position) {
        auto line = std::make_unique<DisplayLine>();
        line->textBlock = store.firstBlock;
        line->lineIndex = static_cast<int16_t>(sourceLine);
        line->position = position;
        std::unique_ptr<compose::TextRun>* tail = &line->firstRun;
        for (auto [count, flags] : {std::pair<int, uint16_t>{5, 0}, {2, 0x8}}) {
            *tail = std::make_unique<compose::TextRun>();
            (*tail)->count = static_cast<int16_t>(count);
            (*tail)->flags = flags;
            (*tail)->fontSet = set.get();
            tail = &(*tail)->next;
        }
        InsertAreaLine(a, std::move(line));
    }
    SelectionContext Context() {
        SelectionContext c;
        c.settings = &ws;
        c.devices.gdiSurface = &surface;
        return c;
    }
};

Ranges RangesOf(const DisplayLine& line) {
    Ranges out;
    for (const compose::SelectionRange* r = line.selectionRanges.get(); r; r = r->next.get())
        out.emplace_back(r->start, r->length);
    return out;
}

std::vector<Ranges> AreaRanges(const TextArea& a) {
    std::vector<Ranges> out;
    for (const DisplayLine* l = a.firstLine.get(); l; l = l->next.get())
        out.push_back(RangesOf(*l));
    return out;
}

Rect PageAt(int n) {
    return Rect{0, n * 500, 600, n * 500 + 400};
}
Rect AreaAt(int n) {
    return Rect{20, n * 500 + 20, 580, n * 500 + 380};
}

const Ranges kWhole{{0, 7}};

TEST(UpdateSelection, ADragOverThreePagesAndBack) {
    Doc d;
    std::vector<PageFrame*> pages;
    for (int n = 0; n < 5; ++n)
        pages.push_back(&d.AddPage(PageAt(n), {AreaAt(n)}));
    const SelectionContext c = d.Context();
    // From い on page 3 to う on page 5.
    d.view.dragAnchor = {20 + 20, 2 * 500 + 28};
    UpdateSelection(d.view, {20 + 40, 4 * 500 + 28}, {0, 0}, c);
    EXPECT_EQ(AreaRanges(*pages[2]->firstArea), (std::vector<Ranges>{{{1, 6}}, kWhole})) << "page 3 from the anchor";
    EXPECT_EQ(AreaRanges(*pages[3]->firstArea), (std::vector<Ranges>{kWhole, kWhole})) << "page 4 whole";
    EXPECT_EQ(AreaRanges(*pages[4]->firstArea), (std::vector<Ranges>{{{0, 3}}, {}})) << "page 5 to the pointer";
    EXPECT_EQ(d.view.firstSelectedPage, pages[2]);
    EXPECT_EQ(d.view.lastSelectedPage, pages[4]);
    std::u16string text;
    int32_t index = 0;
    EXPECT_EQ(GetSelectionText(d.view, &text, index, d.ws), 6 + 7 + 7 + 7 + 3);
    EXPECT_EQ(text, u"いうえお\r\nあいうえお\r\nあいうえお\r\nあいうえお\r\nあいう");
    // Back above the anchor: page 3 from its line's start to the anchor, pages 4 and 5 cleared.
    UpdateSelection(d.view, {20 + 5, 2 * 500 + 10}, {0, 0}, c);
    EXPECT_EQ(AreaRanges(*pages[2]->firstArea), (std::vector<Ranges>{{{0, 1}}, {}}));
    EXPECT_EQ(AreaRanges(*pages[3]->firstArea), (std::vector<Ranges>{{}, {}}));
    EXPECT_EQ(AreaRanges(*pages[4]->firstArea), (std::vector<Ranges>{{}, {}}));
    EXPECT_EQ(d.view.firstSelectedPage, pages[2]);
    EXPECT_EQ(d.view.lastSelectedPage, pages[2]);
}

TEST(UpdateSelection, TwoColumnsSideBySide) {
    struct Case {
        const char* name;
        Point anchor, pointer;
        std::vector<Ranges> left, right;
    };
    const Case cases[] = {
        {"left middle to right middle", {40, 28}, {660, 28}, {{{1, 6}}, kWhole}, {{{0, 3}}, {}}},
        {"within the right column", {640, 28}, {680, 28}, {{}, {}}, {{{1, 3}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.format.Pattern = 1;
        PageFrame& page = d.AddPage({0, 0, 1200, 400}, {{20, 20, 580, 380}, {620, 20, 1180, 380}});
        d.view.dragAnchor = c.anchor;
        UpdateSelection(d.view, c.pointer, {0, 0}, d.Context());
        EXPECT_EQ(AreaRanges(*page.firstArea), c.left);
        EXPECT_EQ(AreaRanges(*page.lastArea), c.right);
    }
}

TEST(UpdateSelection, TwoPagesSideBySide) {
    struct Case {
        const char* name;
        bool vertical;
        Point anchor, pointer;
        std::vector<Ranges> first, second;
    };
    // A spread: horizontal writing puts the first page on the left, vertical writing on the right. A drag
    // that stays on the second page leaves the first alone, though the anchor is level with it.
    const Case cases[] = {
        {"within the right page", false, {740, 28}, {780, 28}, {{}, {}}, {{{1, 3}}, {}}},
        {"left page to right page", false, {40, 28}, {780, 28}, {{{1, 6}}, kWhole}, {{{0, 4}}, {}}},
        {"right page back to the left", false, {780, 28}, {40, 28}, {{{1, 6}}, kWhole}, {{{0, 4}}, {}}},
        {"within the left page", true, {570, 40}, {570, 80}, {{}, {}}, {{{1, 3}}, {}}},
        {"right page to left page", true, {1270, 40}, {570, 80}, {{{1, 6}}, kWhole}, {{{0, 4}}, {}}},
        {"left page back to the right", true, {570, 80}, {1270, 40}, {{{1, 6}}, kWhole}, {{{0, 4}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(c.vertical);
        const Rect left{0, 0, 600, 400}, right{700, 0, 1300, 400};
        const Rect leftArea{20, 20, 580, 380}, rightArea{720, 20, 1280, 380};
        PageFrame& first = c.vertical ? d.AddPage(right, {rightArea}) : d.AddPage(left, {leftArea});
        PageFrame& second = c.vertical ? d.AddPage(left, {leftArea}) : d.AddPage(right, {rightArea});
        d.view.dragAnchor = c.anchor;
        UpdateSelection(d.view, c.pointer, {0, 0}, d.Context());
        EXPECT_EQ(AreaRanges(*first.firstArea), c.first);
        EXPECT_EQ(AreaRanges(*second.firstArea), c.second);
        EXPECT_EQ(d.view.firstSelectedPage, c.first[0].empty() && c.first[1].empty() ? &second : &first);
        EXPECT_EQ(d.view.lastSelectedPage, &second);
    }
}

// The ends of a drag along the first line (a character is 16 pixels from 20; the line break's cell is 9
// pixels from 100, the LF of no width after the CR).
TEST(UpdateSelection, TheEndsOfADragOnALine) {
    struct Case {
        const char* name;
        bool vertical;
        int32_t spacing;
        int32_t from, to; // along the line
        Ranges line;
        std::u16string text;
    };
    const Case cases[] = {
        {"ends before the middle of the line break", false, 0, 40, 103, {{1, 4}}, u"いうえお"},
        {"ends past the middle of the line break", false, 0, 40, 106, {{1, 6}}, u"いうえお\r\n"},
        {"ends before the middle of the line break", true, 0, 40, 103, {{1, 4}}, u"いうえお"},
        {"ends past the middle of the line break", true, 0, 40, 106, {{1, 6}}, u"いうえお\r\n"},
        // Letter spacing of -24 runs the characters backwards (advance -8), so the first character's
        // middle lies behind the line's start: a drag from between the two still takes the line from its
        // first character.
        {"starts before a line run backwards", false, -24, 18, 300, {{0, 5}}, u"あいうえお"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.vertical ? ", vertical" : ""));
        Doc d(c.vertical);
        d.set->Spacing = c.spacing;
        PageFrame& page = d.AddPage(PageAt(0), {AreaAt(0)});
        // Across the line: inside the band of the first line (x 561..580 in vertical writing).
        auto at = [&](int32_t along) { return c.vertical ? Point{570, along} : Point{along, 28}; };
        d.view.dragAnchor = at(c.from);
        UpdateSelection(d.view, at(c.to), {0, 0}, d.Context());
        EXPECT_EQ(AreaRanges(*page.firstArea), (std::vector<Ranges>{c.line, {}}));
        std::u16string text;
        int32_t index = 0;
        GetSelectionText(d.view, &text, index, d.ws);
        EXPECT_EQ(text, c.text);
    }
}

TEST(UpdateSelection, AWindowSizedPageAsksToTurn) {
    struct Case {
        const char* name;
        int32_t scrollY;
        Point pointer;
        int16_t code;
        int32_t viewBottom = 405;
    };
    // The text part ends at 405: the second page starts below it.
    const Case cases[] = {
        {"below the page", 0, {300, 402}, 3},
        {"above the page", -50, {300, 20}, 2},
        {"inside", 0, {300, 200}, 0},
        // A page that starts where the view ends is not in it: the pointer is still below the first.
        {"below the page, the next at the view's end", 0, {300, 402}, 3, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(true);
        d.format.PageSizeSel = 6;
        d.view.viewRect = {0, 0, 1300, c.viewBottom};
        d.AddPage({0, 0, 600, 400}, {{20, 20, 580, 380}});
        d.AddPage({0, 410, 600, 810}, {{20, 430, 580, 790}});
        d.view.dragAnchor = {300, 200 - c.scrollY};
        EXPECT_EQ(UpdateSelection(d.view, c.pointer, {0, c.scrollY}, d.Context()), c.code);
    }
}

TEST(UpdateSelection, EdgeCodesWithATenPixelMargin) {
    const Rect t{0, 0, 400, 300};
    struct Case {
        Point p;
        int16_t code;
    };
    const Case cases[] = {{{5, 5}, 11},    {{395, 5}, 12},  {{200, 5}, 10}, {{5, 295}, 21}, {{395, 295}, 22},
                          {{200, 295}, 20}, {{5, 150}, 31}, {{395, 150}, 32}, {{200, 150}, 0}, {{10, 10}, 0},
                          {{390, 290}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(EdgeCode(t, c.p), c.code);
    }
}

TEST(GetSelectionText, NothingSelectedWritesNothing) {
    Doc d;
    d.AddPage(PageAt(0), {AreaAt(0)});
    std::u16string text;
    int32_t index = 0;
    EXPECT_EQ(GetSelectionText(d.view, nullptr, index, d.ws), 0);
    EXPECT_EQ(GetSelectionText(d.view, &text, index, d.ws), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(index, 0);
}

// Which third of the page a range's rectangle starts in tells a find where to bring its hit into view. A
// rectangle starting exactly on the lower edge of a third is still in it: a line at 200 on a page 300 high
// is in the second third, and with the page one pixel higher, in the last.
TEST(ComputeAreaHighlightRects, HintsSayWhichThirdOfThePageTheRangeStartsIn) {
    struct Case {
        Rect page;
        int16_t hintY;
    };
    const Case cases[] = {
        {{0, 0, 600, 300}, 1},  // thirds at 100 and 200
        {{0, -1, 600, 299}, 2}, // at 99 and 199
        {{0, 0, 600, 600}, 0},  // at 200 and 400
        {{0, -1, 600, 599}, 1}, // at 199 and 399
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page.top << ".." << c.page.bottom);
        Doc d;
        PageFrame& page = d.AddPage(c.page, {{20, 20, 580, 280}});
        TextArea& area = *page.firstArea;
        d.AddLine(area, 2, 1.875); // its band from 200
        DisplayLine& line = *area.firstLine->next->next;
        const compose::SelectionRange* range = compose::AddSelectionRange(line, 1, 2, nullptr, 0);
        Rect rect{};
        int16_t hintX = -1, hintY = -1;
        ComputeAreaHighlightRects(d.view, area, page, {0, 0}, range, &line, rect, hintX, hintY, d.Context());
        EXPECT_EQ(rect.top, 200);
        EXPECT_EQ(rect.left, 36);
        EXPECT_EQ(hintY, c.hintY);
        EXPECT_EQ(hintX, 0);
    }
}

compose::MarkRange& AddLink(DisplayLine& line, int16_t kind, int16_t length, std::u16string text, Rect rect) {
    auto m = std::make_unique<compose::MarkRange>();
    m->kind = kind;
    m->length = length;
    m->text = std::move(text);
    m->textLength = static_cast<int16_t>(m->text.size());
    m->firstRect = rect;
    compose::MarkRange* raw = m.get();
    std::unique_ptr<compose::MarkRange>* tail = &line.markRanges;
    while (*tail)
        tail = &(*tail)->next;
    *tail = std::move(m);
    return *raw;
}

TEST(HitTestLink, EdgesOfLinksAndPages) {
    struct Case {
        const char* name;
        bool vertical;
        Point p;
        int result;
    };
    const Case cases[] = {
        {"last column and row of the link", false, {150, 120}, kOnLink},
        {"first column and row of the link", false, {100, 100}, kOnLink},
        {"one right of the link", false, {151, 120}, kOnHorizontalPage},
        {"one below the link", false, {150, 121}, kOnHorizontalPage},
        {"one right of the page", false, {601, 50}, kOnHorizontalPage},
        {"one below the page", true, {50, 401}, kOnVerticalPage},
        {"two right of the page", false, {602, 50}, kOnNoPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(c.vertical);
        PageFrame& page = d.AddPage(PageAt(0), {AreaAt(0)});
        AddLink(*page.firstArea->firstLine, compose::kMarkLink, 3, u"http://a/", {100, 100, 150, 120});
        LinkHit hit;
        EXPECT_EQ(HitTestLink(d.view, c.p, {0, 0}, hit), c.result);
        EXPECT_EQ(hit.target.empty(), c.result != kOnLink);
    }
}

TEST(HitTestLink, ALinkOverTwoLinesLightsBothPieces) {
    for (bool onContinuation : {false, true}) {
        SCOPED_TRACE(onContinuation ? "on the continuation" : "on the head");
        Doc d;
        PageFrame& page = d.AddPage(PageAt(0), {AreaAt(0)});
        DisplayLine& first = *page.firstArea->firstLine;
        compose::MarkRange& head = AddLink(first, compose::kMarkLink, -1, u"http://b/", {400, 20, 580, 40});
        compose::MarkRange& tail = AddLink(*first.next, compose::kMarkLinkContinued, 4, u"", {20, 68, 84, 88});
        LinkHit hit;
        const Point p = onContinuation ? Point{30, 70} : Point{410, 30};
        EXPECT_EQ(HitTestLink(d.view, p, {0, 0}, hit), kOnLink);
        EXPECT_EQ(hit.target, u"http://b/");
        EXPECT_EQ(hit.kind, compose::kMarkLink);
        EXPECT_TRUE(hit.changed);
        EXPECT_EQ(d.view.hoveredLinkCount, 2);
        EXPECT_TRUE(head.kind & 0x10);
        EXPECT_TRUE(tail.kind & 0x10);
        // Away from it: both go dark.
        EXPECT_EQ(HitTestLink(d.view, {300, 300}, {0, 0}, hit), kOnHorizontalPage);
        EXPECT_TRUE(hit.changed);
        EXPECT_FALSE(head.kind & 0x10);
        EXPECT_FALSE(tail.kind & 0x10);
        EXPECT_EQ(d.view.hoveredLinkCount, 0);
    }
}

TEST(HitTestLink, LoadingWinsButTheLinkStillLights) {
    Doc d;
    PageFrame& page = d.AddPage(PageAt(0), {AreaAt(0)});
    compose::MarkRange& link = AddLink(*page.firstArea->firstLine, compose::kMarkPatternLink, 3, u"http://c/",
                                       {100, 100, 150, 120});
    d.view.importRunning = 1;
    LinkHit hit;
    EXPECT_EQ(HitTestLink(d.view, {120, 110}, {0, 0}, hit), kDocumentLoading);
    EXPECT_TRUE(link.kind & 0x10);
    EXPECT_EQ(hit.kind, compose::kMarkPatternLink);
}

TEST(HitTestLink, ALinkThatEndsOnItsLineLightsAlone) {
    // Two areas side by side on the first page, a link on each of their lines; one more on the next page.
    Doc d;
    PageFrame& first = d.AddPage(PageAt(0), {Rect{20, 20, 280, 380}, Rect{300, 20, 580, 380}});
    PageFrame& second = d.AddPage(PageAt(1), {AreaAt(1)});
    DisplayLine& left = *first.firstArea->firstLine;
    DisplayLine& right = *first.firstArea->next->firstLine;
    compose::MarkRange* links[] = {
        &AddLink(left, compose::kMarkLink, 3, u"http://a/", {30, 30, 60, 40}),
        &AddLink(*left.next, compose::kMarkLink, 3, u"http://b/", {30, 80, 60, 90}),
        &AddLink(right, compose::kMarkLink, 3, u"http://c/", {310, 30, 340, 40}),
        &AddLink(*right.next, compose::kMarkLink, 3, u"http://d/", {310, 80, 340, 90}),
        &AddLink(*second.firstArea->firstLine, compose::kMarkLink, 3, u"http://e/", {30, 530, 60, 540}),
    };
    const Point points[] = {{40, 35}, {40, 85}, {320, 35}, {320, 85}, {40, 535}};
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(i);
        LinkHit hit;
        EXPECT_EQ(HitTestLink(d.view, points[i], {0, 0}, hit), kOnLink);
        EXPECT_EQ(hit.target, links[i]->text);
        EXPECT_EQ(d.view.hoveredLinkCount, 1);
        for (size_t k = 0; k < std::size(links); ++k)
            EXPECT_EQ((links[k]->kind & 0x10) != 0, k == i) << "link " << k;
    }
}

TEST(GetTextAreaCorner, EndsAndBeginningsOfTheVisibleText) {
    Doc d;
    d.view.viewRect = {0, 0, 1300, 950};
    d.AddPage(PageAt(0), {AreaAt(0)});
    d.AddPage(PageAt(1), {AreaAt(1)});
    struct Case {
        int kind;
        Point corner;
    };
    const Case cases[] = {{1, {580, 880}}, {2, {20, 880}}, {3, {580, 20}}, {4, {20, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Point out{};
        ASSERT_TRUE(GetTextAreaCorner(d.view, c.kind, {0, 0}, out));
        EXPECT_EQ(out.x, c.corner.x);
        EXPECT_EQ(out.y, c.corner.y);
    }
}

TEST(GetTextAreaCorner, OnlyAreasOfPagesStartingInTheTextPartCount) {
    Doc d;
    d.view.viewRect = {0, 0, 1300, 950};
    for (int n = 0; n < 3; ++n)
        d.AddPage(PageAt(n), {AreaAt(n)});
    struct Case {
        int32_t scrollY, viewBottom;
        int kind;
        bool found;
        Point corner;
    };
    const Case cases[] = {
        // Scrolled by 100: the first page starts above the text part and is passed over; the third starts
        // inside it, so its area counts though it runs past the bottom.
        {100, 950, 3, true, {580, 420}},
        {100, 950, 1, true, {580, 1280}},
        {100, 950, 2, true, {20, 1280}},
        // A page whose top is on the bottom edge is not in view.
        {0, 1000, 1, true, {580, 880}},
        {0, 1001, 1, true, {580, 880}}, // its area starts below the bottom
        {0, 1021, 1, true, {580, 1380}},
        // No page starts inside the text part: there is no corner.
        {1100, 950, 1, false, {}},
        {1100, 950, 2, false, {}},
        {1100, 950, 3, false, {}},
        {1100, 950, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "scroll " << c.scrollY << " bottom " << c.viewBottom << " kind " << c.kind);
        d.view.viewRect.bottom = c.viewBottom;
        Point out{-7, -7};
        EXPECT_EQ(GetTextAreaCorner(d.view, c.kind, {0, c.scrollY}, out), c.found);
        if (c.found) {
            EXPECT_EQ(out.x, c.corner.x);
            EXPECT_EQ(out.y, c.corner.y);
        }
    }
}

} // namespace
} // namespace pageview
