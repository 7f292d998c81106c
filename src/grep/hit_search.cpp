#include "grep/hit_search.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/document_search.h"
#include "pageview/search_numbers.h"
#include "pageview/search_pattern.h"
#include "platform/ui/message_box.h"

namespace grep {

namespace {

using pageview::PageFrame;
using pageview::TextArea;

constexpr uint16_t kGoesOn = 0x1, kContinues = 0x2;
constexpr std::u16string_view kRegexCaption = u"正規表現";

bool EndsSourceLine(const compose::DisplayLine& l) {
    return !(l.lineFlags & kGoesOn);
}
bool IsMiddlePiece(const compose::DisplayLine& l) {
    return (l.lineFlags & (kGoesOn | kContinues)) == (kGoesOn | kContinues);
}

// The area after a, across pages; null at the end of the layout.
struct AreaCursor {
    PageFrame* page = nullptr;
    TextArea* area = nullptr;
    explicit operator bool() const { return area != nullptr; }
    AreaCursor Next() const {
        if (!area) return {};
        if (area->next) return {page, area->next.get()};
        for (PageFrame* p = page->next; p; p = p->next) {
            if (p->firstArea) return {p, p->firstArea.get()};
        }
        return {};
    }
};

bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// The gathered text of one area: prefix [0, a), own text [a, a + b), continuation [a + b, size).
class AreaText {
public:
    AreaText(bool gaiji, bool accent) {
        options_.gaiji = gaiji;
        options_.accent = accent;
        options_.lineNumbers = true;
    }

    geometry::LineTextBuffer buffer;
    int32_t a = 0, b = 0;

    void Gather(const std::vector<const TextArea*>& open, const AreaCursor& at, int32_t& lineCounter) {
        buffer.Clear();
        // Prefix: the trailing pieces of the open source line in the areas before this one.
        buffer.lineCounter = lineCounter;
        for (const TextArea* area : open) {
            const compose::DisplayLine* from = area->firstLine.get();
            for (const compose::DisplayLine* l = from; l; l = pageview::LineAfter(*l))
                if (EndsSourceLine(*l)) from = pageview::LineAfter(*l);
            uint32_t state = area->startRangeState;
            for (const compose::DisplayLine* l = from; l; l = pageview::LineAfter(*l))
                geometry::CopyLineText(*l, buffer, options_, state);
        }
        a = static_cast<int32_t>(buffer.text.size());
        // The area's own lines advance the counter.
        buffer.lineCounter = lineCounter;
        uint32_t state = at.area->startRangeState;
        const compose::DisplayLine* last = nullptr;
        for (const compose::DisplayLine* l = at.area->firstLine.get(); l; l = pageview::LineAfter(*l)) {
            geometry::CopyLineText(*l, buffer, options_, state);
            last = l;
        }
        lineCounter = buffer.lineCounter;
        b = static_cast<int32_t>(buffer.text.size()) - a;
        // Continuation: the later areas' lines up to the end of the last source line.
        if (last && !EndsSourceLine(*last)) {
            for (AreaCursor c = at.Next(); c; c = c.Next()) {
                uint32_t st = c.area->startRangeState;
                bool done = false;
                for (const compose::DisplayLine* l = c.area->firstLine.get(); l;
                     l = pageview::LineAfter(*l)) {
                    geometry::CopyLineText(*l, buffer, options_, st);
                    if (EndsSourceLine(*l)) {
                        done = true;
                        break;
                    }
                }
                if (done) break;
            }
        }
        buffer.lineCounter = lineCounter;
    }

    int32_t Size() const { return static_cast<int32_t>(buffer.text.size()); }
    char16_t At(int32_t i) const { return buffer.text[static_cast<size_t>(i)]; }
    int32_t LineNumber(int32_t i) const {
        return buffer.lineNumbers.empty() ? 1
                                          : buffer.lineNumbers[static_cast<size_t>(std::min(i, Size() - 1))];
    }

    int32_t LineStart(int32_t p) const {
        int32_t i = p - 1;
        if (p < Size() && At(p) == u'\n' && p >= 1 && At(p - 1) == u'\r') i = p - 2;
        for (; i >= 0; --i)
            if (IsLineBreak(At(i))) return i + 1;
        return 0;
    }
    int32_t LineEnd(int32_t p) const {
        for (int32_t i = p; i < Size(); ++i) {
            if (At(i) == u'\r') return i + 1 < Size() && At(i + 1) == u'\n' ? i + 2 : i + 1;
            if (At(i) == u'\n') return i + 1;
        }
        return Size();
    }

private:
    geometry::LineTextOptions options_;
};

// Gives each area's gathered text to visit (which returns false to end the search) and keeps the open
// source line between areas.
template <class Visit> bool WalkAreas(const HitSearchRequest& q, bool withPrefix, Visit&& visit) {
    GrepDocument& doc = *q.document;
    AreaText text(q.gaiji, q.accent);
    std::vector<const TextArea*> open;
    int32_t lineCounter = 1;
    for (PageFrame* page = doc.view.firstPage; page; page = page->next) {
        pageview::ClearPageSelection(*page, 1);
        for (TextArea* area = page->firstArea.get(); area; area = area->next.get()) {
            static const std::vector<const TextArea*> kNone;
            text.Gather(withPrefix ? open : kNone, {page, area}, lineCounter);
            if (!visit(text)) return false;
            const compose::DisplayLine* first = area->firstLine.get();
            if (!area->lastLine || EndsSourceLine(*area->lastLine)) {
                open.clear();
            } else if (first && !IsMiddlePiece(*first)) {
                open.assign(1, area);
            } else {
                open.push_back(area);
            }
        }
        if (q.cancel && q.cancel()) return true;
    }
    return true;
}

class HitWriter {
public:
    explicit HitWriter(const HitSearchRequest& q) : q_(q) {}
    // False when the list takes no more rows.
    bool Add(const AreaText& t, int32_t lineStart, int32_t lineEnd, int32_t offset, int32_t length,
             int32_t lineNumber) {
        GrepDocument& doc = *q_.document;
        const MatchRange range{offset, length};
        if (doc.startNewRecord || lineNumber != doc.lastHitLine) {
            std::u16string_view line(t.buffer.text.data() + lineStart,
                                     static_cast<size_t>(lineEnd - lineStart));
            // A file is recorded with its first row: files without a hit take no memory.
            if (!file_) file_ = AddHitFile(*q_.list, q_.path, q_.title, q_.author);
            if (!AppendHitRow(*q_.list, *file_, lineNumber, line, range)) return false;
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
        std::u16string folded = needle;
        if (!caseSensitive)
            for (char16_t& c : folded)
                c = FoldSearchUnit(c);
        const int32_t n = static_cast<int32_t>(folded.size());
        WalkAreas(q, true, [&](const AreaText& t) {
            const int32_t size = t.Size();
            for (int32_t d = 0; d < t.b;) {
                const int32_t p = t.a + d;
                int32_t i = 0;
                while (i < n && p + i < size) {
                    char16_t c = t.At(p + i);
                    if (!caseSensitive) c = FoldSearchUnit(c);
                    if (c != folded[static_cast<size_t>(i)]) break;
                    ++i;
                }
                bool match = i == n;
                if (match && st.WordUnit) {
                    if (p > 0 && !IsWordDelimiter(t.At(p - 1))) match = false;
                    if (p + n < size && !IsWordDelimiter(t.At(p + n))) match = false;
                }
                if (!match) {
                    ++d;
                    continue;
                }
                const int32_t start = t.LineStart(p), end = t.LineEnd(p);
                if (!writer.Add(t, start, end, p - start, n, t.LineNumber(p))) {
                    tooMany = true;
                    return false;
                }
                d += n;
            }
            return true;
        });
        return tooMany ? kSearchTooManyHits : kSearchDone;
    }

    const std::u16string pattern = pageview::RewritePatternForCrlf(needle, true);
    const char16_t* options = caseSensitive ? u"m" : u"mi";
    platform::BRegexp* slot = nullptr;
    bool firstCall = true;
    int last = 0;
    WalkAreas(q, true, [&](const AreaText& t) {
        const char16_t* base = t.buffer.text.data();
        for (int32_t d = 0; d < t.b;) {
            const int32_t p = t.a + d;
            const int32_t start = t.LineStart(p), end = t.LineEnd(p);
            std::u16string message;
            last = st.library.boMatch(firstCall ? pattern.c_str() : nullptr, options, base + start, base + p,
                                      base + end, 0, &slot, &message);
            if (last < 0 && firstCall) ReportRegexError(q, message);
            firstCall = false;
            if (last > 0 && slot) {
                const int32_t ms = static_cast<int32_t>(slot->startp - base);
                const int32_t me = static_cast<int32_t>(slot->endp - base);
                const int32_t length = std::max(1, me - ms);
                const int32_t ls = t.LineStart(ms), le = t.LineEnd(ms);
                if (!writer.Add(t, ls, le, ms - ls, length, t.LineNumber(ms))) {
                    tooMany = true;
                    return false;
                }
                d = std::max(d + 1, ms + length - t.a);
            } else {
                d = std::max(d + 1, end - t.a);
            }
        }
        return true;
    });
    if (slot && st.library.bRegfree) st.library.bRegfree(slot);
    if (tooMany) return kSearchTooManyHits;
    return last < 0 ? kSearchRegexFailed : kSearchDone;
}

int GrepSearchRecords(const HitSearchRequest& q) {
    const SearchDialogState& st = *q.state;
    const pageview::ColumnSearchConditions& cond = st.columns;
    HitWriter writer(q);
    std::vector<std::u16string> patterns(cond.regex.size());
    bool anyRegex = false;
    for (size_t i = 0; i < cond.regex.size(); ++i) {
        if (!cond.regex[i].Enabled) continue;
        anyRegex = true;
        const char16_t* raw = cond.regex[i].RegexPattern.data();
        patterns[i] = pageview::RewritePatternForCrlf(std::u16string_view(raw), true);
    }
    if (anyRegex && !st.library.boMatch) return kSearchDone; // no library: nothing is searched
    platform::BRegexp* slot = nullptr;
    bool failed = false, shown = false, tooMany = false;
    int32_t carry = 0;

    struct Hit {
        int32_t offset, length;
    };
    std::vector<Hit> hits;
    WalkAreas(q, false, [&](const AreaText& t) {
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
            while (content < e && !IsLineBreak(t.At(content)))
                ++content;
            const int32_t re = t.LineEnd(rs);
            const int32_t L = re - rs;
            hits.clear();
            bool holds = false, fails = false;
            for (int32_t q2 = rs; q2 < re && !fails; ++q2) {
                const int32_t c = q2 - rs + 1;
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
                    int m = st.library.boMatch(patterns[i].c_str(), u"m", base + rs, base + q2, base + re, 1,
                                               &slot, &message);
                    if (m > 0 && slot) {
                        hits.push_back(
                            {q2 - rs, std::max<int32_t>(1, static_cast<int32_t>(slot->endp - slot->startp))});
                        holds = true;
                    } else {
                        if (m < 0) {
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
                    return !field.empty() && pageview::IsDecimalText(field) &&
                           pageview::CompareNumbers(value, field, op);
                });
                checkFields(cond.text, [](std::u16string_view value, std::u16string_view field, auto op) {
                    return GrepCompareStrings(value, field, op);
                });
            }
            if (holds && !fails) {
                for (const Hit& h : hits) {
                    if (!writer.Add(t, rs, re, h.offset, h.length, t.LineNumber(rs))) {
                        tooMany = true;
                        return false;
                    }
                }
            }
            pos = re;
            if (re <= rs) break;
        }
        carry = e - b; // the continuation was read with this area's last record
        return true;
    });
    if (slot && st.library.bRegfree) st.library.bRegfree(slot);
    if (tooMany) return kSearchTooManyHits;
    return failed ? kSearchRegexFailed : kSearchDone;
}

} // namespace grep
