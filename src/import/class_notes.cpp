/*
 * Turns HTML class names, text direction and font size into the bracketed ［＃…］ notes of a
 * plain-text book, as an opening and a closing text. Emphasis and div elements go in two steps: a
 * class name becomes a kind number, and the kind picks the texts. Spans are written straight to
 * the WalkContext: OpenSpanNote writes the opening and returns a kind, which has to be kept until
 * CloseSpanNote gets it at the end of the same span. Emphasis, div and span kinds are separate
 * numberings, so a kind is only good for the functions of its own family.
 */
#include "import/class_notes.h"

#include <array>

#include "import/indent_size_notes.h"
#include "import/walk_context.h"

namespace import {
namespace {

// Kinds 0 to 8 are dots and 20 to 24 lines; the same mark on the left (左に) has the kind plus 10,
// so sesame_dot is 0 and sesame_dot_after 10.
struct EmphasisRow {
    std::u16string_view className;
    int kind;
    std::u16string_view opening, closing;
};

// Kinds 30 to 34 stand here twice, under two class names each. A lookup by kind stops at the first
// row, so both rows of a kind must keep the same texts.
constexpr std::array kEmphasis{
    EmphasisRow{u"sesame_dot", 0, u"［＃傍点］", u"［＃傍点終わり］"},
    EmphasisRow{u"white_sesame_dot", 1, u"［＃白ゴマ傍点］", u"［＃白ゴマ傍点終わり］"},
    EmphasisRow{u"black_circle", 2, u"［＃丸傍点］", u"［＃丸傍点終わり］"},
    EmphasisRow{u"white_circle", 3, u"［＃白丸傍点］", u"［＃白丸傍点終わり］"},
    EmphasisRow{u"black_up-pointing_triangle", 4, u"［＃黒三角傍点］", u"［＃黒三角傍点終わり］"},
    EmphasisRow{u"white_up-pointing_triangle", 5, u"［＃白三角傍点］", u"［＃白三角傍点終わり］"},
    EmphasisRow{u"bullseye", 6, u"［＃二重丸傍点］", u"［＃二重丸傍点終わり］"},
    EmphasisRow{u"fisheye", 7, u"［＃蛇の目傍点］", u"［＃蛇の目傍点終わり］"},
    EmphasisRow{u"saltire", 8, u"［＃ばつ傍点］", u"［＃ばつ傍点終わり］"},
    EmphasisRow{u"sesame_dot_after", 10, u"［＃左に傍点］", u"［＃左に傍点終わり］"},
    EmphasisRow{u"white_sesame_dot_after", 11, u"［＃左に白ゴマ傍点］", u"［＃左に白ゴマ傍点終わり］"},
    EmphasisRow{u"black_circle_after", 12, u"［＃左に丸傍点］", u"［＃左に丸傍点終わり］"},
    EmphasisRow{u"white_circle_after", 13, u"［＃左に白丸傍点］", u"［＃左に白丸傍点終わり］"},
    EmphasisRow{u"black_up-pointing_triangle_after", 14, u"［＃左に黒三角傍点］",
                u"［＃左に黒三角傍点終わり］"},
    EmphasisRow{u"white_up-pointing_triangle_after", 15, u"［＃左に白三角傍点］",
                u"［＃左に白三角傍点終わり］"},
    EmphasisRow{u"bullseye_after", 16, u"［＃左に二重丸傍点］", u"［＃左に二重丸傍点終わり］"},
    EmphasisRow{u"fisheye_after", 17, u"［＃左に蛇の目傍点］", u"［＃左に蛇の目傍点終わり］"},
    EmphasisRow{u"saltire_after", 18, u"［＃左にばつ傍点］", u"［＃左にばつ傍点終わり］"},
    EmphasisRow{u"underline_solid", 20, u"［＃傍線］", u"［＃傍線終わり］"},
    EmphasisRow{u"underline_double", 21, u"［＃二重傍線］", u"［＃二重傍線終わり］"},
    EmphasisRow{u"underline_dotted", 22, u"［＃鎖線］", u"［＃鎖線終わり］"},
    EmphasisRow{u"underline_dashed", 23, u"［＃破線］", u"［＃破線終わり］"},
    EmphasisRow{u"underline_wave", 24, u"［＃波線］", u"［＃波線終わり］"},
    EmphasisRow{u"overline_solid_solid", 30, u"［＃左に傍線］", u"［＃左に傍線終わり］"},
    EmphasisRow{u"overline_solid_double", 31, u"［＃左に二重傍線］", u"［＃左に二重傍線終わり］"},
    EmphasisRow{u"overline_solid_dotted", 32, u"［＃左に鎖線］", u"［＃左に鎖線終わり］"},
    EmphasisRow{u"overline_solid_dashed", 33, u"［＃左に破線］", u"［＃左に破線終わり］"},
    EmphasisRow{u"overline_solid_wave", 34, u"［＃左に波線］", u"［＃左に波線終わり］"},
    // The library's own converter names the left side lines this way.
    EmphasisRow{u"overline_solid", 30, u"［＃左に傍線］", u"［＃左に傍線終わり］"},
    EmphasisRow{u"overline_double", 31, u"［＃左に二重傍線］", u"［＃左に二重傍線終わり］"},
    EmphasisRow{u"overline_dotted", 32, u"［＃左に鎖線］", u"［＃左に鎖線終わり］"},
    EmphasisRow{u"overline_dashed", 33, u"［＃左に破線］", u"［＃左に破線終わり］"},
    EmphasisRow{u"overline_wave", 34, u"［＃左に波線］", u"［＃左に波線終わり］"},
};
// Has no row in kEmphasis, so the lookups by kind test for it before they search; a new row must
// not take this number.
constexpr int kEmphasisBold = 35;

struct SpanRow {
    std::u16string_view className;
    int kind;
    // Row is passed over when the web option is set.
    bool bookOnly;
    std::u16string_view blockOpening, opening, blockClosing, closing; // block forms empty: always inline
};

// bouten and sesame share kind 9 and therefore their closing. Kind 6 is left out because
// kSpanDirection uses it.
constexpr std::array kSpans{
    SpanRow{u"futoji", 1, false, u"［＃ここから太字］\r\n", u"［＃太字］", u"［＃ここで太字終わり］\r\n",
            u"［＃太字終わり］"},
    SpanRow{u"shatai", 2, false, u"［＃ここから斜体］\r\n", u"［＃斜体］", u"［＃ここで斜体終わり］\r\n",
            u"［＃斜体終わり］"},
    SpanRow{u"warichu", 3, false, {}, u"［＃割り注］", {}, u"［＃割り注終わり］"},
    SpanRow{u"yokogumi", 4, false, u"［＃ここから横組み］\r\n", u"［＃横組み］",
            u"［＃ここで横組み終わり］\r\n", u"［＃横組み終わり］"},
    SpanRow{u"keigakomi", 5, false, {}, u"［＃罫囲み］", {}, u"［＃罫囲み終わり］"},
    SpanRow{u"caption", 7, false, {}, u"［＃キャプション］", {}, u"［＃キャプション終わり］"},
    SpanRow{u"tcy", 8, true, {}, u"［＃縦中横］", {}, u"［＃縦中横終わり］"},
    SpanRow{u"bouten", 9, true, {}, u"［＃傍点］", {}, u"［＃傍点終わり］"},
    SpanRow{u"sesame", 9, true, {}, u"［＃傍点］", {}, u"［＃傍点終わり］"},
};
constexpr int kSpanDirection = 6;

const SpanRow* SpanRowOf(int kind) {
    for (const SpanRow& r : kSpans)
        if (r.kind == kind) return &r;
    return nullptr;
}

} // namespace

// The whole string must match a row; an unknown or empty class name counts as bold, so there is
// always a note to write.
int EmphasisKindOf(std::u16string_view className) {
    for (const EmphasisRow& r : kEmphasis)
        if (r.className == className) return r.kind;
    return kEmphasisBold;
}

std::u16string_view EmphasisOpening(int kind) {
    if (kind == kEmphasisBold) return u"［＃太字］";
    for (const EmphasisRow& r : kEmphasis)
        if (r.kind == kind) return r.opening;
    return {};
}

std::u16string_view EmphasisClosing(int kind) {
    if (kind == kEmphasisBold) return u"［＃太字終わり］";
    for (const EmphasisRow& r : kEmphasis)
        if (r.kind == kind) return r.closing;
    return {};
}

// Numbers differ from the span kinds: futoji is 3 here but 1 in kSpans.
int DivKindOf(std::u16string_view className) {
    if (className == u"keigakomi") return 1;
    if (className == u"caption") return 2;
    if (className == u"futoji") return 3;
    if (className == u"shatai") return 4;
    return -1;
}

std::u16string_view DivOpening(int kind) {
    static constexpr std::array<std::u16string_view, 4> k{
        u"［＃ここから罫囲み］\r\n", u"［＃ここからキャプション］\r\n", u"［＃ここから太字］\r\n",
        u"［＃ここから斜体］\r\n"};
    // Kinds start at 1, the array at 0: kind 3 takes k[2], the bold note. The range test also
    // turns the -1 of DivKindOf into an empty text.
    return kind >= 1 && kind <= 4 ? k[kind - 1] : std::u16string_view();
}

std::u16string_view DivClosing(int kind) {
    static constexpr std::array<std::u16string_view, 4> k{
        u"［＃ここで罫囲み終わり］\r\n", u"［＃ここでキャプション終わり］\r\n", u"［＃ここで太字終わり］\r\n",
        u"［＃ここで斜体終わり］\r\n"};
    return kind >= 1 && kind <= 4 ? k[kind - 1] : std::u16string_view();
}

// Block or inline is part of the size kind itself, so unlike the rows of kSpans no hasBreak is
// needed to choose the closing.
std::u16string_view SizeClosing(int kind) {
    switch (kind) {
    case kSizeLarger:
        return u"［＃大きな文字終わり］";
    case kSizeLargerBlock:
        return u"［＃ここで大きな文字終わり］\r\n";
    case kSizeSmaller:
        return u"［＃小さな文字終わり］";
    case kSizeSmallerBlock:
        return u"［＃ここで小さな文字終わり］\r\n";
    default:
        return {};
    }
}

// Tries the class name first, then the direction, then the font size in w.state, which must
// already be that of this span; the first that fits decides. Returns -1 when none does.
int OpenSpanNote(WalkContext& w, const platform::html::HtmlNode& span, bool hasBreak) {
    const std::u16string cls = w.document.ClassName(span);
    for (const SpanRow& r : kSpans) {
        // A book-only row skipped for the web does not end the search: a tcy span with dir ltr
        // still gets its note below, with kind 6 instead of 8.
        if (r.className != cls || (r.bookOnly && w.options.web)) continue;
        // A span with a break takes the block form if its row has one: futoji gets ［＃ここから太字］,
        // while warichu stays inline.
        w.Write(hasBreak && !r.blockOpening.empty() ? r.blockOpening : r.opening);
        return r.kind;
    }
    if (w.document.Dir(span) == u"ltr") {
        w.Write(u"［＃縦中横］");
        return kSpanDirection;
    }
    if (FindText(w.state.fontSize, u"large") >= 0 || FindText(w.state.fontSize, u"small") >= 0) {
        const int kind = FormatSizeNote(cls, w.state.fontSize, hasBreak, w.state.noteBuffer);
        // The note is in the shared noteBuffer and is written only for a positive kind; other
        // results go back to the caller with nothing written.
        if (kind > 0) w.Write(w.state.noteBuffer);
        return kind;
    }
    return -1;
}

// hasBreak must be the value given to OpenSpanNote, as the kind does not record it for table rows:
// futoji opened with true and closed with false would pair ［＃ここから太字］ with ［＃太字終わり］.
void CloseSpanNote(WalkContext& w, int kind, bool hasBreak) {
    if (kind == kSpanDirection) {
        w.Write(u"［＃縦中横終わり］");
        return;
    }
    if (const SpanRow* r = SpanRowOf(kind)) {
        w.Write(hasBreak && !r->blockClosing.empty() ? r->blockClosing : r->closing);
        return;
    }
    // Reached by kinds that are neither 6 nor in kSpans; a size kind with one of those numbers
    // would get the wrong closing above.
    w.Write(SizeClosing(kind));
}

} // namespace import
