// Finds pinned: a table of searches (plain, case told apart or not, whole words, regular expressions) over
// the laid-out pages of a notation-rich text, in both writing directions, each kept as every hit range the
// lines took, the hit made current forwards and backwards, and where the steps to the next and previous
// hits land, so that a slip in matching, folding, word edges or stepping changes its row.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/document_search.h"
#include "pageview/find_engine.h"
#include "pageview/page_frame.h"
#include "pageview/page_hit_test.h"
#include "platform/base/strings.h"
#include "support/layout_texts.h"
#include "support/selected_lines.h"

namespace pageview {
namespace {

using rekta::testing::TextDigest;

// The layout tests' rich paragraphs, then lines made for the searches: Latin words in each case and in
// full width, the last letters each fold takes, a word inside longer words and at the very end of the
// text, repeats that overlap, and digits of both widths.
std::u16string FindText() {
    std::u16string t = testing::LongParagraphs(6);
    t += u"Tokyo tokyo TOKYO ＴＯＫＹＯ ｔｏｋｙｏ tokyoite Kyoto\n";
    t += u"cat catalog concat cat. (cat) \"cat\" cat,cat\n";
    t += u"あああ、ああ。ああああ\n";
    t += u"番号は１２３と456と７８9です。\n";
    t += u"Ärger ärger ÿ Ÿ émigré ÉMIGRÉ\n";
    t += u"　停車場《ていしゃば》の前の停車場で、停車場を見た。\n";
    t += u"þorn Þorn ｚｅｎ ＺＥＮ\n";
    t += u"cat catx";
    return t;
}

int NumberOf(const PageView& view, const PageFrame* page) {
    int n = 1;
    for (const PageFrame* p = view.firstPage; p; p = p->next, ++n)
        if (p == page) return n;
    return 0;
}

void DumpCurrent(std::ostringstream& o, const PageView& view, const char* what) {
    o << what << " ";
    if (!view.hitPage || !view.currentHit) {
        o << "none\n";
        return;
    }
    int line = 0;
    bool found = false;
    ForEachPageLine(*view.hitPage, [&](const compose::DisplayLine& l) {
        if (&l == view.hitLine) {
            found = true;
            return false;
        }
        ++line;
        return true;
    });
    o << NumberOf(view, view.hitPage) << "." << (found ? line : -1) << " " << view.currentHit->start << "+"
      << view.currentHit->length << "\n";
}

struct Query {
    const char16_t* text;
    bool word, upper, regex;
};

// Every line that took a hit (page, line, ranges), the current hit of a forward search from the first
// page and of a backward one from the third, and three steps on and two back.
std::string DumpFind(DetachedLayout& layout, const Query& q, platform::gfx::HDC dc) {
    PageView& view = layout.view;
    auto engine = ConstructFindEngine();
    engine->block.SearchText.fill(0);
    platform::CopyToFixed(std::span<char16_t>(engine->block.SearchText), std::u16string_view(q.text));
    engine->block.WordUnit = q.word;
    engine->block.Uppercase = q.upper;
    engine->block.RegularExpression = q.regex;
    SearchCall call;
    call.dc = dc;
    call.documentPath = layout.paginator.documentPath;
    std::ostringstream o;
    view.currentPage = view.firstPage;
    o << "forward " << SearchDocument(view, *engine, call, true) << "\n";
    o << testing::SelectedLines(view, 1);
    DumpCurrent(o, view, "current");
    for (int i = 0; i < 3; ++i) {
        o << "next " << GoToNextHit(view, call, false) << " ";
        DumpCurrent(o, view, "at");
    }
    for (int i = 0; i < 2; ++i) {
        o << "previous " << GoToPrevHit(view, call, false) << " ";
        DumpCurrent(o, view, "at");
    }
    view.currentPage = view.firstPage ? view.firstPage->next ? view.firstPage->next->next : nullptr : nullptr;
    o << "backward " << SearchDocument(view, *engine, call, false) << " ";
    DumpCurrent(o, view, "current");
    return o.str();
}

int HitCount(const std::string& dump) {
    int n = 0;
    for (size_t at = dump.find('h'); at != std::string::npos; at = dump.find('h', at + 1))
        if (at > 0 && dump[at - 1] >= '0' && dump[at - 1] <= '9') ++n;
    return n;
}

std::string Row(const char* setting, int query, const std::string& dump) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull",
                  static_cast<unsigned long long>(TextDigest::Of(dump)));
    std::ostringstream o;
    o << "        {\"" << setting << "\", " << query << ", " << HitCount(dump) << ", " << digest << "},";
    return o.str();
}

// Values were taken from the searches as they stand, the hit counts checked against a count of the text
// by eye; a change meant to move a hit updates them: run the binary with REKTA_PRINT_PINNED=1 and paste
// the rows it prints.
TEST(PinnedFinds, SearchesOverRichPagesInBothDirections) {
    const Query queries[] = {
        {u"停車場", false, false, false},     {u"tokyo", false, false, false},
        {u"tokyo", false, true, false},       {u"TOKYO", false, false, false},
        {u"ｔｏｋｙｏ", false, false, false}, {u"tokyo", true, false, false},
        {u"cat", true, false, false},         {u"cat", false, false, false},
        {u"ああ", false, false, false},       {u"ärger", false, false, false},
        {u"ÿ", false, false, false},          {u"émigré", false, true, false},
        {u"t[aeiou]+k", false, false, true},  {u"[0-9０-９]+", false, false, true},
        {u"^　", false, false, true},         {u"。$", false, false, true},
        {u"cat\\b", false, false, true},      {u"の", false, false, false},
        {u"停車場の前", false, false, false}, {u"xyz", false, false, false},
        {u"þorn", false, false, false},       {u"ｚｅｎ", false, false, false},
    };
    struct Expected {
        const char* setting;
        int query;
        int hits;
        uint64_t digest;
    };
    const std::vector<Expected> pinned = {
        // clang-format off
        {"vertical", 0, 8, 0xc02edb72ef65f7d0ull},
        {"vertical", 1, 4, 0x3c67c8a4a61cb2cdull},
        {"vertical", 2, 2, 0xb4e09288d4e72e6dull},
        {"vertical", 3, 4, 0x3c67c8a4a61cb2cdull},
        {"vertical", 4, 2, 0xbe7d853f85339109ull},
        {"vertical", 5, 3, 0x856f15feeb66f67eull},
        {"vertical", 6, 7, 0xe29d8331d5a095edull},
        {"vertical", 7, 10, 0x5e15ba38b16b9cffull},
        {"vertical", 8, 4, 0xa1a9b956edc21929ull},
        {"vertical", 9, 2, 0xdaa7df11e8c9d59full},
        {"vertical", 10, 2, 0xecb2981729d98edbull},
        {"vertical", 11, 1, 0xd4bb1601a425dcedull},
        {"vertical", 12, 4, 0xe7729a1325c511d9ull},
        {"vertical", 13, 12, 0x056e3ccf6e0ae574ull},
        {"vertical", 14, 4, 0x57596ed708eb608full},
        {"vertical", 15, 7, 0xe6af586c7be24dddull},
        {"vertical", 16, 8, 0x7d3a57390ca66dfaull},
        {"vertical", 17, 1106, 0x9f8fab9d09337467ull},
        {"vertical", 18, 1, 0x0a1e5c16e0321d1bull},
        {"vertical", 19, 0, 0xe798fc5322f79835ull},
        {"vertical", 20, 2, 0x7af6b46bfe4f1b85ull},
        {"vertical", 21, 2, 0xf079922d53fb5101ull},
        {"horizontal", 0, 8, 0x37af0b77cbbc0166ull},
        {"horizontal", 1, 4, 0x3c67c8a4a61cb2cdull},
        {"horizontal", 2, 2, 0xb4e09288d4e72e6dull},
        {"horizontal", 3, 4, 0x3c67c8a4a61cb2cdull},
        {"horizontal", 4, 2, 0xbe7d853f85339109ull},
        {"horizontal", 5, 3, 0x856f15feeb66f67eull},
        {"horizontal", 6, 7, 0xe29d8331d5a095edull},
        {"horizontal", 7, 10, 0x5e15ba38b16b9cffull},
        {"horizontal", 8, 4, 0xa1a9b956edc21929ull},
        {"horizontal", 9, 2, 0xdaa7df11e8c9d59full},
        {"horizontal", 10, 2, 0xecb2981729d98edbull},
        {"horizontal", 11, 1, 0xd4bb1601a425dcedull},
        {"horizontal", 12, 4, 0xe7729a1325c511d9ull},
        {"horizontal", 13, 12, 0xd361a73089785ffaull},
        {"horizontal", 14, 4, 0x57596ed708eb608full},
        {"horizontal", 15, 7, 0x8fad242acf2592baull},
        {"horizontal", 16, 8, 0x7d3a57390ca66dfaull},
        {"horizontal", 17, 1106, 0x0578c835bc77824eull},
        {"horizontal", 18, 1, 0x0a1e5c16e0321d1bull},
        {"horizontal", 19, 0, 0xe798fc5322f79835ull},
        {"horizontal", 20, 2, 0x7af6b46bfe4f1b85ull},
        {"horizontal", 21, 2, 0xf079922d53fb5101ull},
        // clang-format on
    };
    for (const bool vertical : {true, false}) {
        const char* setting = vertical ? "vertical" : "horizontal";
        DetachedLayout layout;
        layout.SetText(FindText());
        layout.SetVertical(vertical);
        layout.Build();
        layout.Paginate();
        ASSERT_GT(layout.PageCount(), 3) << setting;
        platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
        for (size_t k = 0; k < std::size(queries); ++k) {
            SCOPED_TRACE(std::string(setting) + ", " + platform::Utf16ToUtf8(queries[k].text));
            const std::string dump = DumpFind(layout, queries[k], dc.get());
            const int query = static_cast<int>(k);
            if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(setting, query, dump).c_str());
            const Expected* e = nullptr;
            for (const Expected& x : pinned)
                if (std::string(x.setting) == setting && x.query == query) e = &x;
            if (!e || e->hits != HitCount(dump) || TextDigest::Of(dump) != e->digest)
                ADD_FAILURE() << "the search now finds\n"
                              << dump << "its row:\n"
                              << Row(setting, query, dump);
        }
    }
}

// A find brings its hit into view by the hit's rectangle on its line. A caption under a picture in vertical
// writing is text a find sees, but it is written under the picture, not on its line: its hit has no
// rectangle there, and a find shows its page from the top instead. In horizontal writing a caption is text
// of its line.
TEST(FindHitRectangle, ACaptionUnderAPictureHasNoneOnItsLine) {
    // Both forms of caption, each with the text of its line going on after it.
    const std::u16string text =
        u"　港の朝は早い。\n"
        u"［＃挿絵の図（fig.png、横96×縦72）入る］\n"
        u"第一図［＃「第一図」はキャプション］船が出てゆく。\n"
        u"［＃図（anim.gif、横64×縦48）入る］\n"
        u"［＃ここからキャプション］動く旗［＃ここでキャプション終わり］旗が風に鳴っていた。\n";
    struct Case {
        bool vertical;
        const char16_t* query;
        bool hasRect;
    };
    const Case cases[] = {
        {true, u"第一図", false}, {true, u"動く旗", false}, {true, u"船", true},
        {false, u"第一図", true}, {false, u"動く旗", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical, " : "horizontal, ") +
                     platform::Utf16ToUtf8(c.query));
        DetachedLayout layout;
        layout.SetText(text);
        layout.SetVertical(c.vertical);
        layout.Build();
        layout.Paginate();
        platform::gfx::UniqueDC dc(platform::gfx::CreateCompatibleDC(nullptr));
        auto engine = ConstructFindEngine();
        engine->block.SearchText.fill(0);
        platform::CopyToFixed(std::span<char16_t>(engine->block.SearchText), std::u16string_view(c.query));
        SearchCall call;
        call.dc = dc.get();
        call.documentPath = layout.paginator.documentPath;
        PageView& view = layout.view;
        view.currentPage = view.firstPage;
        ASSERT_TRUE(SearchDocument(view, *engine, call, true));
        SelectionContext context;
        context.settings = &layout.ws;
        context.documentPath = layout.paginator.documentPath;
        context.devices.dc = dc.get();
        platform::Rect rect{};
        int16_t hintX = -1, hintY = -1;
        ComputeAreaHighlightRects(view, *view.hitArea, *view.hitPage, {0, 0}, view.currentHit, view.hitLine,
                                  rect, hintX, hintY, context);
        EXPECT_EQ(rect.right > rect.left || rect.bottom > rect.top, c.hasRect)
            << "[" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << "]";
    }
}

} // namespace
} // namespace pageview
