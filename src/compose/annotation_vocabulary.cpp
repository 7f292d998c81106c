/*
 * Holds the words of the notation as constant tables and lends them out as spans, together with
 * the reader for the numbers that notes carry. A row pairs a wording with an effect, a kind or a
 * code, so a synonym is simply one more row with the same value. Some rows overlap, and their
 * order decides which effect a note gets when a table is searched from the top. The mark words
 * carry bare kinds, from which the left-side kinds and the backward codes follow by the offsets in
 * the header.
 */
#include "compose/annotation_vocabulary.h"

#include <array>

namespace compose {

namespace {

using S = NoteShape;
using E = NoteEffect;

// Kinds end at 8 because the left-side kinds start right after them, at offset 9: × on the right
// has backward code 8 + 1 = 9, on the left 8 + 9 + 1 = 18. A further kind here would collide with
// the first left-side one. The last two words are spellings of one mark and share its kind.
constexpr MarkWord kEmphasisWords[] = {
    {u"傍点", 0},       {u"白ゴマ傍点", 1}, {u"丸傍点", 2},     {u"白丸傍点", 3}, {u"黒三角傍点", 4},
    {u"白三角傍点", 5}, {u"二重丸傍点", 6}, {u"蛇の目傍点", 7}, {u"ばつ傍点", 8}, {u"×傍点", 8},
};

// The left-side kinds 5-9 (kind + 5) follow these, and 10 is kStrikeKind, so a sixth line word has
// no free number unless those move. A left 波線 is 4 + 5 = 9, which makes its code 9 + 101 = 110.
constexpr MarkWord kSideLineWords[] = {
    {u"傍線", 0}, {u"二重傍線", 1}, {u"鎖線", 2}, {u"破線", 3}, {u"波線", 4},
};

// The start forms must match exactly: キャプション is also how キャプション終わり begins, so as a prefix form the
// first row would take the end note too. The end forms accept further words after them.
constexpr NoteForm kCaptionNotes[] = {
    {S::Exact, u"キャプション", E::CaptionStart},
    {S::Exact, u"ここからキャプション", E::CaptionStart},
    {S::Begins, u"キャプション終わり", E::CaptionEnd},
    {S::Begins, u"ここでキャプション終わり", E::CaptionBlockEnd},
};

// An empty head lets the number open the note, as in ３字下げ. The limit of 31 is narrower than what
// ReadTableNumber accepts: ４０字下げ reads as 40 but lies beyond the row. 地付き has no number and shares
// the raise effect.
constexpr NoteForm kOnePlaceLayoutNotes[] = {
    {S::Number, u"", E::LineIndent, 0, u"字下げ", 31},
    {S::Number, u"天から", E::LineIndent, 0, u"字下げ", 31},
    {S::Exact, u"地付き", E::LineRaise},
    {S::Number, u"地から", E::LineRaise, 0, u"字上げ", 31},
    {S::Number, u"地より", E::LineRaise, 0, u"字上げ", 31},
};

// The bare numbers follow the code scheme of the mark kinds: 9 and 18 equal the codes of the ×
// mark on the right and on the left, and 111 is kStrikeKind 10 + 101. Wordings that share a code,
// such as 罫囲み and 二重罫囲み, cannot be told apart by it afterwards.
constexpr BackwardForm kBackwardForms[] = {
    {u"」に「×」の傍記", 9},
    {u"」の左に「×」の傍記", 18},
    {u"」に取消線", 111},
    {u"」はキャプション", BackwardCode::Caption},
    {u"」は罫囲み", BackwardCode::Box},
    {u"」は二重罫囲み", BackwardCode::Box},
    {u"」は縦中横", BackwardCode::Tcy},
    {u"」は上付き小文字", BackwardCode::SmallRight},
    {u"」は行右小書き", BackwardCode::SmallRight},
    {u"」は下付き小文字", BackwardCode::SmallLeft},
    {u"」は行左小書き", BackwardCode::SmallLeft},
    {u"」は横組み", BackwardCode::Yokogumi},
    {u"」は太字", BackwardCode::Bold},
    {u"」はゴシック体", BackwardCode::Bold},
    {u"」は斜体", BackwardCode::Italic},
    {u"」は小書き", BackwardCode::SmallWriting},
    {u"」は大見出し", BackwardCode::Heading1},
    {u"」は同行大見出し", BackwardCode::Heading1},
    {u"」は中見出し", BackwardCode::Heading2},
    {u"」は同行中見出し", BackwardCode::Heading2},
    {u"」は小見出し", BackwardCode::Heading3},
    {u"」は同行小見出し", BackwardCode::Heading3},
};

// Keep overlapping rows in this order. ここから２字下げ、折り返して３字下げ fits the pair row with N = 2 and M = 3,
// yet it also begins with ここから and ends with 字下げ, as the plain indent row asks. Likewise
// ここで大きな文字終わり satisfies the Ends row 大きな文字終わり, so the block end has to stand before it.
constexpr NoteForm kForwardNotes[] = {
    // Indents, raises and line length. The pair and hanging forms come before the plain block indent,
    // which would otherwise take them as a number it cannot read.
    {S::TwoNumbers, u"ここから", E::BlockIndentPair, 0, u"字下げ", 31, u"字下げ、折り返して"},
    {S::Number, u"ここから改行天付き、折り返して", E::BlockIndentHanging, 0, u"字下げ", 31},
    {S::NumberAny, u"ここから", E::BlockIndent, 0, u"字下げ", 31},
    {S::Begins, u"ここで字下げ終わり", E::BlockIndentEnd},
    {S::Exact, u"ここから地付き", E::BlockFlushBottom},
    {S::Begins, u"ここで地付き終わり", E::BlockFlushBottomEnd},
    {S::Number, u"ここから地から", E::BlockRaise, 0, u"字上げ", 31},
    {S::Begins, u"ここで字上げ終わり", E::BlockRaiseEnd},
    {S::Begins, u"ここで地上げ終わり", E::BlockRaiseEnd},
    {S::Number, u"ここから", E::BlockLineLength, 0, u"字詰め", 63},
    {S::Begins, u"ここで字詰め終わり", E::BlockLineLengthEnd},
    // Breaks.
    {S::Exact, u"改行", E::ForcedBreak},
    {S::Exact, u"改ページ", E::NewPage},
    {S::Exact, u"改頁", E::NewPage},
    {S::Exact, u"改段", E::NewColumn},
    {S::Exact, u"改丁", E::NewLeaf},
    {S::Exact, u"改見開き", E::NewSpread},
    // Headings.
    {S::Exact, u"大見出し", E::Heading, 1},
    {S::Exact, u"同行大見出し", E::Heading, 1},
    {S::Exact, u"中見出し", E::Heading, 2},
    {S::Exact, u"同行中見出し", E::Heading, 2},
    {S::Exact, u"小見出し", E::Heading, 3},
    {S::Exact, u"同行小見出し", E::Heading, 3},
    {S::Exact, u"大見出し終わり", E::HeadingEnd, 1},
    {S::Exact, u"同行大見出し終わり", E::HeadingEnd, 1},
    {S::Exact, u"中見出し終わり", E::HeadingEnd, 2},
    {S::Exact, u"同行中見出し終わり", E::HeadingEnd, 2},
    {S::Exact, u"小見出し終わり", E::HeadingEnd, 3},
    {S::Exact, u"同行小見出し終わり", E::HeadingEnd, 3},
    {S::Exact, u"ここから大見出し", E::BlockHeading, 1},
    {S::Begins, u"ここで大見出し終わり", E::BlockHeadingEnd, 1},
    {S::Exact, u"ここから中見出し", E::BlockHeading, 2},
    {S::Begins, u"ここで中見出し終わり", E::BlockHeadingEnd, 2},
    {S::Exact, u"ここから小見出し", E::BlockHeading, 3},
    {S::Begins, u"ここで小見出し終わり", E::BlockHeadingEnd, 3},
    {S::Begins, u"ここで見出し終わり", E::BlockHeadingsEnd},
    // Boxes: the specific forms first, then any note ending so.
    {S::Exact, u"ここから罫囲み", E::BlockBox},
    {S::Exact, u"罫囲み", E::Box},
    {S::Begins, u"ここで罫囲み終わり", E::BlockBoxEnd},
    {S::Ends, u"罫囲み終わり", E::BoxEnd},
    {S::Ends, u"罫囲み", E::OtherBox},
    // Side lines not made from the mark words.
    {S::Exact, u"アンダーライン", E::Underline},
    {S::Exact, u"取消線", E::SideLineStart, kStrikeKind},
    {S::Exact, u"アンダーライン終わり", E::SideLineEnd},
    {S::Exact, u"取消線終わり", E::SideLineEnd},
    // Tate-chu-yoko, horizontal composition and small text.
    {S::Exact, u"縦中横", E::TcyStart},
    {S::Exact, u"縦中横終わり", E::TcyEnd},
    {S::Exact, u"ここから横組み", E::YokogumiStart},
    {S::Exact, u"横組み", E::YokogumiStart},
    {S::Exact, u"ここで横組み終わり", E::YokogumiEnd},
    {S::Exact, u"横組み終わり", E::YokogumiEnd},
    {S::Exact, u"上付き小文字", E::SmallRightStart},
    {S::Exact, u"行右小書き", E::SmallRightStart},
    {S::Exact, u"上付き小文字終わり", E::SmallRightEnd},
    {S::Exact, u"行右小書き終わり", E::SmallRightEnd},
    {S::Exact, u"下付き小文字", E::SmallLeftStart},
    {S::Exact, u"行左小書き", E::SmallLeftStart},
    {S::Exact, u"下付き小文字終わり", E::SmallLeftEnd},
    {S::Exact, u"行左小書き終わり", E::SmallLeftEnd},
    // Type face and size.
    {S::Exact, u"ここから太字", E::BoldBlock},
    {S::Exact, u"ここからゴシック体", E::BoldBlock},
    {S::Exact, u"ここで太字終わり", E::BoldBlockEnd},
    {S::Exact, u"ここでゴシック体終わり", E::BoldBlockEnd},
    {S::Exact, u"太字", E::BoldLine},
    {S::Exact, u"ゴシック体", E::BoldLine},
    {S::Exact, u"太字終わり", E::BoldEnd},
    {S::Exact, u"ゴシック体終わり", E::BoldEnd},
    {S::Exact, u"ここから斜体", E::ItalicStart},
    {S::Exact, u"斜体", E::ItalicStart},
    {S::Exact, u"ここで斜体終わり", E::ItalicEnd},
    {S::Exact, u"斜体終わり", E::ItalicEnd},
    {S::SizeDigit, u"", E::LargerStart, 0, u"段階大きな文字"},
    {S::SizeDigit, u"ここから", E::LargerStart, 0, u"段階大きな文字"},
    {S::SizeDigit, u"", E::SmallerStart, 0, u"段階小さな文字"},
    {S::SizeDigit, u"ここから", E::SmallerStart, 0, u"段階小さな文字"},
    {S::Begins, u"ここで大きな文字終わり", E::LargerBlockEnd},
    {S::Ends, u"大きな文字終わり", E::LargerEnd},
    {S::Begins, u"ここで小さな文字終わり", E::SmallerBlockEnd},
    {S::Ends, u"小さな文字終わり", E::SmallerEnd},
    // Warichu.
    {S::Exact, u"割り注", E::WarichuStart},
    {S::Exact, u"ここから割り注", E::WarichuStart},
    {S::Exact, u"割り注終わり", E::WarichuEnd},
    {S::Exact, u"ここで割り注終わり", E::WarichuEnd},
};

// The link, anchor and label rows match by prefix because their value follows the equals sign.
constexpr NoteForm kProgramNotes[] = {
    {S::Begins, u"a href終わり", E::LinkEnd},
    {S::Begins, u"a href=", E::LinkStart},
    {S::Begins, u"a name終わり", E::AnchorEnd},
    {S::Begins, u"a name=", E::AnchorStart},
    {S::Begins, u"label id=", E::Label},
    {S::Begins, u"ページの左右中央", E::NoEffect},
    {S::Begins, u"ここからページの左右中央", E::NoEffect},
    {S::Exact, u"本文終わり", E::NoEffect},
};

// Lower case and without the dot. jpeg needs its own entry because it does not contain jpg.
constexpr std::u16string_view kImageExtensions[] = {u"png", u"gif", u"bmp", u"jpg", u"jpeg"};

// LineClassifier::CloseNote looks for these anywhere inside an unrecognised note, so a short word
// added here can keep many notes hidden.
constexpr std::u16string_view kKeptHiddenNoteWords[] = {u"底本", u"ルビ", u"注記", u"ママ", u"キャプション"};

} // namespace

// The tables have static storage, so this span and those of the accessors below stay valid for the
// whole run. The lengths follow the arrays: a new row needs no change here.
std::span<const MarkWord> EmphasisWords() {
    return kEmphasisWords;
}
std::span<const MarkWord> SideLineWords() {
    return kSideLineWords;
}
std::span<const NoteForm> CaptionNotes() {
    return kCaptionNotes;
}
std::span<const NoteForm> OnePlaceLayoutNotes() {
    return kOnePlaceLayoutNotes;
}
std::span<const BackwardForm> BackwardForms() {
    return kBackwardForms;
}
std::span<const NoteForm> ForwardNotes() {
    return kForwardNotes;
}
std::span<const NoteForm> ProgramNotes() {
    return kProgramNotes;
}
std::span<const std::u16string_view> ImageExtensions() {
    return kImageExtensions;
}
std::span<const std::u16string_view> KeptHiddenNoteWords() {
    return kKeptHiddenNoteWords;
}

// 0 can serve as the failure value because no accepted number is 0.
int ReadTableNumber(std::u16string_view u) {
    auto digit = [](char16_t c) { return c >= u'０' && c <= u'９' ? c - u'０' : -1; };
    if (u.size() == 1) {
        int d = digit(u[0]);
        // Covers both ０ and the -1 of a unit that is no digit.
        return d >= 1 ? d : 0;
    }
    if (u.size() == 2) {
        int hi = digit(u[0]), lo = digit(u[1]);
        int n = hi * 10 + lo;
        // A leading ０ is refused, so ０５ is no number. lo needs its own test: １ followed by a
        // non-digit gives 10 - 1 = 9, which would pass the range check. １０ gives 10, while ６４ is
        // past 63 and gives 0.
        return hi >= 1 && lo >= 0 && n <= 63 ? n : 0;
    }
    // No units at all, or three and more.
    return 0;
}

} // namespace compose
