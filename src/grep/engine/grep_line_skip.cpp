#include "grep/engine/grep_line_skip.h"

#include <array>
#include <bit>
#include <numeric>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "compose/source_reader.h"
#include "geometry/line_text.h"
#include "grep/hit_prefilter.h"
#include "pageview/page_view.h"
#include "settings/window_settings.h"
#include "text/gaiji_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace grep {

namespace {

// Longer lines may be cut into several display lines.
constexpr size_t kLongestQuietLine = 2048;
// A text whose lines meet more state words than this composes the rest.
constexpr size_t kMostRecords = 64;

enum QuietKind : uint8_t {
    kNotQuiet = 0,
    kQuiet = 1,    // composed as plain text whatever stands around it
    kRubyMark = 2, // 《》｜: hides the reading within its own line only
    kHeld = 3,     // quiet, and the unit the search needs a line to hold
};

// Units whose classification reads no state word and writes none: it sets the flags of their own
// cell alone (tate-chu-yoko, sideways and dash cells among them). Notes, gaiji markers, accent
// brackets, sound marks, the hyphen of a separator line, tabs, Thai and surrogates all stay out.
const std::array<uint8_t, 0x10000>& QuietKinds() {
    static const auto kinds = [] {
        std::array<uint8_t, 0x10000> k{};
        auto span = [&k](char16_t from, char16_t to) {
            for (uint32_t c = from; c <= to; ++c)
                k[c] = kQuiet;
        };
        span(0x3041, 0x3096); // hiragana (the sound marks 3099-309C stay out)
        span(0x309D, 0x309E);
        span(0x30A1, 0x30FA); // katakana
        span(0x30FC, 0x30FE);
        span(0x4E00, 0x9FFF); // kanji
        span(0x3000, 0x3002); // ideographic space, comma, full stop
        span(0x3005, 0x3007);
        span(0x300C, 0x3011); // 「」『』【】
        span(0x0020, 0x007E); // ASCII (the hyphen is taken out below)
        span(0x3008, 0x3009); // 〈〉
        span(0x301C, 0x301F); // 〜〝〟
        span(0x2010, 0x2026); // dashes, quotes, leaders
        span(0x25A0, 0x25FF); // geometric shapes
        span(0x2605, 0x2606); // ★☆
        span(0xFF01, 0xFF5E); // full-width ASCII (the note brackets and the bar are set below)
        for (char16_t c : std::u16string_view(u"・×"))
            k[c] = kQuiet;
        for (char16_t c : std::u16string_view(u"-［］＃"))
            k[c] = kNotQuiet;
        for (char16_t c : std::u16string_view(u"《》｜"))
            k[c] = kRubyMark;
        for (uint32_t c = 0; c < 0x10000; ++c)
            if (text::IsGaijiIntroducer(static_cast<char16_t>(c))) k[c] = kNotQuiet;
        return k;
    }();
    return kinds;
}

bool SameState(const pageview::ComposerState& a, const pageview::ComposerState& b) {
    return a.layoutState == b.layoutState && a.rangeState == b.rangeState && a.carry == b.carry &&
           a.paragraphFlags == b.paragraphFlags && a.extentMin == b.extentMin && a.extentMax == b.extentMax;
}

size_t Recorded(const pageview::PageView& view) {
    return view.headings.entries.size() + static_cast<size_t>(view.titleLines.count);
}

// A reading without a bar takes the kanji before it as its base.
bool IsKanji(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || c == u'々';
}

// The length of an emphasis note "［＃「X」に傍点］" at units[at] whose X, of quiet units other than
// brackets, stands right before it, from units[from] on; 0 for none. Its target found, the note only
// marks the target's cells and shows nothing.
size_t EmphasisNoteAt(std::u16string_view units, size_t at, size_t from,
                      const std::array<uint8_t, 0x10000>& kinds) {
    constexpr std::u16string_view kOpen = u"［＃「", kClose = u"」に傍点］";
    if (units.substr(at, kOpen.size()) != kOpen) return 0;
    const size_t target = at + kOpen.size();
    const size_t close = units.find(kClose, target);
    if (close == std::u16string_view::npos) return 0;
    const size_t n = close - target;
    if (n == 0 || at < from + n) return 0;
    for (size_t k = target; k < close; ++k) {
        const uint8_t kind = kinds[units[k]];
        if ((kind != kQuiet && kind != kHeld) || units[k] == u'「' || units[k] == u'」') return 0;
    }
    if (units.substr(at - n, n) != units.substr(target, n)) return 0;
    return close + kClose.size() - at;
}

// Neither a caption that hides text nor an accent section that combines letters is open.
bool TextIsUnits(const pageview::ComposerState& s) {
    return !(s.rangeState & (compose::RangeState::HideText | compose::RangeState::AccentOpen));
}

// The first place from pos on that holds one of the units, or the size.
template <class... Units> size_t NextOf(std::u16string_view units, size_t pos, Units... wanted) {
#if defined(__SSE2__)
    const char16_t* p = units.data();
    for (; pos + 8 <= units.size(); pos += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(wanted))))), ...);
        if (const int mask = _mm_movemask_epi8(any))
            return pos + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; pos < units.size(); ++pos)
        if (((units[pos] == wanted) || ...)) return pos;
    return units.size();
}

// Calls span(units, shown) for the pieces of a line marked kLineTextFromSource through its LF, in order:
// its bars, readings (with their brackets) and emphasis notes are not shown.
template <class Span> void ForEachSourceSpan(const compose::DisplayLine& line, Span&& span) {
    const text::TextBlock* block = line.textBlock;
    int index = line.lineIndex;
    size_t pos = line.charIndex < 0 ? 0 : static_cast<size_t>(line.charIndex);
    char16_t closing = 0; // of the reading or the note not shown
    while (block) {
        const std::u16string_view units = text::LineText(*block, index);
        size_t from = pos;
        for (; pos < units.size(); ++pos) {
            // The units that change nothing, passed eight at a time.
            pos = closing ? NextOf(units, pos, u'\n', closing, closing)
                          : NextOf(units, pos, u'\n', u'《', u'［', u'｜');
            if (pos >= units.size()) break;
            const char16_t c = units[pos];
            if (c == u'\n') {
                span(units.substr(from, pos + 1 - from), true);
                return;
            }
            if (closing) {
                if (c != closing) continue;
                span(units.substr(from, pos + 1 - from), false);
                closing = 0;
                from = pos + 1;
            } else if (c == u'《' || c == u'［' || c == u'｜') {
                span(units.substr(from, pos - from), true);
                from = pos;
                if (c != u'｜') {
                    closing = c == u'《' ? u'》' : u'］';
                } else {
                    span(units.substr(pos, 1), false);
                    from = pos + 1;
                }
            }
        }
        span(units.substr(from), !closing);
        pos = 0;
        if (++index >= block->lineCount) {
            block = block->next;
            index = 0;
        }
    }
}

} // namespace

int32_t CopySourceLineText(const compose::DisplayLine& line, geometry::LineTextBuffer& out, bool lineNumbers,
                           bool positions) {
    if (positions && out.sourcePositions.size() > out.text.size())
        out.sourcePositions.resize(out.text.size());
    int32_t linePosition = 0, written = 0;
    ForEachSourceSpan(line, [&](std::u16string_view units, bool shown) {
        const auto n = static_cast<int32_t>(units.size());
        if (n == 0) return;
        if (shown) {
            out.text.append(units);
            if (positions) {
                const size_t at = out.sourcePositions.size();
                out.sourcePositions.resize(at + static_cast<size_t>(n));
                std::iota(out.sourcePositions.begin() + static_cast<std::ptrdiff_t>(at),
                          out.sourcePositions.end(), out.sourceCounter);
                const size_t lineAt = out.linePositions.size();
                out.linePositions.resize(lineAt + static_cast<size_t>(n));
                std::iota(out.linePositions.begin() + static_cast<std::ptrdiff_t>(lineAt),
                          out.linePositions.end(), linePosition);
            }
            if (lineNumbers)
                out.lineNumbers.insert(out.lineNumbers.end(), static_cast<size_t>(n), out.lineCounter);
            written += n;
        }
        out.sourceCounter += n;
        linePosition += n;
    });
    if (positions) out.sourcePositions.push_back(out.sourceCounter);
    return written;
}

LineSkipFigures& SkipFigures() {
    static LineSkipFigures figures;
    return figures;
}

bool LineSkipper::Key::operator==(const Key& o) const {
    return position == o.position && SameState(state, o.state) && extentLeft == o.extentLeft &&
           areaExtent == o.areaExtent && lineLength == o.lineLength && paragraphFormat == o.paragraphFormat &&
           lineFlags == o.lineFlags && unit == o.unit && continueLayout == o.continueLayout &&
           shape == o.shape;
}

void LineSkipper::Finish() {
    SkipFigures().skipped.fetch_add(skipped_, std::memory_order_relaxed);
    SkipFigures().fromSource.fetch_add(fromSource_, std::memory_order_relaxed);
    SkipFigures().mismatches.fetch_add(mismatches_, std::memory_order_relaxed);
    skipped_ = mismatches_ = fromSource_ = 0;
}

void LineSkipper::Start(const HitPrefilter* filter, int lineUnit) {
    filter_ = lineUnit >= 0 && filter && !filter->SpansLines() ? filter : nullptr;
    lineUnit_ = lineUnit;
    if (!filter_) return;
    if (filter_->Id() != tablesFor_) {
        tables_.clear();
        records_.clear();
        tablesFor_ = filter_->Id();
    }
    bySequence_ = filter_->HasSequence();
    const size_t slot = bySequence_ ? 0 : static_cast<size_t>(lineUnit);
    if (tables_.size() <= slot) tables_.resize(slot + 1);
    auto& table = tables_[slot];
    if (!table) {
        // The quiet kinds with the units the search needs a line to hold told apart (a ruby mark among them
        // is not quiet: its line's text is not its units); with a sequence, the quiet kinds alone.
        table = std::make_unique<Tables>();
        table->kinds = QuietKinds();
        table->plain.fill(0);
        for (uint32_t u = 0; u < 0x10000; ++u) {
            const auto c = static_cast<char16_t>(u);
            uint8_t& k = table->kinds[u];
            if (!bySequence_ && filter_->IsLineUnit(c, lineUnit)) k = k == kQuiet ? kHeld : kNotQuiet;
            if (k == kQuiet && !(bySequence_ && filter_->IsSearchUnit(c)))
                table->plain[u >> 6] |= uint64_t{1} << (u & 63);
        }
    }
    kinds_ = table.get();
}

uint8_t LineSkipper::Shape(const compose::DisplayLine& line, pageview::SourcePosition& next, bool& holds,
                           bool& fromSource, bool& marked) const {
    holds = false;
    fromSource = true;
    marked = false;
    // The rest of a source line cut at the cell limit belongs to the hits of its first part.
    if (line.lineFlags & compose::kLineContinuesParagraph) return 0;
    const std::array<uint8_t, 0x10000>& kinds = kinds_->kinds;
    const std::array<uint64_t, 0x10000 / 64>& plain = kinds_->plain;
    size_t count = 0;
    bool cr = false, lf = false;
    // The matches of the search text's start, read through with each ruby mark and reading kept and
    // dropped: every text the line may show is covered.
    uint32_t partial = 0, beforeReading = 0;
    bool inReading = false;
    // The simple rubies: a bar, the base after it and the reading.
    bool bar = false;
    size_t base = 0, reading = 0;
    char16_t before = 0;
    bool marks = false; // an emphasis note
    // The loader stores the text in pieces of fixed length: a source line may run on into the next
    // stored line or block, as the composer reads it.
    const text::TextBlock* block = line.textBlock;
    int index = line.lineIndex;
    size_t pos = line.charIndex < 0 ? 0 : static_cast<size_t>(line.charIndex);
    while (block && !lf) {
        const std::u16string_view units = text::LineText(*block, index);
        const size_t pieceStart = pos; // where the line's units begin in this stored line
        for (; pos < units.size(); ++pos) {
            // A run of plain units: each counts, sits in a base or a reading, and ends any match.
            size_t end = pos;
            while (end < units.size() && (plain[units[end] >> 6] >> (units[end] & 63)) & 1)
                ++end;
            if (end > pos) {
                if (cr || count + (end - pos) > kLongestQuietLine) return 0;
                count += end - pos;
                if (inReading) {
                    reading += end - pos;
                } else if (bar) {
                    base += end - pos;
                }
                before = units[end - 1];
                partial = 0;
                pos = end;
                if (pos == units.size()) break;
            }
            const char16_t c = units[pos];
            if (c == u'\n') {
                lf = true;
                ++pos;
                break;
            }
            if (cr || count >= kLongestQuietLine) return 0; // a CR alone ends a line; a long one may be cut
            if (c == u'\r') {
                cr = true;
                continue;
            }
            if (c == u'［') {
                // An emphasis note: its units are read through kept and dropped, as a reading's are.
                const size_t note = !inReading && !bar ? EmphasisNoteAt(units, pos, pieceStart, kinds) : 0;
                if (note == 0 || count + note > kLongestQuietLine) return 0;
                marks = true;
                marked = true;
                count += note;
                const uint32_t beforeNote = partial;
                for (size_t k = pos; k < pos + note; ++k) {
                    if (bySequence_) {
                        partial = filter_->Step(partial, units[k]);
                        holds = holds || filter_->Whole(partial);
                    } else {
                        holds = holds || filter_->IsLineUnit(units[k], lineUnit_);
                    }
                }
                partial |= beforeNote;
                before = u'］';
                pos += note - 1;
                continue;
            }
            const uint8_t kind = kinds[c];
            // The first unit is text that shows (a ruby mark there could hide the whole line).
            if (kind == kNotQuiet || (count == 0 && kind == kRubyMark)) return 0;
            ++count;
            if (kind == kRubyMark) {
                marked = true;
                if (c == u'《') {
                    if (inReading && bySequence_) return 0;
                    fromSource = fromSource && !inReading;
                    inReading = true;
                    beforeReading = partial;
                    fromSource = fromSource && (bar ? base > 0 : IsKanji(before));
                    bar = false;
                    reading = 0;
                } else if (c == u'》') {
                    fromSource = fromSource && inReading && reading > 0;
                } else {
                    fromSource = fromSource && !inReading && !bar;
                    bar = true;
                    base = 0;
                }
            } else {
                holds = holds || kind == kHeld;
                if (inReading) {
                    ++reading;
                } else if (bar) {
                    ++base;
                }
            }
            before = c;
            if (!bySequence_) {
                if (c == u'》') inReading = false;
                continue;
            }
            if (kind == kRubyMark) {
                partial |= filter_->Step(partial, c);
                if (c == u'》' && inReading) {
                    partial |= beforeReading;
                    inReading = false;
                }
            } else {
                partial = filter_->Step(partial, c);
            }
            holds = holds || filter_->Whole(partial);
        }
        if (lf) break;
        pos = 0;
        if (++index >= block->lineCount) {
            block = block->next;
            index = 0;
        }
    }
    if (!lf) return 0;
    fromSource = fromSource && !inReading && !bar;
    const compose::SourceReader after(block, index, static_cast<int>(pos));
    // The text's last line ends the layout.
    if (after.AtEnd()) return 0;
    next = {after.block(), static_cast<int16_t>(after.line()), static_cast<int16_t>(after.pos())};
    return static_cast<uint8_t>((count == 0 ? 1 : 2) + (cr ? 0 : 2) + (marks ? 4 : 0));
}

uint16_t LineSkipper::Compose(compose::DisplayLine& line, pageview::ComposeRequest& r,
                              pageview::ComposerState& s, const pageview::ComposeLineFn& compose,
                              const pageview::PageView& view) {
    pageview::SourcePosition next;
    // The front matter (title lines, the explanation block) reads its lines' units: its lines are
    // always composed.
    const bool settled =
        r.settings && (!r.settings->Aozora || (s.layoutState & compose::LayoutState::FrontMatterMask) == 3);
    bool holds = false, simple = false, marked = false;
    const uint8_t shape = filter_ && settled ? Shape(line, next, holds, simple, marked) : 0;
    // Without the notation a line's rubies and notes are text.
    const bool fromSource = holds && simple && TextIsUnits(s) && (!marked || r.settings->Aozora);
    if (shape == 0 || (holds && !fromSource)) return compose(line, r, s);
    const Key key{s,
                  line.position,
                  r.extentLeft,
                  r.areaExtent,
                  r.lineLength,
                  line.paragraphFormat,
                  line.lineFlags,
                  r.unit,
                  r.continueLayout,
                  shape};
    const Record* found = nullptr;
    // A key is recorded once at most.
    for (const Record& rec : records_)
        if (rec.key == key) {
            found = &rec;
            break;
        }
    LineSkipFigures& figures = SkipFigures();
    const bool check = figures.check.load(std::memory_order_relaxed);
    if (found && !check) {
        s = found->state;
        line.lineFlags = found->lineFlags;
        r.next = next;
        r.advance = found->advance;
        if (fromSource) {
            line.lineFlags |= compose::kLineTextFromSource;
            ++fromSource_;
        } else {
            ++skipped_;
        }
        return found->result;
    }
    const size_t before = Recorded(view);
    const uint32_t rangeBefore = s.rangeState;
    const uint16_t result = compose(line, r, s);
    const bool plain = Recorded(view) == before && !line.markRanges && r.next.block == next.block &&
                       r.next.line == next.line && r.next.column == next.column;
    if (found) {
        bool same = plain && SameState(s, found->state) && result == found->result &&
                    line.lineFlags == found->lineFlags && r.advance == found->advance;
        if (fromSource) {
            // The composed line's text against its units less the rubies.
            geometry::LineTextOptions options;
            options.gaiji = filter_->Gaiji();
            options.accent = filter_->Accent();
            geometry::LineTextBuffer composed, units;
            uint32_t state = rangeBefore;
            const int32_t n = geometry::CopyLineText(line, composed, options, state);
            same = same && state == rangeBefore && n == CopySourceLineText(line, units, false) &&
                   composed.text == units.text && composed.sourcePositions == units.sourcePositions &&
                   composed.linePositions == units.linePositions;
            line.lineFlags |= compose::kLineTextFromSource;
            ++fromSource_;
        } else {
            ++skipped_;
        }
        if (!same) ++mismatches_;
    } else if (plain && records_.size() < kMostRecords) {
        records_.push_back({key, s, result, line.lineFlags, r.advance});
    }
    return result;
}

} // namespace grep
