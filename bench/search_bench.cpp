// rekta-bench search FILE TEXT [--regex] [--case] [--word] [--ini INI] [--check]: lays the document out as
// the viewer does, searches forwards from the first page and prints the hit count, the current hit's page
// and both times. --check compares every hit's covered characters with the search text (plain searches)
// and the hit count with the non-overlapping occurrences in the text of all display lines joined.
#include <cstdio>
#include <string>

#include "bench.h"
#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "pageview/detached_layout.h"
#include "pageview/document_search.h"
#include "pageview/find_engine.h"
#include "pageview/page_frame.h"
#include "pageview/search_pattern.h"
#include "platform/base/strings.h"
#include "platform/regex/regex.h"

namespace {

using pageview::PageFrame;

// Filled by ReadHits and used by Run: the hits are compared one by one with the search text, and
// the joined text is searched again by CountOccurrences.
struct HitTexts {
    // One string per hit, not per selection range, so a hit that wraps over several display lines
    // is a single entry.
    std::vector<std::u16string> hits;
    std::u16string joined; // the text of every display line, in order
};

// Every hit's covered characters, read back from the display lines' ranges.
HitTexts ReadHits(pageview::PageView& view) {
    HitTexts out;
    geometry::LineTextOptions options;
    options.gaiji = options.accent = true;
    for (PageFrame* p = view.firstPage; p; p = p->next) {
        for (pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            // The state starts afresh from each area and is handed by reference from line to line,
            // so the lines must be read in order and none skipped.
            uint32_t state = a->startRangeState;
            for (compose::DisplayLine* l = a->firstLine.get(); l; l = pageview::LineAfter(*l)) {
                geometry::LineTextBuffer b;
                geometry::CopyLineText(*l, b, options, state);
                // No separator goes between lines, so an occurrence broken across two display
                // lines is still found in the joined text.
                out.joined += b.text;
                for (const compose::SelectionRange* r = l->selectionRanges.get(); r; r = r->next.get()) {
                    // A range without head continues the hit of an earlier line and appends to its
                    // string. The test for an empty list keeps back() valid when the very first
                    // range is such a continuation.
                    if (!r->head || out.hits.empty()) out.hits.emplace_back();
                    for (size_t i = 0; i < b.text.size(); ++i) {
                        // linePositions runs parallel to the text, and the range is half-open:
                        // start 3 with length 2 takes the units at positions 3 and 4.
                        const int32_t at = b.linePositions[i];
                        if (at >= r->start && at < r->start + r->length) out.hits.back() += b.text[i];
                    }
                }
            }
        }
    }
    return out;
}

// Counts independently of the document search, but with the same engine block, so the pattern and
// the case, word and regex switches are those the search ran with.
int64_t CountOccurrences(const std::u16string& text, const pageview::FindEngine& engine) {
    const auto& b = engine.block;
    const std::u16string_view needle(b.SearchText.data());
    int64_t n = 0;
    if (b.RegularExpression) {
        const std::u16string pattern = pageview::RewritePatternForCrlf(needle, true);
        platform::BRegexp* slot = nullptr;
        const char16_t* base = text.data();
        const int32_t size = static_cast<int32_t>(text.size());
        // Matches line by line. ls goes back to the start of the line holding i and le ends up
        // behind its line break, so after a hit the rest of the same line is searched with its
        // beginning still passed to the matcher.
        for (int32_t i = 0; i < size;) {
            int32_t ls = i;
            while (ls > 0 && base[ls - 1] != u'\r' && base[ls - 1] != u'\n')
                --ls;
            int32_t le = i;
            while (le < size && base[le] != u'\r' && base[le] != u'\n')
                ++le;
            // CR LF counts as one break: in "ab\r\ncd" the first line ends at 4. A lone CR or LF
            // adds 1, and a last line without a break adds nothing.
            if (le < size) le += (base[le] == u'\r' && le + 1 < size && base[le + 1] == u'\n') ? 2 : 1;
            std::u16string message;
            const int r = platform::BoMatch(pattern.c_str(), b.Uppercase ? u"m" : u"mi", base + ls, base + i,
                                            base + le, 0, &slot, &message);
            // An error (negative) is handled like no match: the scan goes on with the next line.
            if (r <= 0) {
                i = le;
                continue;
            }
            ++n;
            // Continues behind the match, but by at least one unit, since an empty match would
            // otherwise be found at the same place forever. A match from 5 to 8 continues at 8, an
            // empty one at 5 continues at 6.
            i = static_cast<int32_t>(slot->startp - base) + std::max<int32_t>(1, slot->endp - slot->startp);
        }
        platform::BRegfree(slot);
        return n;
    }
    std::u16string hay = text, pin(needle);
    if (!b.Uppercase) {
        for (char16_t& c : hay)
            c = pageview::FoldSearchUnit(c);
        for (char16_t& c : pin)
            c = pageview::FoldSearchUnit(c);
    }
    // An empty search text counts as 0; without that test find would keep succeeding without
    // moving on.
    for (size_t at = hay.find(pin); !pin.empty() && at != std::u16string::npos;) {
        // In word mode both neighbours must be separators, or the hit must touch the start or end
        // of the text.
        const bool word =
            !b.WordUnit ||
            ((at == 0 || pageview::IsWordSeparator(hay[at - 1])) &&
             (at + pin.size() >= hay.size() || pageview::IsWordSeparator(hay[at + pin.size()])));
        if (word) {
            ++n;
            at = hay.find(pin, at + pin.size());
        } else {
            // A rejected candidate is passed by one unit, not by its length, because a whole word
            // may begin inside it.
            at = hay.find(pin, at + 1);
        }
    }
    return n;
}

// Returns 2 for missing arguments, 1 when the document cannot be read, 3 when a check fails and 0
// otherwise; finding no hits is not a failure.
int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) return 2;
    const std::string path = args[0];
    std::string ini;
    bool regex = false, matchCase = false, word = false, check = false;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "--regex")
            regex = true;
        else if (args[i] == "--case")
            matchCase = true;
        else if (args[i] == "--word")
            word = true;
        else if (args[i] == "--check")
            check = true;
    }
    pageview::DetachedLayout layout;
    if (!bench::ReadIntoLayout(layout, path, ini, -1)) return 1;
    const std::u16string document = platform::Utf8ToUtf16(path);
    layout.Build();
    const double t0 = bench::NowMs();
    layout.Paginate();
    const double msPaginate = bench::NowMs() - t0;

    auto engine = pageview::ConstructFindEngine();
    const std::u16string needle = platform::Utf8ToUtf16(args[1]);
    platform::CopyToFixed(std::span<char16_t>(engine->block.SearchText), needle);
    engine->block.RegularExpression = regex ? 1 : 0;
    engine->block.Uppercase = matchCase ? 1 : 0;
    engine->block.WordUnit = word ? 1 : 0;
    layout.view.currentPage = layout.view.firstPage;
    pageview::SearchCall call;
    call.documentPath = document;
    const double t1 = bench::NowMs();
    pageview::SearchDocument(layout.view, *engine, call, true);
    const double msSearch = bench::NowMs() - t1;

    // Pages are numbered from 1; 0 remains when no page of the list is the hit page.
    int currentPage = 0, place = 1;
    for (PageFrame* p = layout.view.firstPage; p; p = p->next, ++place)
        if (p == layout.view.hitPage) currentPage = place;
    const HitTexts hits = ReadHits(layout.view);
    std::printf("file=%s pages=%d hits=%zu current_page=%d ms_paginate=%.1f ms_search=%.1f", path.c_str(),
                layout.PageCount(), hits.hits.size(), currentPage, msPaginate, msSearch);
    int rc = 0;
    if (check) {
        size_t wrong = 0;
        // A regular expression's hits need not equal the pattern, so for them the occurrence count
        // is the whole check.
        if (!regex) {
            for (const std::u16string& h : hits.hits) {
                std::u16string a = h, b = needle;
                if (!matchCase) {
                    for (char16_t& c : a)
                        c = pageview::FoldSearchUnit(c);
                    for (char16_t& c : b)
                        c = pageview::FoldSearchUnit(c);
                }
                if (a != b) ++wrong;
            }
        }
        const int64_t expected = CountOccurrences(hits.joined, *engine);
        std::printf(" check_text_mismatches=%zu check_occurrences=%lld", wrong,
                    static_cast<long long>(expected));
        if (wrong || expected != static_cast<int64_t>(hits.hits.size())) rc = 3;
    }
    std::printf("\n");
    return rc;
}

bench::BenchCommand kSearch("search", "FILE TEXT [--regex] [--case] [--word] [--ini INI] [--check]", Run);

} // namespace
