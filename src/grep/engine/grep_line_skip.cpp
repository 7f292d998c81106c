#include "grep/engine/grep_line_skip.h"

#include <array>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "compose/source_reader.h"
#include "grep/hit_prefilter.h"
#include "pageview/page_view.h"
#include "settings/window_settings.h"
#include "text/gaiji_tables.h"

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

} // namespace

LineSkipFigures& SkipFigures() {
    static LineSkipFigures figures;
    return figures;
}

bool LineSkipper::Key::operator==(const Key& o) const {
    return SameState(state, o.state) && position == o.position && extentLeft == o.extentLeft &&
           areaExtent == o.areaExtent && lineLength == o.lineLength && paragraphFormat == o.paragraphFormat &&
           lineFlags == o.lineFlags && unit == o.unit && continueLayout == o.continueLayout &&
           shape == o.shape;
}

void LineSkipper::Finish() {
    SkipFigures().skipped.fetch_add(skipped_, std::memory_order_relaxed);
    SkipFigures().mismatches.fetch_add(mismatches_, std::memory_order_relaxed);
    skipped_ = mismatches_ = 0;
}

void LineSkipper::Start(const HitPrefilter* filter, int lineUnit) {
    filter_ = lineUnit >= 0 && filter && !filter->SpansLines() ? filter : nullptr;
    records_.clear();
    if (!filter_) return;
    if (filter_->Id() != tablesFor_) {
        tables_.clear();
        tablesFor_ = filter_->Id();
    }
    if (tables_.size() <= static_cast<size_t>(lineUnit)) tables_.resize(static_cast<size_t>(lineUnit) + 1);
    bySequence_ = filter_->HasSequence();
    if (bySequence_) {
        kinds_ = &QuietKinds();
        return;
    }
    auto& table = tables_[static_cast<size_t>(lineUnit)];
    if (!table) {
        // The quiet kinds less the units the search needs a line to hold.
        table = std::make_unique<std::array<uint8_t, 0x10000>>(QuietKinds());
        for (uint32_t c = 0; c < 0x10000; ++c)
            if (filter_->IsLineUnit(static_cast<char16_t>(c), lineUnit)) (*table)[c] = kNotQuiet;
    }
    kinds_ = table.get();
}

uint8_t LineSkipper::Shape(const compose::DisplayLine& line, pageview::SourcePosition& next) const {
    // The rest of a source line cut at the cell limit belongs to the hits of its first part.
    if (line.lineFlags & compose::kLineContinuesParagraph) return 0;
    const std::array<uint8_t, 0x10000>& kinds = *kinds_;
    size_t count = 0;
    bool cr = false, lf = false;
    // The matches of the search text's start, read through with each ruby mark and reading kept and
    // dropped: every text the line may show is covered.
    uint32_t partial = 0, beforeReading = 0;
    bool inReading = false;
    // The loader stores the text in pieces of fixed length: a source line may run on into the next
    // stored line or block, as the composer reads it.
    const text::TextBlock* block = line.textBlock;
    int index = line.lineIndex;
    size_t pos = line.charIndex < 0 ? 0 : static_cast<size_t>(line.charIndex);
    while (block && !lf) {
        const std::u16string_view units = text::LineText(*block, index);
        for (; pos < units.size(); ++pos) {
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
            // The first unit is text that shows (a ruby mark there could hide the whole line).
            if (kinds[c] == kNotQuiet || (count == 0 && kinds[c] != kQuiet)) return 0;
            ++count;
            if (!bySequence_) continue;
            if (kinds[c] == kRubyMark) {
                if (c == u'《') {
                    if (inReading) return 0;
                    inReading = true;
                    beforeReading = partial;
                }
                partial |= filter_->Step(partial, c);
                if (c == u'》' && inReading) {
                    partial |= beforeReading;
                    inReading = false;
                }
            } else {
                partial = filter_->Step(partial, c);
            }
            if (filter_->Whole(partial)) return 0;
        }
        if (lf) break;
        pos = 0;
        if (++index >= block->lineCount) {
            block = block->next;
            index = 0;
        }
    }
    if (!lf) return 0;
    const compose::SourceReader after(block, index, static_cast<int>(pos));
    // The text's last line ends the layout.
    if (after.AtEnd()) return 0;
    next = {after.block(), static_cast<int16_t>(after.line()), static_cast<int16_t>(after.pos())};
    return static_cast<uint8_t>((count == 0 ? 1 : 2) + (cr ? 0 : 2));
}

uint16_t LineSkipper::Compose(compose::DisplayLine& line, pageview::ComposeRequest& r,
                              pageview::ComposerState& s, const pageview::ComposeLineFn& compose,
                              const pageview::PageView& view) {
    pageview::SourcePosition next;
    // The front matter (title lines, the explanation block) reads its lines' units: its lines are
    // always composed.
    const bool settled =
        r.settings && (!r.settings->Aozora || (s.layoutState & compose::LayoutState::FrontMatterMask) == 3);
    const uint8_t shape = filter_ && settled ? Shape(line, next) : 0;
    if (shape == 0) return compose(line, r, s);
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
    for (const Record& rec : records_)
        if (rec.key == key) found = &rec;
    LineSkipFigures& figures = SkipFigures();
    const bool check = figures.check.load(std::memory_order_relaxed);
    if (found && !check) {
        s = found->state;
        line.lineFlags = found->lineFlags;
        r.next = next;
        r.advance = found->advance;
        ++skipped_;
        return found->result;
    }
    const size_t before = Recorded(view);
    const uint16_t result = compose(line, r, s);
    const bool plain = Recorded(view) == before && !line.markRanges && r.next.block == next.block &&
                       r.next.line == next.line && r.next.column == next.column;
    if (found) {
        const bool same = plain && SameState(s, found->state) && result == found->result &&
                          line.lineFlags == found->lineFlags && r.advance == found->advance;
        if (!same) ++mismatches_;
        ++skipped_;
    } else if (plain && records_.size() < kMostRecords) {
        records_.push_back({key, s, result, line.lineFlags, r.advance});
    }
    return result;
}

} // namespace grep
