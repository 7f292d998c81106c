#include "compose/classify_line.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "compose/annotation_recognizer.h"
#include "compose/annotation_vocabulary.h"
#include "compose/cell_rules.h"
#include "compose/navigation_records.h"
#include "compose/source_reader.h"
#include "platform/chartype/chartype.h"
#include "text/gaiji_tables.h"
#include "text/note_helpers.h"
#include "text/text_store.h"

namespace compose {

namespace {

namespace cf = CharCellFlags;
namespace cs = CharCellStyle;
namespace rs = RangeState;

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool IsLineEnd(char16_t u) {
    return u == kCR || u == kLF;
}

// Where a unit of the work buffer comes from.
struct SourcePlace {
    int blocksAdvanced;
    int line;
    int pos;
};

// A kanji (or a character drawn from a surrogate pair) that an unmarked ruby takes as its base.
bool IsRubyBaseUnit(char16_t u) {
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xD800 && u <= 0xDFFF) ||
           u == u'々' || u == u'〆' || u == u'〇' || u == u'ヶ' || u == u'ヵ' || u == u'仝' || u == u'〻';
}

// How far the units after a piece are looked at for a reading or a quoting note that refers back into it.
constexpr int kLookBehindReach = 512;

// The search layout composes a long source line in pieces of the cell limit, and each piece is read on
// its own: a piece that ended inside a ruby or a note, or between one and the text it refers back to,
// would leave the rest of the notation to the next piece as text. The piece then ends before the
// notation (before a ruby's base, before a quoting note's target), so that the next piece reads it
// whole. The units a piece may take; the cell limit when the line ends within it or nothing straddles.
int SearchPieceLimit(SourceReader reader) {
    {
        // Counted a store line at a time: this runs for every line the search composes.
        SourceReader count = reader;
        size_t n = 0;
        while (!count.AtEnd() && n <= kCellLimit) {
            const std::u16string_view rest = count.RestOfLine();
            const auto end = std::find_if(rest.begin(), rest.end(), IsLineEnd);
            n += static_cast<size_t>(end - rest.begin());
            if (end != rest.end()) break;
            count.NextLine();
        }
        if (n <= kCellLimit) return kCellLimit;
    }
    std::vector<char16_t> units;
    std::vector<uint8_t> shown; // units a reader sees: the base of a ruby or the target of a note
    units.reserve(kCellLimit + 16);
    shown.reserve(kCellLimit + 16);
    int depth = 0, noteStart = -1, rubyStart = -1, bar = -1, accentStart = -1;
    bool inRuby = false;
    int cut = kCellLimit;
    auto baseStart = [&](int i) {
        if (bar >= 0) return bar;
        int k = i;
        while (k > 0 && shown[k - 1] && IsRubyBaseUnit(units[k - 1]))
            --k;
        return k;
    };
    for (int i = 0; !reader.AtEnd() && i < kCellLimit + kLookBehindReach; ++i) {
        const char16_t m = reader.Peek();
        if (IsLineEnd(m)) break;
        reader.Next();
        units.push_back(m);
        const bool hiddenBefore = depth > 0 || inRuby;
        shown.push_back(!hiddenBefore);
        const char16_t next = reader.AtEnd() ? 0 : reader.Peek();
        if (i == kCellLimit) {
            // The piece ends here: nothing may stay open across its end.
            if (depth > 0) cut = std::min(cut, noteStart);
            if (inRuby) cut = std::min(cut, rubyStart);
            if (accentStart >= 0) cut = std::min(cut, accentStart);
            if (cut < kCellLimit) break;
        }
        if (m == u'［' && next == u'＃') {
            if (!hiddenBefore) {
                noteStart = i > 0 && text::IsGaijiIntroducer(units[i - 1]) ? i - 1 : i;
                // A quoting note refers back to its target, the quoted characters before it.
                if (i >= kCellLimit - kLookBehindReach) {
                    SourceReader quote = reader;
                    quote.Next();
                    if (!quote.AtEnd() && quote.Peek() == u'「') {
                        int length = 0;
                        for (quote.Next(); !quote.AtEnd() && quote.Peek() != u'」' &&
                                           !IsLineEnd(quote.Peek()) && length < kLookBehindReach;
                             quote.Next())
                            ++length;
                        int k = i;
                        for (int seen = 0; k > 0 && seen < length; --k)
                            if (shown[k - 1]) ++seen;
                        if (i >= kCellLimit && k < kCellLimit) cut = std::min(cut, k);
                        if (i < kCellLimit) noteStart = std::min(noteStart, k);
                    }
                }
            }
            ++depth;
        } else if (m == u'］' && depth > 0) {
            if (--depth == 0) noteStart = -1;
        } else if (hiddenBefore) {
            if (m == u'》' && depth == 0) {
                inRuby = false;
                rubyStart = -1;
            }
        } else if (m == u'｜') {
            bar = i;
        } else if (m == u'《') {
            rubyStart = baseStart(i);
            bar = -1;
            inRuby = true;
            if (i >= kCellLimit && rubyStart < kCellLimit) cut = std::min(cut, rubyStart);
        } else if (m == u'〔') {
            accentStart = i;
        } else if (m == u'〕') {
            accentStart = -1;
        }
        if (i >= kCellLimit && !inRuby && depth == 0 && i - kCellLimit > kLookBehindReach / 2 && bar < 0)
            break;
    }
    if (static_cast<int>(units.size()) <= kCellLimit) return kCellLimit;
    // A surrogate pair stays whole.
    if (cut > 0 && cut < kCellLimit && IsLowSurrogate(units[cut]) && IsHighSurrogate(units[cut - 1])) --cut;
    // A notation longer than a piece cannot be kept whole.
    return cut > 0 ? cut : kCellLimit;
}

// Whether classifying the unit touches no cell but its own and no state: no notation, no unit that joins or
// groups with the units before it, nothing below U+2000 (Latin letters, digits and spaces group and break
// scripts; line ends end the line). Spaces are left out too: a row break looks ahead over them.
bool AffectsOnlyItsCell(char16_t u) {
    if (u < 0x2000 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0x200B && u <= 0x200D)) return false;
    // The symbols and dingbats that a joiner before them joins into one emoji.
    if (u >= 0x2600 && u <= 0x27BF) return false;
    switch (u) {
    case u'\u3000':
    case u'《':
    case u'》':
    case u'［':
    case u'］':
    case u'＃':
    case u'｜':
    case u'〔':
    case u'〕':
    case u'＼':
    case u'※':
    case u'！':
    case u'？':
    case 0x3099:
    case 0x309A:
    case 0x309B:
    case 0x309C:
    case 0xFE0E:
    case 0xFE0F:
        return false;
    default:
        return true;
    }
}

// How many units before a stop must affect only their cells: the rules look back at most this far.
constexpr int kQuietBeforeStop = 4;

// A set of units, made at compile time.
class UnitSet {
public:
    constexpr UnitSet& Add(uint32_t from, uint32_t to) {
        for (uint32_t u = from; u <= to; ++u)
            bits_[u >> 6] |= uint64_t{1} << (u & 63);
        return *this;
    }
    constexpr UnitSet& Drop(uint32_t from, uint32_t to) {
        for (uint32_t u = from; u <= to; ++u)
            bits_[u >> 6] &= ~(uint64_t{1} << (u & 63));
        return *this;
    }
    constexpr UnitSet& Drop(std::initializer_list<char16_t> units) {
        for (char16_t u : units)
            Drop(u, u);
        return *this;
    }
    constexpr bool operator()(char16_t u) const { return bits_[u >> 6] & (uint64_t{1} << (u & 63)); }

private:
    std::array<uint64_t, 1024> bits_{};
};

// Units that classify as a plain body cell, or as a hidden one inside a ruby or a note, with no rule of
// their own: no notation, no line end, nothing below U+2000 (scripts, tate-chu-yoko, spaces), no surrogate,
// joiner, selector or emoji symbol, no dash, kunojiten or "！"/"？". The classifier takes runs of them in
// one step.
constexpr UnitSet kSimpleUnit =
    UnitSet()
        .Add(0x2000, 0xFFFF)
        .Drop(0x200B, 0x200D)
        .Drop(0x2015, 0x2015)
        .Drop(0x2600, 0x27BF)
        .Drop(0xD800, 0xDFFF)
        .Drop(0xFE0E, 0xFE0F)
        .Drop({u'《', u'》', u'「', u'」', u'［', u'］', u'＃', u'｜', u'〔', u'〕', u'＼', u'※', u'！',
               u'？', u'\u3000', u'\u3099', u'\u309A', u'\u309B', u'\u309C'});

// Units that the look past a stop passes over: none that ends the line, may reach back, asks for shaping or
// may begin a tate-chu-yoko group.
constexpr UnitSet kPassedAhead = UnitSet()
                                     .Add(0x100, 0xFFFF)
                                     .Drop(0x0E01, 0x0E5B)
                                     .Drop(0x3099, 0x309C)
                                     .Drop({u'［', u'］', u'〔', u'〕', u'！', u'？'});

// The sideways characters of a settings list as a bit set. One set is made for each list content a thread
// meets, a few at most, and never changed: a composition inside another may hold one.
class SidewaysSet {
public:
    static const SidewaysSet* For(const char16_t (&list)[128]) {
        thread_local std::vector<std::unique_ptr<SidewaysSet>> made;
        for (const std::unique_ptr<SidewaysSet>& s : made)
            if (std::equal(s->list_.begin(), s->list_.end(), list)) return s.get();
        if (made.size() >= 4) return nullptr;
        auto s = std::make_unique<SidewaysSet>();
        std::copy_n(list, 128, s->list_.begin());
        for (char16_t u : s->list_) {
            if (u == 0) break;
            s->bits_[u >> 6] |= uint64_t{1} << (u & 63);
        }
        made.push_back(std::move(s));
        return made.back().get();
    }
    bool Has(char16_t u) const { return bits_[u >> 6] & (uint64_t{1} << (u & 63)); }

private:
    std::array<char16_t, 128> list_{};
    std::array<uint64_t, 1024> bits_{};
};

} // namespace

class LineClassifier {
public:
    LineClassifier(ComposeContext& ctx, uint16_t& result)
        : ctx_(ctx), ws_(ctx.settings), buf_(ctx.buffer), cells_(ctx.cells), state_(ctx.state),
          result_(result), reader_(ctx.line.textBlock, ctx.line.lineIndex, ctx.line.charIndex) {}

    void Begin();
    // Classifies on from where it stopped, up to stop units or to the line's end; false once the line is
    // classified whole.
    bool Continue(int stop);
    int16_t Finish();
    int StoppedQuietly(bool& groupsLater);
    int Count() const { return o_; }
    int16_t Run() {
        Begin();
        Continue(kCellCapacity);
        return Finish();
    }

private:
    uint32_t& layout() { return state_.layoutState; }
    uint32_t& range() { return state_.rangeState; }
    int frontState() const { return static_cast<int>(state_.layoutState & LayoutState::FrontMatterMask); }
    bool hidden() const { return depth_ >= 1 || inRuby_; }
    bool autoTcy() const { return vertical_ && (ws_.AutoTate || ws_.TateReplace); }
    bool searchBits() const { return ctx_.search && ctx_.search->searchCellBits; }
    uint32_t HiddenFlags() const {
        return cf::Hidden | ((state_.rangeState & rs::TateChuYoko) ? cf::TateChuYoko : 0);
    }

    // Returns true when the display line ends after the unit at o.
    bool Classify(int o, char16_t m, SourcePlace from);
    // Classifies the simple units from the reader on, while o stays below end.
    void ClassifySimpleUnits(int end);
    void ClassifyPair(int o);
    bool ClassifyLineEnd(int o, char16_t m);
    void ClassifyPlain(int o, char16_t m);
    bool ClassifyAozora(int o, char16_t m, SourcePlace from);
    void ClassifyVisible(int o, char16_t m);
    void ClassifyVoicedMark(int o, char16_t m);
    bool CloseNote(int e, SourcePlace from);
    bool ResolveGaijiNote(int s, int e);
    void ShowNoteAsText(int s, int e);
    void ScriptBreak(int o, char16_t m) {
        if (!ws_.Separate) return;
        // The zero-width space an accent sequence leaves belongs to its letter: the word stays one run, so
        // that whoever re-reads the source sees the whole sequence together.
        if (m == 0x200B && accentOpen_) return;
        const int cls = m >= 0x2000 ? 2 : (m == u' ' ? scriptClass_ : 1);
        if (scriptClass_ != 0 && o > 0 && (cls != scriptClass_ || (m >= 0x2000 && buf_[o - 1] == u' '))) {
            cells_[o - 1].flags |= cf::ScriptBreak;
        }
        scriptClass_ = cls;
    }
    // The per-unit rules test in line whether a unit can take part at all; most units cannot.
    void SidewaysRule(int o, char16_t m) {
        if (sideways_ ? sideways_->Has(m) : (sidewaysBytes_[(m >> 6) & 3] & (uint64_t{1} << (m & 63))))
            SidewaysListed(o, m);
    }
    void SidewaysListed(int o, char16_t m);
    // A group can end before o only after a Latin letter, a digit or a "！"/"？".
    void TateChuYokoBefore(int o) {
        const char16_t before = o > 0 ? buf_[o - 1] : 0;
        if (before <= 0xFF || before == u'！' || before == u'？')
            ApplyTateChuYoko(buf_.data(), cells_.data(), o, range(), ws_, searchBits());
    }
    // Kunojiten end with "＼".
    void Kunojiten(int o) {
        if (buf_[o] == u'＼') ConvertKunojiten(buf_.data(), cells_.data(), o);
    }
    // Only the selectors, the joiner and the extenders (U+2620-U+2764) join.
    void JoinBmpEmoji(int o, char16_t m) {
        if (m >= 0x200D && (m <= 0x2764 || m == 0xFE0E || m == 0xFE0F)) JoinEmojiUnit(o, m);
    }
    void JoinEmojiUnit(int o, char16_t m);
    void OpenJoinedCluster(int last);
    void SeparatorAtLineEnd(int lastBodyIndex);

    void CollectHeading(int count);
    void FrontMatter(int& count);
    void HideLine(int count);
    int FirstLineEndCell(int count) const;

    ComposeContext& ctx_;
    const settings::WindowSettings& ws_;
    WorkBuffer& buf_;
    CellArray& cells_;
    CarriedState& state_;
    uint16_t& result_;
    SourceReader reader_;

    bool vertical_ = false;
    bool plain_ = false;
    int depth_ = 0;
    bool inRuby_ = false;
    int pendingBar_ = -1;
    int rubyOpen_ = -1;      // the "《" of the open reading
    int barBeforeRuby_ = -1; // the "｜" that it took as the ruby base start
    uint32_t barFlags_ = 0;  // and that cell's flags before
    bool accentOpen_ = false;
    int accentIndex_ = -1;
    bool accentReplaced_ = false;
    int noteStart_ = -1;
    bool gaijiNote_ = false;
    int scriptClass_ = 0;
    int separator_ = 0; // 0 no line end seen, 1 ordinary line, 2 separator line
    int limit_ = kCellLimit;
    int o_ = 0;
    bool afterCR_ = false;
    bool begun_ = false;
    bool stopped_ = false; // at the stop of Continue, with units of the line left
    // The sideways characters; without a set, a bit per low byte of them: most units are passed over without
    // the list.
    const SidewaysSet* sideways_ = nullptr;
    std::array<uint64_t, 4> sidewaysBytes_{};
};

void LineClassifier::Begin() {
    begun_ = true;
    vertical_ = IsVerticalKey(ctx_, cells_[0].fontKey);
    sideways_ = SidewaysSet::For(ws_.Yokofont);
    for (size_t i = 0; !sideways_ && i < std::size(ws_.Yokofont) && ws_.Yokofont[i]; ++i)
        sidewaysBytes_[(ws_.Yokofont[i] >> 6) & 3] |= uint64_t{1} << (ws_.Yokofont[i] & 63);
    range() &= ~rs::PerLineBits;
    accentOpen_ = range() & rs::AccentOpen;
    plain_ = !ws_.Aozora || frontState() == 2;
    if (!ctx_.line.textBlock) {
        begun_ = false;
        return;
    }
    if (ctx_.search && !plain_) limit_ = SearchPieceLimit(reader_);
}

bool LineClassifier::Continue(int stop) {
    stopped_ = false;
    if (!begun_) return false;
    int& o = o_;
    bool& afterCR = afterCR_;
    while (!reader_.AtEnd()) {
        if (!afterCR) {
            ClassifySimpleUnits(std::min(limit_, stop));
            if (reader_.AtEnd()) break;
        }
        const char16_t m = reader_.Peek();
        // A CR not followed by an LF ends the line before the next unit.
        if (afterCR && m != kLF) break;
        // The line holds 4,096 units, or 4,097 when the last is a surrogate pair.
        if (o >= limit_ && !(o == kCellLimit && IsHighSurrogate(buf_[o - 1]) && IsLowSurrogate(m))) break;
        if (o >= stop) {
            stopped_ = true;
            return true;
        }
        const SourcePlace from{reader_.blocksAdvanced(), reader_.line(), reader_.pos()};
        reader_.Next();
        buf_[o] = m;
        CharCell& c = cells_[o];
        const fonts::FontSetKey key = c.fontKey;
        c = CharCell{};
        c.fontKey = key;
        const bool ends = Classify(o, m, from);
        afterCR = m == kCR;
        ++o;
        if (ends) break;
    }
    begun_ = false;
    return false;
}

// What Classify gives these units, without its dispatch: a body cell outside every decoration and range
// (scripts broken, sideways and tate-chu-yoko rules as for any visible unit), or the hidden cell of a ruby or
// a note that no "［" before it nests. The rules that look at the unit before act on the first unit only:
// after a simple unit they find nothing to do.
void LineClassifier::ClassifySimpleUnits(int end) {
    if (plain_ || accentOpen_ || o_ >= end || reader_.AtEnd()) return;
    const bool visible = !hidden();
    if (visible && ((layout() & (LayoutState::EmphasisOpen | LayoutState::SideLineOpen)) ||
                    (range() & rs::CellStyleBits)))
        return;
    const uint32_t flags = visible ? cf::Body : HiddenFlags();
    const bool rules = visible && vertical_;
    auto classify = [&](int o, char16_t m) {
        buf_[o] = m;
        CharCell& c = cells_[o];
        const fonts::FontSetKey key = c.fontKey;
        c = CharCell{};
        c.fontKey = key;
        c.flags = flags;
    };
    // The first unit.
    {
        const char16_t m = reader_.Peek();
        if (!kSimpleUnit(m) || (!visible && o_ > 0 && buf_[o_ - 1] == u'［')) return;
        classify(o_, m);
        if (rules) {
            ScriptBreak(o_, m);
            SidewaysRule(o_, m);
            if (ws_.AutoTate || ws_.TateReplace) TateChuYokoBefore(o_);
        }
        ++o_;
        reader_.Next();
    }
    while (o_ < end && !reader_.AtEnd()) {
        const std::u16string_view rest = reader_.RestOfLine();
        const int take = std::min<int>(static_cast<int>(rest.size()), end - o_);
        int k = 0, o = o_;
        for (; k < take; ++k, ++o) {
            const char16_t m = rest[static_cast<size_t>(k)];
            if (!kSimpleUnit(m)) break;
            classify(o, m);
            if (rules) SidewaysRule(o, m);
        }
        o_ = o;
        reader_.Skip(k);
        if (k < static_cast<int>(rest.size()) || k == 0) return;
    }
}

int16_t LineClassifier::Finish() {
    int& o = o_;
    if (!ctx_.line.textBlock) return 0;
    if (o > 0 && reader_.AtEnd()) cells_[o - 1].styleFlags |= cs::TextEnd;
    if (accentOpen_) {
        range() |= rs::AccentOpen;
    } else {
        range() &= ~rs::AccentOpen;
    }
    CollectHeading(o);
    if (ws_.Aozora) FrontMatter(o);
    return static_cast<int16_t>(o);
}

// Nothing is open at the stop, no rule at the line's end or after it can change the cells classified so
// far or the carried state, and the units from a few before the stop to a few after it affect only their own
// cells. Later units of the line may join, group and take ruby among themselves, but carry no note, accent
// bracket or unit that asks for shaping: the cells so far are those the whole line's classification gives.
// groupsLater: a later unit may start a tate-chu-yoko group. 1 quiet, 0 not at this stop but perhaps a few
// units later, -1 not on this line, 2 quiet but for the notes later, which may reach back or change the
// state: the cells so far are the whole line's once the rest is classified too.
int LineClassifier::StoppedQuietly(bool& groupsLater) {
    groupsLater = false;
    if (!stopped_) return -1;
    constexpr uint32_t kLoud = rs::BoldToLineEnd | rs::PictureInLine | rs::NextHeading1 | rs::NextHeading2 |
                               rs::NextHeading3 | rs::HideText | rs::CellStyleBits | rs::NeedsShaping |
                               rs::BlockBox | rs::BlockBoxEnds;
    if ((range() & kLoud) || (ws_.Aozora && frontState() != 3)) return -1;
    if (depth_ != 0 || inRuby_ || accentOpen_ || noteStart_ >= 0 || pendingBar_ >= 0 || o_ < kQuietBeforeStop)
        return 0;
    for (int k = o_ - kQuietBeforeStop; k < o_; ++k)
        if (!AffectsOnlyItsCell(buf_[k])) return 0;
    SourceReader ahead = reader_;
    bool notesLater = false;
    int o = o_;
    for (; o < limit_ && o < o_ + kQuietBeforeStop && !ahead.AtEnd(); ++o, ahead.Next()) {
        const char16_t u = ahead.Peek();
        if (IsLineEnd(u)) return 1;
        if (!AffectsOnlyItsCell(u)) return 0;
    }
    // The rest a store line at a time; most units are passed over at a glance.
    while (o < limit_ && !ahead.AtEnd()) {
        const std::u16string_view rest = ahead.RestOfLine();
        const int take = std::min<int>(static_cast<int>(rest.size()), limit_ - o);
        for (int k = 0; k < take; ++k) {
            const char16_t u = rest[static_cast<size_t>(k)];
            if (kPassedAhead(u)) continue;
            if (IsLineEnd(u)) return notesLater ? 2 : 1;
            switch (u) {
            case u'［':
            case u'］':
                notesLater = true;
                break;
            case u'〔':
            case u'〕':
            case 0x3099:
            case 0x309A:
            case 0x309B:
            case 0x309C:
                return -1;
            default:
                if (u >= 0x0E01 && u <= 0x0E5B) return -1;
                if (u <= 0xFF || u == u'！' || u == u'？') groupsLater = true;
            }
        }
        o += take;
        ahead.Skip(take);
    }
    return notesLater ? 2 : 1;
}

bool LineClassifier::Classify(int o, char16_t m, SourcePlace from) {
    if (o > 0 && IsLowSurrogate(m) && IsHighSurrogate(buf_[o - 1])) {
        ClassifyPair(o);
        return false;
    }
    if (m == u'\t') {
        cells_[o].flags = hidden() && !plain_ ? HiddenFlags() : cf::Tab;
        return false;
    }
    if (IsLineEnd(m)) return ClassifyLineEnd(o, m);
    if (plain_) {
        ClassifyPlain(o, m);
        return false;
    }
    return ClassifyAozora(o, m, from);
}

void LineClassifier::ClassifyPair(int o) {
    CharCell& lo = cells_[o];
    CharCell& hi = cells_[o - 1];
    const bool hide = hidden() && !plain_;
    lo.styleFlags = hi.styleFlags;
    lo.flags = cf::ClusterEnd;
    hi.flags = cf::ClusterStart;
    const char16_t h = buf_[o - 1], l = buf_[o];
    if (h == 0xDB40 && (l & 0xFF00) == 0xDD00) {
        // An ideographic variation selector joins the character before it.
        lo.styleFlags |= cs::IvsUnit;
        hi.styleFlags |= cs::IvsUnit;
        hi.flags = cf::ClusterMember;
        lo.flags = cf::ClusterMember | cf::ClusterEnd;
        if (o >= 2 && (cells_[o - 2].flags & cf::ClusterEnd)) {
            cells_[o - 2].flags &= ~cf::ClusterEnd;
        } else if (o > 1) {
            cells_[o - 2].flags = (cells_[o - 2].flags & ~cf::Body) | cf::ClusterMember | cf::ClusterStart;
        } else {
            cells_[0].flags = cf::ClusterMember | cf::ClusterStart;
        }
    } else {
        lo.flags = cf::ClusterMember | cf::ClusterEnd;
        hi.flags = cf::ClusterMember | cf::ClusterStart;
        const bool skinTone = h == 0xD83C && l >= 0xDFFB && l <= 0xDFFF;
        if (ws_.Ligature && o >= 2 && (buf_[o - 2] == 0x200D || skinTone)) {
            hi.flags = cf::ClusterMember;
            lo.flags = cf::ClusterMember | cf::ClusterEnd | cf::JoinedEmoji;
            OpenJoinedCluster(o - 2);
        }
    }
    if (hide) {
        lo.flags |= cf::Hidden;
        hi.flags |= cf::Hidden;
    }
}

void LineClassifier::SeparatorAtLineEnd(int lastBodyIndex) {
    separator_ = lastBodyIndex < 0 ? 1 : text::ClassifyDashLine(buf_.data(), lastBodyIndex);
    if ((range() & rs::HideText) && lastBodyIndex >= 0) cells_[lastBodyIndex].flags |= cf::GroupEnd;
}

bool LineClassifier::ClassifyLineEnd(int o, char16_t m) {
    if (autoTcy()) TateChuYokoBefore(o);
    CharCell& c = cells_[o];
    c.flags = 0;
    c.styleFlags = m == kLF ? cs::LineFeed : cs::CarriageReturn;
    c.advance = 0;
    if (ws_.Aozora) {
        const bool crlf = m == kLF && o > 0 && buf_[o - 1] == kCR;
        SeparatorAtLineEnd(crlf ? o - 2 : o - 1);
        // A one-line bold ends with its source line.
        if (range() & rs::BoldToLineEnd) range() &= ~(rs::Bold | rs::BoldToLineEnd);
    }
    // A picture of this line is above the lines that follow.
    if (range() & rs::PictureInLine) range() = (range() & ~rs::PictureInLine) | rs::PictureAbove;
    result_ |= LineComposeResult::LineEndReached;
    return m == kLF;
}

void LineClassifier::SidewaysListed(int o, char16_t m) {
    if (range() & rs::TateChuYoko) return;
    for (size_t i = 0; i < std::size(ws_.Yokofont) && ws_.Yokofont[i]; ++i) {
        if (ws_.Yokofont[i] == m) {
            cells_[o].flags |= cf::Sideways;
            cells_[o].styleFlags |= cs::Yokogumi;
            return;
        }
    }
}

void LineClassifier::ClassifyPlain(int o, char16_t m) {
    cells_[o].flags = cf::Body;
    cells_[o].styleFlags = 0;
    JoinBmpEmoji(o, m);
    if (!vertical_) return;
    ScriptBreak(o, m);
    if (frontState() != 2) SidewaysRule(o, m);
    if (ws_.AutoTate || ws_.TateReplace) TateChuYokoBefore(o);
}

// The character that ends at cell last takes in the joined emoji unit after it: a cluster loses its end
// there, a single character starts a joined cluster.
void LineClassifier::OpenJoinedCluster(int last) {
    CharCell& before = cells_[last];
    if (before.flags & cf::ClusterEnd) {
        before.flags &= ~cf::ClusterEnd;
        int start = last;
        while (start > 0 && !(cells_[start].flags & cf::ClusterStart))
            --start;
        cells_[start].flags |= cf::JoinedEmoji;
    } else {
        before.flags = (before.flags & ~cf::Body) | cf::ClusterMember | cf::ClusterStart | cf::JoinedEmoji;
    }
}

void LineClassifier::JoinEmojiUnit(int o, char16_t m) {
    if (!ws_.Ligature || o == 0 || (cells_[o].flags & cf::Hidden)) return;
    static constexpr std::u16string_view kZwjExtenders = u"\u2620\u2640\u2642\u2695\u2696\u2708\u2764";
    CharCell& before = cells_[o - 1];
    if (m == 0xFE0E || m == 0xFE0F || m == 0x200D) {
        OpenJoinedCluster(o - 1);
        cells_[o].flags = cf::ClusterMember | cf::ClusterEnd | cf::JoinedEmoji;
    } else if (kZwjExtenders.find(m) != std::u16string_view::npos && buf_[o - 1] == 0x200D &&
               (before.flags & cf::ClusterEnd)) {
        before.flags &= ~cf::ClusterEnd;
        cells_[o].flags = cf::ClusterMember | cf::ClusterEnd | cf::JoinedEmoji;
    }
}

void LineClassifier::ClassifyVisible(int o, char16_t m) {
    // Most units stand outside every decoration and range: a plain body cell.
    const bool plainCell = !(layout() & (LayoutState::EmphasisOpen | LayoutState::SideLineOpen)) &&
                           !(range() & rs::CellStyleBits);
    if (plainCell) cells_[o].flags = cf::Body;
    const bool hid = !plainCell && ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
    if (vertical_ && !hid) {
        ScriptBreak(o, m);
        Kunojiten(o);
        SidewaysRule(o, m);
        if (ws_.AutoTate || ws_.TateReplace) TateChuYokoBefore(o);
    }
    if (ws_.DashReplace && !hid && m == 0x2015) {
        cells_[o].flags = (cells_[o].flags & ~cf::Body) | cf::DashCell;
    }
}

void LineClassifier::ClassifyVoicedMark(int o, char16_t m) {
    const bool hid = ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
    const bool voiced = m == 0x3099 || m == 0x309B;
    if (vertical_ && !hid) {
        if (o == 0) return;
        const char16_t base = buf_[o - 1];
        const bool kana = platform::CharTypeCtype3(base) & (platform::kC3Hiragana | platform::kC3Katakana);
        if (!kana && !(voiced && base == u'井')) return;
        // The kana and its mark are drawn as one composed character.
        for (int k : {o - 1, o}) {
            cells_[k].flags = (cells_[k].flags & ~(cf::Body | cf::Sideways)) | cf::Hidden | cf::StyledTarget;
            cells_[k].styleFlags &= ~cs::Yokogumi;
        }
        cells_[o].flags |= cf::GroupEnd;
        buf_[o] = voiced ? u'\u3099' : u'\u309A';
        return;
    }
    range() |= rs::NeedsShaping;
}

bool LineClassifier::ClassifyAozora(int o, char16_t m, SourcePlace from) {
    CharCell& c = cells_[o];
    const char16_t t = o > 0 ? buf_[o - 1] : 0;
    switch (m) {
    case u'《':
        if (depth_ == 0 && !inRuby_) {
            rubyOpen_ = o;
            barBeforeRuby_ = pendingBar_;
            if (pendingBar_ >= 0) barFlags_ = cells_[pendingBar_].flags;
        }
        if (pendingBar_ >= 0) cells_[pendingBar_].flags = cf::Hidden | cf::GroupEnd;
        pendingBar_ = -1;
        c.flags = cf::Hidden;
        if (depth_ == 0) inRuby_ = true;
        return false;
    case u'》':
        if (depth_ >= 1) {
            c.flags = cf::Hidden;
        } else if (inRuby_ && rubyOpen_ == o - 1) {
            // An empty "《》" names the brackets themselves (the legend's "《》：ルビ"): text, not a ruby.
            inRuby_ = false;
            if (barBeforeRuby_ >= 0) cells_[barBeforeRuby_].flags = barFlags_;
            pendingBar_ = barBeforeRuby_;
            ApplyRangeStateToCell(buf_, cells_, o - 1, layout(), range());
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
        } else if (inRuby_) {
            c.flags = cf::Hidden | ((range() & rs::HideText) ? 0 : cf::GroupEnd);
            inRuby_ = false;
        } else {
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
        }
        return false;
    case u'「':
    case u'」':
        if (hidden()) {
            c.flags = HiddenFlags();
        } else {
            if (autoTcy()) TateChuYokoBefore(o);
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
        }
        return false;
    case u'〔':
        if (hidden()) {
            c.flags = cf::Hidden;
        } else {
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
            accentOpen_ = true;
            accentIndex_ = o;
            accentReplaced_ = false;
        }
        return false;
    case u'〕':
        if (hidden()) {
            c.flags = cf::Hidden;
            return false;
        }
        if (accentOpen_ && accentReplaced_) {
            const uint32_t f =
                cf::Hidden | cf::GroupEnd | ((range() & rs::TateChuYoko) ? cf::TateChuYoko : 0);
            c.flags = f;
            if (accentIndex_ >= 0) cells_[accentIndex_].flags = f;
        } else {
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
            if (vertical_) TateChuYokoBefore(o);
        }
        accentOpen_ = false;
        accentIndex_ = -1;
        accentReplaced_ = false;
        return false;
    case 0x3099:
    case 0x309A:
    case 0x309B:
    case 0x309C:
        if (hidden()) {
            c.flags = cf::Hidden;
        } else {
            ClassifyVoicedMark(o, m);
        }
        return false;
    case u'＃':
        if (t != u'［') {
            if (hidden()) {
                c.flags = HiddenFlags();
            } else {
                ClassifyVisible(o, m);
            }
            return false;
        }
        if (hidden()) {
            ++depth_;
            cells_[o - 1].styleFlags = 0;
            c.flags = HiddenFlags();
            return false;
        }
        // A top-level note starts.
        cells_[o - 1].flags = HiddenFlags();
        cells_[o - 1].styleFlags = 0;
        cells_[o - 1].code = cells_[o - 1].value = 0;
        c.flags = HiddenFlags();
        depth_ = 1;
        noteStart_ = o - 1;
        gaijiNote_ = o >= 2 && text::IsGaijiIntroducer(buf_[o - 2]);
        return false;
    case u'］':
        if (inRuby_) {
            c.flags = cf::Hidden;
            if (depth_ > 0) --depth_;
            return false;
        }
        if (depth_ == 1) {
            c.flags = HiddenFlags() | cf::GroupEnd;
            depth_ = 0;
            return CloseNote(o, from);
        }
        if (depth_ > 1) {
            c.flags = cf::Hidden;
            --depth_;
            return false;
        }
        if (vertical_) TateChuYokoBefore(o);
        ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
        return false;
    case u'｜':
        if (autoTcy()) TateChuYokoBefore(o);
        if (hidden()) {
            c.flags = cf::Hidden;
        } else {
            ApplyRangeStateToCell(buf_, cells_, o, layout(), range());
            pendingBar_ = o;
        }
        return false;
    default:
        break;
    }
    if (m >= 0x0E01 && m <= 0x0E5B) range() |= rs::NeedsShaping;
    if (accentOpen_ && text::ApplyCombiningSequence(buf_.data(), o)) accentReplaced_ = true;
    if (hidden()) {
        c.flags = HiddenFlags();
        if (vertical_) Kunojiten(o);
        if (t == u'［') ++depth_;
        return false;
    }
    ClassifyVisible(o, buf_[o]);
    JoinBmpEmoji(o, buf_[o]);
    return false;
}

bool LineClassifier::CloseNote(int e, SourcePlace from) {
    const int s = noteStart_;
    noteStart_ = -1;
    if (s < 0) return false; // a "］" that closes no top-level note
    const text::TextPosition at =
        text::MakeTextPosition(ctx_.blockNumber + from.blocksAdvanced, from.line, from.pos);
    const size_t headingsBefore = ctx_.headings.entries.size();
    const int16_t r = RecognizeInlineAnnotation(ctx_, static_cast<int16_t>(e), static_cast<int16_t>(s),
                                                !ctx_.search && NavigationMode ? at : 0);
    CharCell& closing = cells_[e];
    if (r >= kNoteRecognised) {
        if ((range() & rs::HideText) && r != kNoteCaptionStart) closing.flags &= ~cf::GroupEnd;
        if (ctx_.headings.entries.size() > headingsBefore) ctx_.headings.entries.back().position = at - 6;
        return closing.styleFlags & cs::ForcedBreak;
    }
    if (gaijiNote_) {
        if (!ResolveGaijiNote(s, e)) ShowNoteAsText(s, e);
        return false;
    }
    const std::u16string_view note(buf_.data() + s, e - s + 1);
    bool keep = false;
    for (std::u16string_view w : KeptHiddenNoteWords())
        keep = keep || note.find(w) != std::u16string_view::npos;
    auto bang = [](char16_t u) { return u == u'！' || u == u'？'; };
    auto ascii = [](char16_t u) { return u == u'!' || u == u'?'; };
    for (size_t i = 0; i + 1 < note.size() && !keep; ++i) {
        keep = (bang(note[i]) && bang(note[i + 1])) || (ascii(note[i]) && ascii(note[i + 1]));
    }
    if (ws_.IgnoredNote && !keep) {
        ShowNoteAsText(s, e);
    } else {
        closing.styleFlags |= cs::UnknownNote;
    }
    return false;
}

// A gaiji note's introducer cell becomes the character the note names.
bool LineClassifier::ResolveGaijiNote(int s, int e) {
    CharCell& intro = cells_[s - 1];
    const text::GaijiNoteCode code = text::LookUpGaijiNote(std::u16string_view(buf_.data() + s, e - s + 1));
    switch (code.kind) {
    case text::GaijiNoteCode::Named:
        intro.flags = (intro.flags & ~cf::Body) | cf::GaijiNamed;
        intro.code = static_cast<uint16_t>(code.row);
        return true;
    case text::GaijiNoteCode::Plane:
        intro.flags = (intro.flags & ~cf::Body) | (code.plane == 3 ? cf::GaijiPlane1 : cf::GaijiPlane2);
        intro.code = static_cast<uint16_t>(code.rowIndex * 96 + code.cell);
        return true;
    case text::GaijiNoteCode::Unicode:
        intro.flags = (intro.flags & ~cf::Body) | cf::GaijiUnicode;
        intro.code = code.units[0];
        intro.value = code.units[1];
        return true;
    case text::GaijiNoteCode::None:
        break;
    }
    return false;
}

void LineClassifier::ShowNoteAsText(int s, int e) {
    for (int i = s; i <= e; ++i)
        cells_[i].flags = (cells_[i].flags & ~cf::Hidden) | cf::Body;
    cells_[e].flags &= ~cf::GroupEnd;
}

int LineClassifier::FirstLineEndCell(int count) const {
    for (int i = 0; i < count; ++i) {
        if (cells_[i].styleFlags & (cs::CarriageReturn | cs::LineFeed)) return i;
    }
    return count;
}

void LineClassifier::CollectHeading(int count) {
    static constexpr struct {
        uint32_t bit;
        int16_t level;
    } kLevels[] = {{rs::NextHeading1, 1}, {rs::NextHeading2, 2}, {rs::NextHeading3, 3}};
    if (!(range() & (rs::NextHeading1 | rs::NextHeading2 | rs::NextHeading3)) || ctx_.headings.Full()) return;
    std::u16string heading = PlainText(buf_, 0, FirstLineEndCell(count));
    if (heading.empty()) return;
    for (auto level : kLevels) {
        if (!(range() & level.bit)) continue;
        range() &= ~level.bit;
        const DisplayLine& line = ctx_.line;
        ctx_.headings.Add(level.level,
                          text::MakeTextPosition(ctx_.blockNumber, line.lineIndex, line.charIndex),
                          std::move(heading));
        return;
    }
}

void LineClassifier::HideLine(int count) {
    const int end = FirstLineEndCell(count);
    for (int i = 0; i < end; ++i) {
        cells_[i].flags = cf::Hidden;
        cells_[i].styleFlags &= ~cs::Yokogumi;
    }
    if (end > 0) cells_[end - 1].flags |= cf::GroupEnd;
}

void LineClassifier::FrontMatter(int& count) {
    uint32_t& l = layout();
    const int state = frontState();
    if (state == 3) return;
    auto setState = [&](int next) { l = (l & ~LayoutState::FrontMatterMask) | static_cast<uint32_t>(next); };
    const uint32_t cover = ws_.AozoraCover ? LayoutState::NewPage : 0;
    int c = separator_;
    if (c == 0) {
        int dashes = 0;
        while (dashes < count && buf_[dashes] == u'-')
            ++dashes;
        c = dashes == count && count >= 10 ? 2 : 1;
    }
    const bool startsEmpty = count > 0 && IsLineEnd(buf_[0]);

    if (ctx_.continuation) {
        if ((state == 1 || state == 2) && ((state == 2 && c == 1) || c == 2)) HideLine(count);
        int now = state;
        if (c == 2 && state == 2) {
            setState(3);
            return;
        }
        if (c == 2 && state == 1) {
            setState(2);
            now = 2;
        }
        if (now == 0 || now == 1) setState((now & ~1) | (startsEmpty ? 1 : 0));
        return;
    }

    switch (state) {
    case 0:
        if (!startsEmpty) {
            ctx_.titles.Add(PlainText(buf_, 0, FirstLineEndCell(count)));
            return;
        }
        // The empty line after the title: what follows decides whether an explanation block comes.
        if (reader_.AtEnd() || IsLineEnd(reader_.Peek())) return;
        if (reader_.Peek() != u'-' || ws_.AozoraComment) {
            setState(3);
            l |= cover;
            return;
        }
        {
            SourceReader look = reader_;
            while (!look.AtEnd() && look.Peek() == u'-')
                look.Next();
            if (look.AtEnd() || IsLineEnd(look.Peek())) {
                setState(1);
            } else {
                setState(3);
                l |= cover;
            }
        }
        return;
    case 1:
        if (c == 2) {
            HideLine(count);
            setState(2);
        } else {
            setState(3);
            ctx_.state.paragraphFlags |= ParagraphFlags::NoExplanationBlock;
        }
        return;
    case 2:
        HideLine(count);
        if (c != 2) return;
        setState(3);
        if (!ws_.AozoraCover) return;
        // The cover ends here: the empty lines after it go with it, and the body starts on a new page.
        l |= LayoutState::NewPage;
        while (!reader_.AtEnd() && IsLineEnd(reader_.Peek()) && count < kCellLimit) {
            buf_[count] = reader_.Peek();
            reader_.Next();
            CharCell& cell = cells_[count];
            const fonts::FontSetKey key = cell.fontKey;
            cell = CharCell{};
            cell.fontKey = key;
            cell.flags = cf::Hidden;
            ++count;
        }
        cells_[count - 1].flags |= cf::GroupEnd;
        if (reader_.AtEnd()) cells_[count - 1].styleFlags |= cs::TextEnd;
        return;
    default:
        return;
    }
}

int16_t ClassifyLineCells(ComposeContext& ctx, uint16_t& result) {
    LineClassifier classifier(ctx, result);
    return classifier.Run();
}

PartialClassification::PartialClassification(ComposeContext& ctx, uint16_t& result)
    : classifier_(std::make_unique<LineClassifier>(ctx, result)) {
    classifier_->Begin();
}

PartialClassification::~PartialClassification() = default;

bool PartialClassification::Continue(int stop) {
    return classifier_->Continue(stop);
}

int PartialClassification::StoppedQuietly(bool& groupsLater) {
    return classifier_->StoppedQuietly(groupsLater);
}

int PartialClassification::Count() const {
    return classifier_->Count();
}

int16_t PartialClassification::Finish() {
    return classifier_->Finish();
}

} // namespace compose
