/*
 * Turns units of source text into cell flags and normalises a few character sequences in the
 * buffer. LineClassifier goes through a line unit by unit: a visible unit gets its cell from the
 * open ranges, and the kunojiten and tate-chu-yoko rules then look back and regroup cells already
 * written. The rule for Latin runs takes Body cells alone, so hidden or grouped cells stay out of
 * it. Nothing is remembered here between calls; what must last, such as pending, belongs to the
 * caller.
 */
#include "compose/cell_rules.h"

#include <array>
#include <string_view>

#include "compose/line_flags.h"
#include "platform/chartype/chartype.h"

namespace compose {

namespace {

namespace cf = CharCellFlags;
namespace cs = CharCellStyle;
namespace rs = RangeState;

// TcyClassTable, one class per unit U+0000-U+00FF.
constexpr std::array<uint8_t, 256> MakeTcyClassTable() {
    std::array<uint8_t, 256> t{};
    // Whatever the later steps do not name keeps 1 and forbids a group: in "3.5" the full stop
    // prevents the digits from being joined.
    for (int u = 0; u < 256; ++u)
        t[u] = 1;
    for (char16_t u : std::u16string_view(u"\t\n\r()-/[]{}\u00D7\u00F7"))
        t[u] = 0;
    t[u' '] = 2;
    for (char16_t u : std::u16string_view(u"!#&?@"))
        t[u] = 3;
    for (int u = '0'; u <= '9'; ++u)
        t[u] = 3;
    for (int u = 'A'; u <= 'Z'; ++u)
        t[u] = 3;
    for (int u = 'a'; u <= 'z'; ++u)
        t[u] = 3;
    // × and ÷ lie inside this range and must be excepted again, or the loop would undo their class
    // 0.
    for (int u = 0xC0; u <= 0xFF; ++u)
        t[u] = (u == 0xD7 || u == 0xF7) ? 0 : 3;
    return t;
}
constexpr std::array<uint8_t, 256> kTcyClassTable = MakeTcyClassTable();

bool IsBang(char16_t u) {
    return u == u'！' || u == u'？';
}

// The cell at to is not included. Dropping Body also keeps a later search for a Latin run from
// taking these cells again.
void MakeAutoGroup(CharCell* cells, int from, int to, bool keepKinds) {
    for (int i = from; i < to; ++i) {
        cells[i].flags = (cells[i].flags & ~cf::Body) | cf::AutoTateChuYoko;
        if (!keepKinds) cells[i].code = 0;
    }
}

// With TateReplace: a pair of "！"/"？", or three "！" (or "!"), right before e, and no more of them.
bool GroupExclamations(const char16_t* buffer, CharCell* cells, int e, bool keepKinds) {
    // A full-width mark at e means the run goes on, so the decision waits. buffer[e] must
    // therefore be filled before the call.
    if (IsBang(buffer[e]) || e == 1) return false;
    // For "！！！" the third mark back rejects the pair, and the loop below takes all three.
    if (e >= 2 && IsBang(buffer[e - 1]) && IsBang(buffer[e - 2]) && (e < 3 || !IsBang(buffer[e - 3]))) {
        MakeAutoGroup(cells, e - 2, e, keepKinds);
        return true;
    }
    for (char16_t mark : {u'！', u'!'}) {
        if (e >= 3 && buffer[e - 1] == mark && buffer[e - 2] == mark && buffer[e - 3] == mark &&
            (e < 4 || (buffer[e - 4] != u'！' && buffer[e - 4] != u'!'))) {
            MakeAutoGroup(cells, e - 3, e, keepKinds);
            return true;
        }
    }
    return false;
}

// Whether the unit at the end of a candidate run lets the run become a group: 1 boundary, 0 not, -1
// forbids.
int EndsCandidate(char16_t u) {
    // Up to U+00FF the class table decides. ※ is let through before the next test because it lies
    // in U+2000-U+20FF, which otherwise forbids, as does U+0100-U+02AF; kana and kanji are
    // boundaries.
    if (u <= 0xFF) return TcyClassOf(u) == 0 ? 1 : 0;
    if (u == 0x203B) return 1;
    if (u > 0x2AF && !(u >= 0x2000 && u <= 0x20FF)) return 1;
    return -1;
}

} // namespace

int TcyClassOf(char16_t unit) {
    return unit <= 0xFF ? kTcyClassTable[unit] : -1;
}

// Overwrites flags but adds to styleFlags, so leftovers in styleFlags would survive;
// LineClassifier clears the cell before it classifies a unit.
int ApplyRangeStateToCell(const WorkBuffer& buffer, CellArray& cells, int i, uint32_t layoutState,
                          uint32_t rangeState) {
    CharCell& c = cells[i];
    c.flags = cf::Body;
    const char16_t u = buffer[i];
    // Spaces take no marks. With both decorations open, emphasis wins.
    if ((layoutState & (LayoutState::EmphasisOpen | LayoutState::SideLineOpen)) && u != u' ' &&
        u != u'\u3000') {
        c.flags = cf::Body | ((layoutState & LayoutState::EmphasisOpen) ? cf::Emphasis : cf::SideLine);
        c.value = static_cast<uint16_t>(layoutState >> LayoutState::KindShift);
    }
    if (!(rangeState & rs::CellStyleBits)) return 0;
    // Hidden text needs none of the styles below; the 1 tells the caller to skip its rules for
    // visible units.
    if (rangeState & rs::HideText) {
        c.flags = (c.flags & ~cf::Body) | cf::Hidden;
        return 1;
    }
    if (rangeState & rs::InlineBox) c.flags |= cf::Boxed;
    if (rangeState & rs::TateChuYoko) {
        c.flags = (c.flags & ~cf::Body) | cf::TateChuYoko;
        c.code = 0;
    }
    // Larger and Smaller read their step from the same upper bits of rangeState.
    const auto step = static_cast<uint16_t>(rangeState >> rs::StepShift);
    if (rangeState & rs::Yokogumi) c.styleFlags |= cs::Yokogumi;
    if (rangeState & rs::SmallRight) c.styleFlags |= cs::SmallRight;
    if (rangeState & rs::SmallLeft) c.styleFlags |= cs::SmallLeft;
    if (rangeState & rs::Bold) c.styleFlags |= cs::Bold;
    if (rangeState & rs::Italic) c.styleFlags |= cs::Italic;
    if (rangeState & rs::Larger) {
        c.styleFlags |= cs::Larger;
        c.step = step;
    }
    if (rangeState & rs::Smaller) {
        c.styleFlags |= cs::Smaller;
        c.step = step;
    }
    if (rangeState & rs::Warichu) c.styleFlags |= cs::Warichu;
    return 0;
}

int ConvertKunojiten(char16_t* buffer, CharCell* cells, int i) {
    auto mark = [&](int from) {
        // Without cells, or in hidden text, the buffer is still rewritten but no cell is marked.
        if (!cells || (cells[from].flags & cf::Hidden)) return;
        for (int k = from; k <= i; ++k)
            cells[k].flags = (cells[k].flags & ~cf::Body) | cf::Kunojiten;
    };
    int result = 0;
    if (i >= 1 && buffer[i - 1] == u'／' && buffer[i] == u'＼') {
        buffer[i - 1] = u'〳';
        buffer[i] = u'〵';
        mark(i - 1);
        result = 1;
    }
    // The unit between is ″ here and ／ above, so at most one of the two conversions applies.
    // U+200B fills the middle place, which keeps buffer and cells at the same indexes.
    if (i >= 2 && buffer[i - 2] == u'／' && buffer[i - 1] == u'″' && buffer[i] == u'＼') {
        buffer[i - 2] = u'〴';
        buffer[i - 1] = u'\u200B';
        buffer[i] = u'〵';
        mark(i - 2);
        result = 1;
    }
    return result;
}

void ApplyTateChuYoko(const char16_t* buffer, CharCell* cells, int e, uint32_t rangeState,
                      const settings::WindowSettings& settings, bool keepKinds) {
    if (e <= 0) return;
    if (settings.TateReplace && GroupExclamations(buffer, cells, e, keepKinds)) return;
    if (!settings.AutoTate || EndsCandidate(buffer[e]) != 1) return;
    // Tested after the exclamation rule, so "！？" still groups inside these ranges.
    if (rangeState & (rs::Warichu | rs::Yokogumi)) return;
    // Spaces before the boundary stay outside the group: in "12 月" the run is "12".
    int i = e - 1;
    while (i >= 0 && buffer[i] == u' ')
        --i;
    const int end = i + 1;
    for (; i >= 0; --i) {
        const char16_t u = buffer[i];
        if (u > 0xFF) break;
        const int cls = TcyClassOf(u);
        // One forbidding unit cancels the whole run, whereas a boundary, a space or a cell without
        // Body just ends it.
        if (cls == 1) return;
        if (cls != 3 || !(cells[i].flags & cf::Body)) break;
    }
    const int start = i + 1;
    // A run over the limit is left alone, not shortened: with AutoTateChars 2, "12月" groups both
    // digits and "123月" none.
    if (end - start > 0 && end - start <= settings.AutoTateChars) MakeAutoGroup(cells, start, end, keepKinds);
}

char16_t CombineVoicedMark(char16_t* buffer, int i) {
    // 0 is a third result, apart from both constants: there is no character before the mark to
    // combine with.
    if (i <= 0) return 0;
    if (buffer[i] == u'゛') {
        buffer[i] = u'\u3099';
    } else if (buffer[i] == u'゜') {
        buffer[i] = u'\u309A';
    } else {
        return kVoicedMarkUnchanged;
    }
    return kVoicedMarkCombined;
}

// An iteration mark returns 9 and leaves 9 in pending until a later call finds its class. After 々,
// a call for 人 returns 1 and sets pending to 1. Kana, full-width and classless units leave pending
// as it is.
int ClassifyCharacterType(const char16_t* buffer, const uint16_t* ctype3, int i, uint16_t& pending) {
    const char16_t u = buffer[i];
    const uint16_t t = ctype3[i];
    static constexpr std::u16string_view kNoClass = u" \u3000\u3001\u3002\u3008\u3009\u300C\u300D\u300E\u300F"
                                                    u"\u3010\u3011\u3014\u3015（）［］｛｝";
    static constexpr std::u16string_view kIterationMarks = u"※々〆〇〻ゟヶ仝";
    if (kNoClass.find(u) != std::u16string_view::npos) return 0;
    if (kIterationMarks.find(u) != std::u16string_view::npos) {
        pending = 9;
        return 9;
    }
    if (u == u'ヿ') {
        if (pending == 9) pending = 11;
        return 11;
    }
    if ((t & platform::kC3Ideograph) || (u >= 0xD800 && u <= 0xDFFF)) {
        if (pending == 9) pending = 1;
        return 1;
    }
    // Half-width kana skip this block and get class 2, like Latin letters.
    if (!(t & platform::kC3HalfWidth)) {
        if (t & platform::kC3Hiragana) return 3;
        if (t & platform::kC3Katakana) return 4;
        if (u == 0x200B) {
            pending = 9;
            return 9;
        }
        if (t & platform::kC3FullWidth) return 5;
    }
    if (pending == 9) pending = 2;
    return 2;
}

int FoldExclamationPair(char16_t (&units)[3], int count) {
    // Turns anything but "！" into "?", so it may be applied only after IsBang has passed the unit.
    auto ascii = [](char16_t u) { return u == u'！' ? u'!' : u'?'; };
    if (count == 3) {
        // Three marks must all be "！": "！？！" is left unchanged.
        if (units[0] != u'！' || units[1] != u'！' || units[2] != u'！') return 0;
        units[0] = units[1] = units[2] = u'!';
        return 1;
    }
    if (count != 2 || !IsBang(units[0]) || !IsBang(units[1])) return 0;
    units[0] = ascii(units[0]);
    units[1] = ascii(units[1]);
    return 1;
}

} // namespace compose
