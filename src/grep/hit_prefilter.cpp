#include "grep/hit_prefilter.h"

#include <algorithm>
#include <atomic>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/display_line.h"
#include "geometry/line_text.h"
#include "grep/hit_search.h"
#include "grep/search_dialog_state.h"
#include "render/run_walk.h"
#include "platform/codepage/codepage.h"
#include "text/gaiji_tables.h"
#include "text/note_helpers.h"

namespace grep {

namespace {

// A note longer than this is not followed: the file is laid out.
constexpr size_t kLongestNote = 4096;

// Units a file that may hold a hit is counted over before its line unit is chosen.
constexpr int64_t kUnitsToChooseBy = 16384;

constexpr std::u16string_view kCaptionWord = u"キャプション", kPictureEnd = u"入る］";

// Tells whether a word occurred in the units fed, each with its place in the text; the units between
// two places fed are none of the word's. The word's first unit must not recur in it.
class WordSeen {
public:
    explicit WordSeen(std::u16string_view word) : word_(word) {}
    void Feed(char16_t c, int64_t place) {
        if (place != last_ + 1) at_ = 0;
        last_ = place;
        at_ = c == word_[at_] ? at_ + 1 : c == word_[0] ? 1 : 0;
        if (at_ < word_.size()) return;
        seen_ = true;
        at_ = 0;
    }
    bool Seen() const { return seen_; }

private:
    std::u16string_view word_;
    size_t at_ = 0;
    int64_t last_ = -2;
    bool seen_ = false;
};

// What the scan of a file looks at in a unit, bits of one byte a unit.
enum UnitKind : uint8_t {
    kOpensGap = 1, // may begin text the search does not read right after a unit it reads
    kNoteMark = 2,
    kAccentBracket = 4,
    kWordUnit = 8, // a unit of the caption word or of the end of a picture note
    kSoundMark = 16,
    kLetterU = 32, // every code-point note names its code after a U or u
};

// Units that may begin unread text right after a unit read: ruby, bars, notes, accent brackets, gaiji
// introducers (replaced by what their note names), zero-width spaces, and sound marks (a kana and its
// mark set as one character may be left out together). A line end after a unit read is read too (only a
// line's first units can be hidden before it), and hidden lines (the explanation block) start after a
// line end: the search text holds none.
const std::array<uint8_t, 0x10000>& UnitKinds() {
    static const auto kinds = [] {
        std::array<uint8_t, 0x10000> k{};
        for (char16_t c : std::u16string_view(u"《》｜［］＃〔〕\u200B"))
            k[c] |= kOpensGap;
        for (uint32_t c = 0; c < 0x10000; ++c)
            if (text::IsGaijiIntroducer(static_cast<char16_t>(c))) k[c] |= kOpensGap;
        for (char16_t c = 0x3099; c <= 0x309C; ++c)
            k[c] |= kOpensGap | kSoundMark;
        k[u'＃'] |= kNoteMark;
        k[u'U'] |= kLetterU;
        k[u'u'] |= kLetterU;
        k[u'〔'] |= kAccentBracket;
        k[u'〕'] |= kAccentBracket; // a cut line may reopen a section at its end
        for (std::u16string_view w : {kCaptionWord, kPictureEnd})
            for (char16_t c : w)
                k[c] |= kWordUnit;
        return k;
    }();
    return kinds;
}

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
    passed_.assign(0x10000 / 64, 0);
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const auto c = static_cast<char16_t>(u);
        const size_t k = distinct.find(caseSensitive ? c : FoldSearchUnit(c));
        if (k != std::u16string::npos) unitOf_[u] = static_cast<uint8_t>(k + 1);
        // The words of captions are looked for apart, only when a file needs them.
        if (unitOf_[u] == 0 && (UnitKinds()[u] & ~kWordUnit) == 0) passed_[u >> 6] |= uint64_t{1} << (u & 63);
    }
    // A hit is a run of read units; its first 32 units must stand in the decoded text one after the
    // other, or with a unit between that may begin unread text.
    static std::atomic<uint64_t> made{0};
    id_ = ++made;
    spansLines_ = needle.find_first_of(u"\r\n") != std::u16string_view::npos;
    bool plain = needle.size() >= 2;
    for (char16_t c : needle)
        plain = plain && c != u'\r' && c != u'\n' && c != u'\t' && (c < 0xD800 || c > 0xDFFF);
    for (size_t j = 0; plain && j < needle.size() && j < 32; ++j) {
        const size_t k = distinct.find(caseSensitive ? needle[j] : FoldSearchUnit(needle[j]));
        if (k == std::u16string::npos) break;
        places_[k + 1] |= 1u << j;
        length_ = static_cast<int>(j + 1);
    }
    if (length_ < 2) length_ = 0;
    for (int k = 0; k < count_; ++k)
        accentMakes_ = accentMakes_ || (accent_ && AccentMayMake(k));
    // The characters gaiji notes name by description or by plane, row and cell.
    auto take = [this](std::u16string_view units) {
        for (char16_t c : units)
            tableMakes_ = tableMakes_ || unitOf_[c] != 0;
    };
    for (int row = 0; row < text::GaijiRowCount(); ++row) {
        const std::u16string_view replacement = text::GaijiReplacement(row);
        const std::u16string_view description = text::GaijiDescription(row);
        take(replacement.empty() ? description.substr(description.empty() ? 0 : description.size() - 1)
                                 : replacement);
    }
    for (int plane : {3, 4})
        for (int rowIndex = 0; rowIndex < 256; ++rowIndex)
            for (int cell = 0; cell <= 95; ++cell)
                take(text::JisPlaneCell(plane, rowIndex, cell));
    if (count_ > 0) MakeBytePatterns();
}

namespace {

// Bits of what a file's bytes were seen to hold, past one a distinct unit.
constexpr uint64_t kNoteSeen = uint64_t{1} << 32, kAccentSeen = kNoteSeen << 1,
                   kCodePointSeen = kNoteSeen << 2;

// What the converter makes of each byte alone (first) and of each two bytes, at most two units each
// (a byte gives one at most), 0 for none; made once, for every search.
struct ShiftJisUnits {
    std::array<std::array<char16_t, 2>, 256> alone{};
    std::vector<std::array<char16_t, 2>> pairs = std::vector<std::array<char16_t, 2>>(0x10000);
};

const ShiftJisUnits& ShiftJisDecodings() {
    static const ShiftJisUnits table = [] {
        ShiftJisUnits t;
        const auto decode = [](const char* bytes, int n, std::array<char16_t, 2>& out) {
            char16_t units[8];
            const int made = platform::MultiByteToWideChar(platform::kCodePageShiftJis, bytes, n, units, 8);
            for (int k = 0; k < made && k < 2; ++k)
                out[static_cast<size_t>(k)] = units[k];
        };
        for (int a = 0; a < 256; ++a) {
            const char one = static_cast<char>(a);
            decode(&one, 1, t.alone[static_cast<size_t>(a)]);
            for (int b = 0; b < 256; ++b) {
                const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
                decode(two, 2, t.pairs[static_cast<size_t>(a << 8 | b)]);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

// What the decoder's converter makes of every byte alone and of every two bytes: a unit of decoded text
// comes from one or two bytes standing together in the file, so a file in which none of the bytes that
// give a unit stand holds none of it.
void HitPrefilter::MakeBytePatterns() {
    const int sets = count_ + 2; // the units, then the note mark, then the accent brackets
    const int note = count_, accent = count_ + 1;
    const ShiftJisUnits& decoded = ShiftJisDecodings();
    const std::array<uint8_t, 0x10000>& kinds = UnitKinds();
    auto bits = [&](const std::array<char16_t, 2>& units) {
        uint32_t b = 0;
        for (char16_t c : units) {
            if (c == 0) continue; // none (a NUL unit is never looked for: the search text holds none)
            if (unitOf_[c]) b |= uint32_t{1} << (unitOf_[c] - 1);
            if (kinds[c] & kNoteMark) b |= uint32_t{1} << note;
            if (kinds[c] & kAccentBracket) b |= uint32_t{1} << accent;
        }
        return b;
    };
    std::vector<BytePatterns> found(static_cast<size_t>(sets));
    std::array<uint32_t, 256> alone{};
    for (int a = 0; a < 256; ++a) {
        alone[static_cast<size_t>(a)] = bits(decoded.alone[static_cast<size_t>(a)]);
        for (int k = 0; k < sets; ++k)
            if (alone[static_cast<size_t>(a)] >> k & 1)
                found[static_cast<size_t>(k)].singles.push_back(static_cast<uint8_t>(a));
    }
    // A pair whose either byte gives the unit alone is found through that byte.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const uint32_t made = bits(decoded.pairs[static_cast<size_t>(a << 8 | b)]) &
                                  ~alone[static_cast<size_t>(a)] & ~alone[static_cast<size_t>(b)];
            for (int k = 0; made && k < sets; ++k)
                if (made >> k & 1)
                    found[static_cast<size_t>(k)].pairs.push_back(
                        {static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
        }
    for (BytePatterns& f : found)
        f.everywhere = f.singles.size() + f.pairs.size() > BytePatterns::kMost;
    noteBytes_ = found[static_cast<size_t>(note)];
    accentBytes_ = found[static_cast<size_t>(accent)];
    found.resize(static_cast<size_t>(count_));
    unitBytes_ = std::move(found);
    // The first two letters of each word a code-point note names its code after (ASCII: one byte each).
    for (std::u16string_view prefix : text::kUnicodeNotePrefixes)
        codePointBytes_.pairs.push_back({static_cast<uint8_t>(prefix[0]), static_cast<uint8_t>(prefix[1])});
}

// Whether any of the patterns stands in the bytes.
bool HitPrefilter::Stands(const BytePatterns& patterns, const uint8_t* bytes, size_t size) {
    if (patterns.everywhere) return true;
    const size_t singles = patterns.singles.size(), pairs = patterns.pairs.size();
    size_t i = 0;
#if defined(__SSE2__)
    __m128i one[BytePatterns::kMost], first[BytePatterns::kMost], second[BytePatterns::kMost];
    for (size_t k = 0; k < singles; ++k)
        one[k] = _mm_set1_epi8(static_cast<char>(patterns.singles[k]));
    for (size_t k = 0; k < pairs; ++k) {
        first[k] = _mm_set1_epi8(static_cast<char>(patterns.pairs[k][0]));
        second[k] = _mm_set1_epi8(static_cast<char>(patterns.pairs[k][1]));
    }
    // Sixteen places at a time; a pair's second byte is read one place on.
    for (; i + 17 <= size; i += 16) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        __m128i hit = _mm_setzero_si128();
        for (size_t k = 0; k < singles; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(at, one[k]));
        for (size_t k = 0; k < pairs; ++k)
            hit = _mm_or_si128(hit,
                               _mm_and_si128(_mm_cmpeq_epi8(at, first[k]), _mm_cmpeq_epi8(next, second[k])));
        if (_mm_movemask_epi8(hit)) return true;
    }
#endif
    for (; i < size; ++i) {
        for (size_t k = 0; k < singles; ++k)
            if (bytes[i] == patterns.singles[k]) return true;
        for (size_t k = 0; k < pairs && i + 1 < size; ++k)
            if (bytes[i] == patterns.pairs[k][0] && bytes[i + 1] == patterns.pairs[k][1]) return true;
    }
    return false;
}

bool HitPrefilter::BytesMayHold(text::EncodingCode encoding, const uint8_t* bytes, size_t size,
                                uint64_t& seen) const {
    if (encoding != text::kEncodingShiftJis || unitBytes_.empty()) return true;
    const auto look = [&](const BytePatterns& patterns, uint64_t bit) {
        if (!(seen & bit) && Stands(patterns, bytes, size)) seen |= bit;
        return (seen & bit) != 0;
    };
    bool every = true;
    for (int k = 0; k < count_; ++k)
        every = look(unitBytes_[static_cast<size_t>(k)], uint64_t{1} << k) && every;
    if (every) return true;
    // An accent section, or a note the gaiji tables or a code point resolve, may make a unit not seen.
    if (accentMakes_ && look(accentBytes_, kAccentSeen)) return true;
    return gaiji_ && look(noteBytes_, kNoteSeen) && (tableMakes_ || look(codePointBytes_, kCodePointSeen));
}

std::unique_ptr<HitPrefilter> HitPrefilter::ForRun(const SearchDialogState& state, bool gaiji, bool accent) {
    if (state.searchMode != kFileSearchMode || state.RegularExpression || state.runSearchText.empty())
        return nullptr;
    return std::make_unique<HitPrefilter>(state.runSearchText, state.Uppercase != 0, gaiji, accent);
}

// Both words of a caption under a picture stand in the text.
bool HitPrefilter::CaptionHides(const text::TextStore& store) const {
    const std::array<uint8_t, 0x10000>& kinds = UnitKinds();
    WordSeen caption(kCaptionWord), picture(kPictureEnd);
    int64_t place = 0;
    ForEachLine(store, [&](std::u16string_view line) {
        for (char16_t c : line) {
            if (kinds[c] & kWordUnit) {
                caption.Feed(c, place);
                picture.Feed(c, place);
            }
            ++place;
        }
        return !(caption.Seen() && picture.Seen());
    });
    return caption.Seen() && picture.Seen();
}

// Accent sections combine letters into units from U+00A1 to U+017F only.
bool HitPrefilter::AccentMayMake(int unit) const {
    for (uint32_t u = 0xA0; u < 0x180; ++u)
        if (unitOf_[u] == unit + 1) return true;
    return false;
}

HitPrefilter::FileVerdict HitPrefilter::Check(const text::TextStore& store) const {
    const std::array<uint8_t, 0x10000>& kinds = UnitKinds();
    std::array<int64_t, kMostUnits + 1> counts{};
    uint8_t kindsSeen = 0;
    bool found = length_ == 0;
    uint32_t partial = 0, before = 0; // matches of the text's start ending at the last unit, one earlier
    const uint32_t whole = length_ > 0 ? 1u << (length_ - 1) : 0;
    int64_t place = 0;
    const uint64_t* passed = passed_.data();
    ForEachLine(store, [&](std::u16string_view line) {
        const size_t n = line.size();
        for (size_t i = 0; i < n; ++i) {
            // Most units: no match goes on through them.
            size_t end = i;
            while (end < n && (passed[line[end] >> 6] >> (line[end] & 63)) & 1)
                ++end;
            if (end > i) {
                before = end - i == 1 ? partial : 0;
                partial = 0;
                place += static_cast<int64_t>(end - i);
                i = end;
                if (i == n) break;
            }
            const char16_t c = line[i];
            const uint8_t k = unitOf_[c];
            const uint8_t kind = kinds[c];
            ++counts[k];
            if (kind) {
                kindsSeen |= kind;
                found = found || (partial && (kind & kOpensGap)) || (before && (kind & kSoundMark));
            }
            before = partial;
            partial = ((partial << 1) | 1) & places_[k];
            found = found || (partial & whole) != 0;
            ++place;
        }
        // Once the text may hold a hit the rest only counts units to choose the line unit by, which
        // any unit serves (every hit holds them all): a long stretch counted is enough to choose.
        if (found && place >= kUnitsToChooseBy) {
            uint32_t seen = 0;
            for (int k = 0; k < count_; ++k)
                if (counts[static_cast<size_t>(k) + 1] > 0) seen |= 1u << k;
            if (seen == all_) return false;
        }
        return true;
    });
    const bool notes = kindsSeen & kNoteMark, accents = kindsSeen & kAccentBracket;
    uint32_t seen = 0;
    for (int k = 0; k < count_; ++k)
        if (counts[static_cast<size_t>(k) + 1] > 0) seen |= 1u << k;
    FileVerdict v;
    // A caption under a picture hides the text it names, which may stand between two units read.
    const bool inText = seen == all_ && (found || CaptionHides(store));
    // An accent section makes letters (and drops the marks it combines) only around a unit it makes.
    // Without a needed unit in the gaiji tables only code-point notes can make one.
    const bool notesMay = notes && (tableMakes_ || (kindsSeen & kLetterU));
    if (!inText && !(accentMakes_ && accents)) v.mayHold = gaiji_ && notesMay && NotesMake(store);
    if (!v.mayHold) return v;
    for (int k = 0; k < count_; ++k) {
        if (accent_ && AccentMayMake(k)) continue;
        if (v.lineUnit < 0 ||
            counts[static_cast<size_t>(k) + 1] < counts[static_cast<size_t>(v.lineUnit) + 1])
            v.lineUnit = k;
    }
    return v;
}

// Whether a note resolves to a unit of the search text. Every note that starts with "［＃" is
// resolved, wherever it starts (also inside another note) and however far it reaches (across stored
// lines), as the line text resolves a marker and its note.
bool HitPrefilter::NotesMake(const text::TextStore& store) const {
    struct Open {
        std::u16string text;
        int depth;
    };
    std::vector<Open> open;
    std::u16string resolved;
    char16_t previous = 0;
    bool makes = false;
    ForEachLine(store, [&](std::u16string_view line) {
        for (char16_t c : line) {
            for (size_t i = 0; i < open.size();) {
                Open& o = open[i];
                o.text += c;
                if (c == u'［') {
                    ++o.depth;
                } else if (c == u'］' && --o.depth == 0) {
                    resolved.clear();
                    const bool codePoint = o.text.find_first_of(u"Uu") != std::u16string::npos;
                    if ((tableMakes_ || codePoint) && text::ResolveGaijiNote(o.text, resolved))
                        for (char16_t r : resolved)
                            makes |= unitOf_[r] != 0;
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                makes |= o.text.size() > kLongestNote; // not followed: taken as making one
                ++i;
            }
            if (c == u'＃' && previous == u'［') open.push_back({u"［＃", 1});
            previous = c;
            if (makes) return false;
        }
        return true;
    });
    return makes;
}

// Copying passes source units through, drops markup and, inside an accent section, combines letters
// (never into the line unit); only a gaiji marker, resolved through its note, writes a unit the line's
// source does not hold.
bool HitPrefilter::LineMayHold(const compose::DisplayLine& line, int lineUnit) const {
    if (lineUnit < 0 || (line.lineFlags & compose::kLineTextFromSource)) return true;
    if (gaiji_)
        for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
            if (run->flags & render::walk::kRunFlagGaijiMarker) return true;
    return geometry::AnySourcePiece(line,
                                    [&](std::u16string_view part) { return UnitsHold(part, lineUnit); });
}

bool HitPrefilter::UnitsHold(std::u16string_view units, int lineUnit) const {
    if (lineUnit < 0) return true;
    const auto wanted = static_cast<uint8_t>(lineUnit + 1);
    for (char16_t c : units)
        if (unitOf_[c] == wanted) return true;
    return false;
}

} // namespace grep
