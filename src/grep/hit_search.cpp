/*
 * Runs one document's search and turns the places found into rows of the hit list.
 * GrepSearchDocument looks for plain text or a regular expression, GrepSearchRecords checks column
 * conditions line by line. Both have WalkAreas hand them the document as AreaText pieces and pass
 * their hits to a HitWriter. Whether a hit opens a row or joins the last one depends on
 * lastHitLine and startNewRecord in the GrepDocument, so hits of one line must arrive one after
 * another. A visitor that returns false ends the walk, and the result code is then worked out from
 * flags the visitor set.
 */
#include "grep/hit_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "grep/hit_prefilter.h"
#include "pageview/document_search.h"
#include "pageview/search_numbers.h"
#include "pageview/search_pattern.h"
#include "pageview/search_walk.h"
#include "platform/ui/message_box.h"

namespace grep {

namespace {

using pageview::PageFrame;

constexpr std::u16string_view kRegexCaption = u"正規表現";

bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// FoldSearchUnit of every unit, looked up once.
const std::array<char16_t, 0x10000>& FoldTable() {
    // Built at the first call and kept for the process; the language makes threads that meet here
    // wait for a single build. With two bytes for each of 65536 units the table takes 128 KB.
    static const auto table = [] {
        std::array<char16_t, 0x10000> t{};
        for (uint32_t c = 0; c < 0x10000; ++c)
            t[c] = pageview::FoldSearchUnit(static_cast<char16_t>(c));
        return t;
    }();
    return table;
}

// Per unit: whether it is the only unit FoldSearchUnit maps to its fold (a search for it is a search for
// the unit itself).
const std::array<bool, 0x10000>& AloneInItsFold() {
    static const auto table = [] {
        const std::array<char16_t, 0x10000>& folds = FoldTable();
        // The count stops at 2 because it is held in a byte: 257 units sharing one fold would
        // otherwise wrap round to 1 and look like a unit alone.
        std::array<uint8_t, 0x10000> count{};
        for (uint32_t c = 0; c < 0x10000; ++c)
            count[folds[c]] = static_cast<uint8_t>(std::min(count[folds[c]] + 1, 2));
        std::array<bool, 0x10000> t{};
        // Both tests are needed. If two letters fold to the same unit its count is 2 and neither
        // qualifies; a unit that folds to another one does not qualify even where nothing else
        // shares that fold.
        for (uint32_t c = 0; c < 0x10000; ++c)
            t[c] = folds[c] == c && count[c] == 1;
        return t;
    }();
    return table;
}

// The first place in [from, to) that holds unit, or to.
int32_t FindUnit(const char16_t* text, int32_t from, int32_t to, char16_t unit) {
    int32_t p = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    // The bound p + 8 <= to keeps the 16-byte load inside the range; the load itself needs no
    // alignment.
    for (; p + 8 <= to; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        // The mask has one bit per byte, so two per unit. If the unit at p + 3 is the first to
        // match, bits 6 and 7 are set, six zeros trail, and 6 / 2 gives 3.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, wanted));
        if (mask) return p + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    // Takes the last units, fewer than eight, or the whole range where SSE2 is not built in.
    for (; p < to; ++p)
        if (text[p] == unit) return p;
    return to;
}

// One unit of the shared search walk as the searches read it: prefix [0, a), the area's own text
// [a, a + b), continuation [a + b, size), each unit with its source line number.
class AreaText {
public:
    // Keeps references into the walk's unit and copies no text, so an AreaText must not outlive
    // the visit it was made for. With prefixLength 3 and ownEnd 10, a is 3 and b is 7: the area's
    // own units are 3 to 9.
    explicit AreaText(const pageview::SearchUnit& unit)
        : buffer(unit.buffer), a(unit.prefixLength), b(unit.ownEnd - unit.prefixLength), unit_(unit) {}

    const geometry::LineTextBuffer& buffer;
    const int32_t a, b;

    int32_t Size() const { return unit_.Size(); }
    char16_t At(int32_t i) const { return unit_.At(i); }
    // The number of the source line of the display line that unit i came from.
    int32_t LineNumber(int32_t i) const {
        const std::vector<pageview::SearchSegment>& segments = unit_.segments;
        if (segments.empty()) return 1;
        // A place at or past the end counts as the last unit. The search below finds the first
        // segment starting after the place and steps back one, which needs segments sorted by
        // textStart: with starts 0, 10 and 25, unit 12 gets the number of the segment at 10.
        const int32_t at = std::min(i, Size() - 1);
        auto after =
            std::upper_bound(segments.begin(), segments.end(), at,
                             [](int32_t v, const pageview::SearchSegment& s) { return v < s.textStart; });
        return after == segments.begin() ? segments.front().lineNumber : (after - 1)->lineNumber;
    }
    int32_t LineStart(int32_t p) const {
        int32_t i = p - 1;
        // On the second half of a CR LF pair the scan must begin before the CR, or the CR would be
        // taken for the end of the line before. In "ab\r\n" with p = 3 it begins at 1 and gives 0,
        // not 3.
        if (p < Size() && At(p) == u'\n' && p >= 1 && At(p - 1) == u'\r') i = p - 2;
        for (; i >= 0; --i)
            if (IsLineBreak(At(i))) return i + 1;
        return 0;
    }
    int32_t LineEnd(int32_t p) const { return unit_.LineEnd(p); }

private:
    const pageview::SearchUnit& unit_;
};

// Gives each area's text to visit (which returns false to end the search); the run's cancel is polled
// after every page.
// With lineFilter, a plain-text search's filter passes over display lines that cannot hold a hit.
template <class Visit>
void WalkAreas(const HitSearchRequest& q, bool withPrefix, bool lineFilter, Visit&& visit) {
    // Marks left on the pages by an earlier selection are cleared before the walk, whether or not
    // this search finds anything.
    GrepDocument& doc = *q.document;
    for (PageFrame* page = doc.view.firstPage; page; page = page->next)
        pageview::ClearPageSelection(*page, 1);
    pageview::SearchWalkOptions options;
    options.withPrefix = withPrefix;
    options.text.gaiji = q.gaiji;
    options.text.accent = q.accent;
    // The hits need the text and its lines' numbers only.
    options.text.positions = false;
    // AreaText::LineNumber reads the segments' line numbers, so these must be asked for here.
    options.unitSegments = false;
    options.segmentLineNumbers = true;
    // A negative lineUnit means that no unit can rule a line out, so every line is read. The
    // callback keeps q by reference, which holds because the walk ends before this function
    // returns.
    if (lineFilter && q.prefilter && doc.lineUnit >= 0)
        options.lineMayHit = [&q, unit = doc.lineUnit](const compose::DisplayLine& line) {
            return q.prefilter->LineMayHold(line, unit);
        };
    // Lines the layout left uncomposed for their text to be read from their source.
    options.sourceText = [](const compose::DisplayLine& line, geometry::LineTextBuffer& out) {
        return CopySourceLineText(line, out, false, false);
    };
    // Without a cancel function the walk goes on to its end. A cancelled walk sets no flag: the
    // searches then report kSearchDone with the rows found so far.
    pageview::WalkSearchUnits(
        doc.view, options, [&](pageview::SearchUnit& unit) { return visit(AreaText(unit)); },
        [&](int32_t) { return !(q.cancel && q.cancel()); });
}

// Gathers the hits of a line into one row. The line state is kept in the document and outlives the
// writer, so startNewRecord must be set before a new document is searched; otherwise a first hit
// whose line number equals lastHitLine would join the row of an earlier one.
class HitWriter {
public:
    explicit HitWriter(const HitSearchRequest& q) : q_(q) {}
    // False when the list takes no more rows.
    bool Add(const AreaText& t, int32_t lineStart, int32_t lineEnd, int32_t offset, int32_t length,
             int32_t lineNumber) {
        GrepDocument& doc = *q_.document;
        const MatchRange range{offset, length};
        // Searching "abc" in the line "abcabc" opens a row with the range {0, 3}; the second hit
        // has the same line number and only adds {3, 3} to that row.
        if (doc.startNewRecord || lineNumber != doc.lastHitLine) {
            std::u16string_view line(t.buffer.text.data() + lineStart,
                                     static_cast<size_t>(lineEnd - lineStart));
            // A file is recorded with its first row: files without a hit take no memory.
            if (!file_) file_ = AddHitFile(*q_.list, q_.path, q_.title, q_.author);
            if (!AppendHitRow(*q_.list, *file_, lineNumber, line, range)) return false;
            // Set after the row was taken, so that a refused row is not remembered as the last
            // one.
            doc.lastHitLine = lineNumber;
            doc.startNewRecord = 0;
            return true;
        }
        AddMatchToLastRow(*q_.list, range);
        return true;
    }

private:
    const HitSearchRequest& q_;
    std::optional<uint32_t> file_;
};

// A caller that gives regexMessage gets the text there and no box is shown; the box is for callers
// without one.
void ReportRegexError(const HitSearchRequest& q, const std::u16string& message) {
    if (q.regexMessage)
        *q.regexMessage = message;
    else
        ShowRegexMessage(message);
}

} // namespace

void ShowRegexMessage(const std::u16string& message) {
    platform::MessageBox(platform::kNoWindow, message, kRegexCaption, platform::kMbIconWarning);
}

char16_t FoldSearchUnit(char16_t c) {
    return pageview::FoldSearchUnit(c);
}

bool IsWordDelimiter(char16_t c) {
    return pageview::IsWordSeparator(c);
}

bool GrepCompareStrings(std::u16string_view value, std::u16string_view column, int op) {
    return pageview::CompareStrings(value, column, op);
}

// Searches for the dialog's text, plain or as a regular expression, and records each hit. Plain
// text is compared unit by unit here, expressions are left to the loaded library. An empty text or
// a missing library gives kSearchDone without a walk.
int GrepSearchDocument(const HitSearchRequest& q) {
    const SearchDialogState& st = *q.state;
    const std::u16string& needle = st.runSearchText;
    if (needle.empty()) return kSearchDone;
    HitWriter writer(q);
    const bool regex = st.RegularExpression != 0;
    if (regex && !st.library.boMatch) return kSearchDone; // no library: nothing is searched
    const bool caseSensitive = st.Uppercase != 0;
    bool tooMany = false;

    if (!regex) {
        // The search text is folded once here and the document's units through FoldTable during
        // the comparison; both sides must use the same fold to meet.
        std::u16string folded = needle;
        if (!caseSensitive)
            for (char16_t& c : folded)
                c = FoldSearchUnit(c);
        const int32_t n = static_cast<int32_t>(folded.size());
        const std::array<char16_t, 0x10000>& folds = FoldTable();
        // A first unit that only itself folds to is looked for directly, eight units at a time.
        const bool direct = caseSensitive || AloneInItsFold()[folded[0]];
        WalkAreas(q, true, true, [&](const AreaText& t) {
            const int32_t size = t.Size();
            const char16_t* text = t.buffer.text.data();
            // The line of the last hit: the next hits of a line need not look for its ends again.
            int32_t lineStart = 0, lineEnd = 0;
            // A hit must begin in the area's own text but may run on into the continuation, so
            // text that crosses an area's end is found from the area it begins in.
            for (int32_t d = 0; d < t.b;) {
                if (direct) {
                    // FindUnit gives the end of the own text when the unit is absent, which makes
                    // d equal to t.b and ends the loop.
                    d = FindUnit(text, t.a + d, t.a + t.b, folded[0]) - t.a;
                    if (d >= t.b) break;
                }
                const int32_t p = t.a + d;
                int32_t i = 0;
                while (i < n && p + i < size) {
                    char16_t c = t.At(p + i);
                    if (!caseSensitive) c = folds[c];
                    if (c != folded[static_cast<size_t>(i)]) break;
                    ++i;
                }
                bool match = i == n;
                if (match && st.WordUnit) {
                    // The prefix and continuation let the units on both sides be tested across an
                    // area's edge. Where there is no neighbour, at the very start or end of the
                    // text, that side counts as a word boundary.
                    if (p > 0 && !IsWordDelimiter(t.At(p - 1))) match = false;
                    if (p + n < size && !IsWordDelimiter(t.At(p + n))) match = false;
                }
                if (!match) {
                    ++d;
                    continue;
                }
                // p only grows, so the kept ends hold until p reaches lineEnd. Both start at 0,
                // which makes the first hit look them up.
                if (p >= lineEnd) {
                    lineStart = t.LineStart(p);
                    lineEnd = t.LineEnd(p);
                }
                const int32_t start = lineStart, end = lineEnd;
                if (!writer.Add(t, start, end, p - start, n, t.LineNumber(p))) {
                    tooMany = true;
                    return false;
                }
                // Goes on behind the hit, so hits do not overlap: "aa" in "aaaa" is found at 0 and
                // 2, not at 1.
                d += n;
            }
            return true;
        });
        return tooMany ? kSearchTooManyHits : kSearchDone;
    }

    const std::u16string pattern = pageview::RewritePatternForCrlf(needle, true);
    const char16_t* options = caseSensitive ? u"m" : u"mi";
    // Holds what the library made of the pattern. It is shared by all calls of the run and must
    // last until the walk is over.
    platform::BRegexp* slot = nullptr;
    // The pattern is passed with the run's first call; later calls pass null and rely on slot,
    // across areas too.
    bool firstCall = true;
    int last = 0;
    WalkAreas(q, true, false, [&](const AreaText& t) {
        const char16_t* base = t.buffer.text.data();
        for (int32_t d = 0; d < t.b;) {
            const int32_t p = t.a + d;
            const int32_t start = t.LineStart(p), end = t.LineEnd(p);
            std::u16string message;
            // The line's start is given apart from the place to search from, so the library knows
            // what stands before p in the line and need not take p for a line start.
            last = st.library.boMatch(firstCall ? pattern.c_str() : nullptr, options, base + start, base + p,
                                      base + end, 0, &slot, &message);
            firstCall = false;
            // A failure ends the run, so it is said whichever call met it (a line too complex comes late).
            if (last < 0) {
                ReportRegexError(q, message);
                return false;
            }
            if (last > 0 && slot) {
                const int32_t ms = static_cast<int32_t>(slot->startp - base);
                const int32_t me = static_cast<int32_t>(slot->endp - base);
                // An empty match counts as one unit, which gives the row a range to show and moves
                // the search on.
                const int32_t length = std::max(1, me - ms);
                // The match may begin later than p, so its line is looked up from the match
                // itself.
                const int32_t ls = t.LineStart(ms), le = t.LineEnd(ms);
                if (!writer.Add(t, ls, le, ms - ls, length, t.LineNumber(ms))) {
                    tooMany = true;
                    return false;
                }
                // With a = 3 and a match from 5 to 9, the length is 4 and d becomes 5 + 4 - 3 = 6.
                // The d + 1 makes sure of progress.
                d = std::max(d + 1, ms + length - t.a);
            } else {
                // Nothing matches from p to the line's end, so the rest of the line is skipped.
                d = std::max(d + 1, end - t.a);
            }
        }
        return true;
    });
    // Reached after a full, cancelled, failed or cut-off walk alike, so the library's memory is
    // given back once on each of these ways.
    if (slot && st.library.bRegfree) st.library.bRegfree(slot);
    if (tooMany) return kSearchTooManyHits;
    return last < 0 ? kSearchRegexFailed : kSearchDone;
}

// Treats each line as a record and its units as columns counted from 1. A record is a hit when at
// least one enabled condition holds and none fails; the matched places of all its conditions then
// go to the list.
int GrepSearchRecords(const HitSearchRequest& q) {
    const SearchDialogState& st = *q.state;
    const pageview::ColumnSearchConditions& cond = st.columns;
    HitWriter writer(q);
    std::vector<std::u16string> patterns(cond.regex.size());
    bool anyRegex = false;
    for (size_t i = 0; i < cond.regex.size(); ++i) {
        if (!cond.regex[i].Enabled) continue;
        anyRegex = true;
        // The pattern is read up to its zero unit, so the stored array must contain one. Entries
        // of disabled conditions stay empty but keep their place, since patterns and cond.regex
        // share an index.
        const char16_t* raw = cond.regex[i].RegexPattern.data();
        patterns[i] = pageview::RewritePatternForCrlf(std::u16string_view(raw), true);
    }
    if (anyRegex && !st.library.boMatch) return kSearchDone; // no library: nothing is searched
    platform::BRegexp* slot = nullptr;
    bool failed = false, shown = false, tooMany = false;
    // Units at the start of the coming areas that were already read as a continuation. After a
    // continuation of 15 units, an area of 6 is skipped whole and leaves 9; an area of 20 after it
    // is read from unit 9.
    int32_t carry = 0;

    struct Hit {
        int32_t offset, length;
    };
    std::vector<Hit> hits;
    WalkAreas(q, false, false, [&](const AreaText& t) {
        const int32_t b = t.b, e = t.Size();
        if (carry >= b) {
            carry -= b;
            return true;
        }
        const char16_t* base = t.buffer.text.data();
        int32_t pos = carry;
        while (pos < e) {
            const int32_t rs = t.LineStart(pos);
            int32_t content = rs;
            // Ends before the line break. Number and text fields must fit in front of it, while
            // expressions are given the line up to re.
            while (content < e && !IsLineBreak(t.At(content)))
                ++content;
            const int32_t re = t.LineEnd(rs);
            const int32_t L = re - rs;
            hits.clear();
            bool holds = false, fails = false;
            for (int32_t q2 = rs; q2 < re && !fails; ++q2) {
                const int32_t c = q2 - rs + 1;
                // A column past the record's end would never equal c, and its condition would pass
                // unnoticed instead of failing. Testing at the first unit is enough: with L = 5,
                // column 8 fails the record at once.
                auto columnTooFar = [&](int32_t column) { return q2 == rs && column > L; };
                for (size_t i = 0; i < cond.regex.size() && !fails; ++i) {
                    const auto& r = cond.regex[i];
                    if (!r.Enabled) continue;
                    if (columnTooFar(r.Column)) {
                        fails = true;
                        break;
                    }
                    if (r.Column != c) continue;
                    std::u16string message;
                    // The pattern is passed with every call here, because several conditions take
                    // turns with the one slot.
                    int m = st.library.boMatch(patterns[i].c_str(), u"m", base + rs, base + q2, base + re, 1,
                                               &slot, &message);
                    // The match must begin at the condition's column; the hit is the text it matched.
                    if (m > 0 && slot && slot->startp == base + q2) {
                        hits.push_back(
                            {q2 - rs, std::max<int32_t>(1, static_cast<int32_t>(slot->endp - slot->startp))});
                        holds = true;
                    } else {
                        if (m < 0) {
                            // The message is reported once per run. Unlike in the text search, the
                            // walk goes on: the record fails, later ones are still tried, and the
                            // run ends with kSearchRegexFailed unless the list fills up.
                            if (!shown) ReportRegexError(q, message);
                            shown = true;
                            failed = true;
                        }
                        fails = true;
                    }
                }
                // A number or text condition: a field of fixed length at its column, checked by accepts.
                auto checkFields = [&](const auto& fields, auto&& accepts) {
                    for (size_t i = 0; i < fields.size() && !fails; ++i) {
                        const auto& r = fields[i];
                        if (!r.Enabled) continue;
                        if (columnTooFar(r.Column)) {
                            fails = true;
                            break;
                        }
                        if (r.Column != c) continue;
                        // The field must lie wholly inside the record: with rs = 0, content = 10,
                        // column 8 and length 4, q2 is 7 and 7 + 4 = 11 fails. This check also
                        // keeps the view below within the buffer.
                        if (q2 + r.Length > content) {
                            fails = true;
                            break;
                        }
                        std::u16string_view field(base + q2, static_cast<size_t>(r.Length));
                        if (!accepts(std::u16string_view(r.Value.data()), field, r.Operator)) {
                            fails = true;
                            break;
                        }
                        hits.push_back({q2 - rs, r.Length});
                        holds = true;
                    }
                };
                checkFields(cond.number, [](std::u16string_view value, std::u16string_view field, auto op) {
                    // A field that is empty or not a decimal number fails whatever the operator,
                    // so "not equal" does not accept it either.
                    return !field.empty() && pageview::IsDecimalText(field) &&
                           pageview::CompareNumbers(value, field, op);
                });
                checkFields(cond.text, [](std::u16string_view value, std::u16string_view field, auto op) {
                    return GrepCompareStrings(value, field, op);
                });
            }
            // Hits are held back until the whole record was checked, since a condition at a later
            // column can still fail it. They share one line number, so the writer puts them in one
            // row.
            if (holds && !fails) {
                for (const Hit& h : hits) {
                    if (!writer.Add(t, rs, re, h.offset, h.length, t.LineNumber(rs))) {
                        tooMany = true;
                        return false;
                    }
                }
            }
            pos = re;
            // A record without length would leave pos where it was and repeat the same pass.
            if (re <= rs) break;
        }
        carry = e - b; // the continuation was read with this area's last record
        return true;
    });
    if (slot && st.library.bRegfree) st.library.bRegfree(slot);
    // A full list takes precedence over a failed expression when both happened.
    if (tooMany) return kSearchTooManyHits;
    return failed ? kSearchRegexFailed : kSearchDone;
}

} // namespace grep
