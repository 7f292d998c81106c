#include "text/source_lines.h"

#include <algorithm>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

namespace {

// Breaks ended in units[0, end), given whether the unit before them was a CR; afterCr is updated.
int32_t CountBreaks(std::u16string_view units, size_t end, bool& afterCr) {
    int32_t n = 0;
    end = std::min(end, units.size());
    const char16_t* p = units.data();
    size_t i = 0;
    while (i < end) {
#if defined(__SSE2__)
        // Eight units without a CR or an LF at a time: they end nothing and leave no CR before.
        const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
        bool skipped = false;
        while (i + 8 <= end) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)))) break;
            i += 8;
            skipped = true;
        }
        if (skipped) afterCr = false;
        if (i >= end) break;
#endif
        const char16_t c = p[i];
        if (c == u'\r' || (c == u'\n' && !afterCr)) ++n;
        afterCr = c == u'\r';
        ++i;
    }
    return n;
}

} // namespace

SourceLineIndex::SourceLineIndex(const TextStore& store) {
    int32_t number = 1;
    bool afterCr = false;
    for (const TextBlock* b = store.firstBlock; b; b = b->next) {
        firstOfBlock_.emplace(b, lines_.size());
        for (int i = 0; i < b->lineCount; ++i) {
            lines_.push_back({b, i, number, afterCr});
            const std::u16string_view units = LineText(*b, i);
            number += CountBreaks(units, units.size(), afterCr);
        }
    }
}

int32_t SourceLineIndex::LineAt(const TextBlock* block, int32_t line, int32_t column) const {
    // Lines are asked for in text order: mostly of the block asked for last.
    if (block != lastBlock_) {
        const auto it = firstOfBlock_.find(block);
        if (it == firstOfBlock_.end()) return 1;
        lastBlock_ = block;
        lastFirst_ = it->second;
    }
    if (line < 0 || line >= block->lineCount) return 1;
    // A column past the stored line's end goes on into the lines after it (a long line is stored in
    // pieces).
    for (size_t k = lastFirst_ + static_cast<size_t>(line);; ++k) {
        const StoredLine& s = lines_[k];
        const std::u16string_view units = LineText(*s.block, s.index);
        bool afterCr = s.afterCr;
        const int32_t size = static_cast<int32_t>(units.size());
        if (column <= size || k + 1 == lines_.size()) {
            const auto end = static_cast<size_t>(std::max(column, 0));
            // Lines are asked for in text order: count on from the last place asked for in this line.
            if (last_.line != k || end < last_.column) last_ = {k, 0, 0, afterCr};
            last_.breaks += CountBreaks(units.substr(std::min(last_.column, units.size())),
                                        end - last_.column, last_.afterCr);
            last_.column = end;
            return s.number + last_.breaks;
        }
        column -= size;
    }
}

bool SourceLineIndex::StartOf(int32_t n, const TextBlock*& block, int32_t& line, int32_t& column) const {
    if (lines_.empty()) return false;
    // The last stored line whose first unit lies on line n or before it holds the start of line n.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), n,
                               [](int32_t v, const StoredLine& s) { return v < s.number; });
    const StoredLine& s = it == lines_.begin() ? lines_.front() : *(it - 1);
    block = s.block;
    line = s.index;
    column = 0;
    const std::u16string_view units = LineText(*s.block, s.index);
    if (n <= s.number) {
        // The LF of a CR LF pair cut between two stored lines still belongs to the line before.
        if (n > 1 && s.afterCr && !units.empty() && units[0] == u'\n') column = 1;
        return true;
    }
    int32_t number = s.number;
    bool afterCr = s.afterCr;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c == u'\r' || (c == u'\n' && !afterCr)) ++number;
        afterCr = c == u'\r';
        // A CR LF pair is one break: its LF is not the first unit of the next line.
        if (number == n && !(c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')) {
            column = static_cast<int32_t>(i + 1);
            return true;
        }
    }
    // The text has fewer lines: its last unit.
    column = std::max<int32_t>(0, static_cast<int32_t>(units.size()) - 1);
    return true;
}

} // namespace text
