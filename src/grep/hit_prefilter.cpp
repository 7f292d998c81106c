#include "grep/hit_prefilter.h"

#include <string>

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "grep/hit_search.h"
#include "grep/search_dialog_state.h"
#include "render/run_walk.h"
#include "text/gaiji_tables.h"

namespace grep {

namespace {

// A note longer than this is not followed: the file is laid out.
constexpr size_t kLongestNote = 4096;

template <class Visit> void ForEachLine(const text::TextStore& store, Visit&& visit) {
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            if (!visit(text::LineText(*b, i))) return;
}

} // namespace

HitPrefilter::HitPrefilter(std::u16string_view needle, bool caseSensitive, bool gaiji, bool accent)
    : unitOf_(0x10000, 0), gaiji_(gaiji), accent_(accent) {
    std::u16string distinct;
    for (char16_t c : needle) {
        const char16_t unit = caseSensitive ? c : FoldSearchUnit(c);
        if (distinct.find(unit) == std::u16string::npos) distinct += unit;
        if (distinct.size() == kMostUnits) break;
    }
    count_ = static_cast<int>(distinct.size());
    all_ = (1u << count_) - 1;
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const auto c = static_cast<char16_t>(u);
        const size_t k = distinct.find(caseSensitive ? c : FoldSearchUnit(c));
        if (k != std::u16string::npos) unitOf_[u] = static_cast<uint8_t>(k + 1);
    }
}

std::unique_ptr<HitPrefilter> HitPrefilter::ForRun(const SearchDialogState& state, bool gaiji, bool accent) {
    if (state.searchMode != kFileSearchMode || state.RegularExpression || state.runSearchText.empty())
        return nullptr;
    return std::make_unique<HitPrefilter>(state.runSearchText, state.Uppercase != 0, gaiji, accent);
}

// Accent sections combine letters into units from U+00A1 to U+017F only.
bool HitPrefilter::AccentMayMake(int unit) const {
    for (uint32_t u = 0xA0; u < 0x180; ++u)
        if (unitOf_[u] == unit + 1) return true;
    return false;
}

HitPrefilter::FileVerdict HitPrefilter::Check(const text::TextStore& store) const {
    std::array<int64_t, kMostUnits + 1> counts{};
    bool notes = false, accents = false;
    ForEachLine(store, [&](std::u16string_view line) {
        for (char16_t c : line) {
            ++counts[unitOf_[c]];
            notes |= c == u'＃';
            accents |= c == u'〔' || c == u'〕'; // a cut line may reopen a section at its end
        }
        return true;
    });
    uint32_t seen = 0;
    for (int k = 0; k < count_; ++k)
        if (counts[static_cast<size_t>(k) + 1] > 0) seen |= 1u << k;
    FileVerdict v;
    if (seen != all_ && !(accent_ && accents)) v.mayHold = gaiji_ && notes && NotesMayHold(store, seen);
    if (!v.mayHold) return v;
    for (int k = 0; k < count_; ++k) {
        if (accent_ && AccentMayMake(k)) continue;
        if (v.lineUnit < 0 ||
            counts[static_cast<size_t>(k) + 1] < counts[static_cast<size_t>(v.lineUnit) + 1])
            v.lineUnit = k;
    }
    return v;
}

// Resolves every note that starts with "［＃", wherever it starts (also inside another note) and
// however far it reaches (across stored lines), as the line text resolves a marker and its note.
bool HitPrefilter::NotesMayHold(const text::TextStore& store, uint32_t seen) const {
    struct Open {
        std::u16string text;
        int depth;
    };
    std::vector<Open> open;
    std::u16string resolved;
    char16_t previous = 0;
    bool tooLong = false;
    ForEachLine(store, [&](std::u16string_view line) {
        for (char16_t c : line) {
            for (size_t i = 0; i < open.size();) {
                Open& o = open[i];
                o.text += c;
                if (c == u'［') {
                    ++o.depth;
                } else if (c == u'］' && --o.depth == 0) {
                    resolved.clear();
                    if (text::ResolveGaijiNote(o.text, resolved))
                        for (char16_t r : resolved)
                            if (unitOf_[r]) seen |= 1u << (unitOf_[r] - 1);
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                if (o.text.size() > kLongestNote) tooLong = true;
                ++i;
            }
            if (c == u'＃' && previous == u'［') open.push_back({u"［＃", 1});
            previous = c;
            if (seen == all_ || tooLong) return false;
        }
        return true;
    });
    return seen == all_ || tooLong;
}

// Copying passes source units through, drops markup and, inside an accent section, combines letters
// (never into the line unit); only a gaiji marker, resolved through its note, writes a unit the line's
// source does not hold.
bool HitPrefilter::LineMayHold(const compose::DisplayLine& line, int lineUnit) const {
    if (lineUnit < 0) return true;
    if (gaiji_)
        for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
            if (run->flags & render::walk::kRunFlagGaijiMarker) return true;
    const auto wanted = static_cast<uint8_t>(lineUnit + 1);
    return geometry::AnySourcePiece(line, [&](std::u16string_view part) {
        for (char16_t c : part)
            if (unitOf_[c] == wanted) return true;
        return false;
    });
}

} // namespace grep
