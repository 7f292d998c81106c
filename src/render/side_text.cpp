/*
 * Finds what a side text belongs to, reduces it to drawable characters and places it along its
 * base. The base is found by character class or by searching for a quoted target in the units
 * before it. Filtering gives parallel arrays of characters and overlay marks; placement then takes
 * measured advances, may widen them in place, and returns a shift and an extent. The caller must
 * subtract the shift from the base start, so a negative shift moves the side text forward.
 */
#include "render/side_text.h"

#include <vector>

#include "compose/cell_rules.h"
#include "platform/chartype/chartype.h"
#include "render/justification.h"
#include "text/note_helpers.h"

namespace render {

int RubyBaseStart(const char16_t* text, int count) {
    if (count <= 0) return -1;
    std::vector<char16_t> copy(text, text + count);
    // A gaiji note standing in the text ("※［＃…］") counts as one run of ideographs.
    for (int i = 0; i + 2 < count; ++i) {
        if (copy[i] != u'※' || copy[i + 1] != u'［' || copy[i + 2] != u'＃') continue;
        int j = i;
        // The whole note becomes one ideograph repeated, keeping the indexes equal to those of
        // text. Without a closing bracket the replacement runs to the end.
        while (j < count && copy[j] != u'］')
            copy[j++] = u'山';
        if (j < count) copy[j] = u'山';
        i = j;
    }
    std::vector<uint16_t> types(static_cast<size_t>(count));
    if (!platform::GetStringTypeCtype3(copy.data(), count, types.data())) return -1;
    // Iteration marks (class 9) take the class of the character they follow.
    constexpr int kJoins = 9;
    uint16_t pending = 0;
    int running = compose::ClassifyCharacterType(copy.data(), types.data(), count - 1, pending);
    if (running <= 0) return -1;
    // Walks back from the last character until the class changes; the base starts one after the
    // change. Reaching the front makes all of the text the base.
    for (int i = count - 2; i >= 0; --i) {
        const int cls = compose::ClassifyCharacterType(copy.data(), types.data(), i, pending);
        if (cls == kJoins && running != 0) continue;
        // The text ended in iteration marks, so the first real class met before them becomes the
        // class of the base. In "山々" the mark joins "山" and the result is 0.
        if (running == kJoins && cls > 0) {
            running = cls;
            continue;
        }
        if (cls != running) return i + 1;
    }
    return 0;
}

int FindLastOccurrence(const char16_t* text, int count, std::u16string_view target) {
    const int n = static_cast<int>(target.size());
    if (n == 0 || n > count) return -1;
    // Searching from the end makes the nearest occurrence win: "山" in "山川山" gives 2. The length
    // test above keeps start from going negative.
    for (int start = count - n; start >= 0; --start)
        if (std::u16string_view(text + start, static_cast<size_t>(n)) == target) return start;
    return -1;
}

int FilterCharacterTypes(const char16_t* text, int length, char16_t* out, char16_t* marks, int capacity,
                         bool vertical, bool& overlay) {
    overlay = false;
    if (length <= 0 || capacity <= 0) return 0;
    std::vector<char16_t> plain(static_cast<size_t>(length) + 1);
    const int n = text::StripAnnotations(text, static_cast<int16_t>(length), plain.data(), true);
    int kept = 0;
    if (!vertical) {
        for (int i = 0; i < n && kept < capacity; ++i) {
            out[kept] = plain[i];
            marks[kept++] = u'\u3000';
        }
        return kept;
    }
    std::vector<uint16_t> types(static_cast<size_t>(n) + 1);
    platform::GetStringTypeCtype3(plain.data(), n, types.data());
    // i runs over the stripped text and types, kept over the output; they drift apart once a unit
    // is dropped or merged, so a mark is written at kept - 1 while its neighbour is tested at i -
    // 1.
    for (int i = 0; i < n && kept < capacity; ++i) {
        const char16_t u = plain[i];
        if (u == 0x200B) continue;
        const bool voiced = u == 0x3099 || u == 0x309B;
        const bool semi = u == 0x309A || u == 0x309C;
        if (i > 0 && kept > 0 && (voiced || semi)) {
            // Marks are excluded as neighbours, so the second of two marks in a row stays a
            // character of its own.
            const bool kana = (types[i - 1] & (platform::kC3Hiragana | platform::kC3Katakana)) != 0 &&
                              plain[i - 1] != 0x3099 && plain[i - 1] != 0x309A && plain[i - 1] != 0x309B &&
                              plain[i - 1] != 0x309C;
            if (kana || (voiced && plain[i - 1] == u'井')) {
                marks[kept - 1] = voiced ? u'゛' : u'゜';
                overlay = true;
                continue;
            }
        }
        out[kept] = u;
        marks[kept++] = u'\u3000';
    }
    return kept;
}

template <class Number>
SideTextPlacementOf<Number> PlaceSideText(int centering, Number baseWidth, Number* advances, const char16_t* text,
                                          int n, bool longMark, SpreadRule rule, bool manyChars) {
    SideTextPlacementOf<Number> p;
    if (n <= 0) return p; // nothing to place, nothing to divide by
    Number width = 0;
    for (int i = 0; i < n; ++i)
        width += advances[i];
    // Saved before spreading, so that extent ends with the last character's own width and not with
    // a gap added after it.
    const Number lastMeasured = advances[n - 1];
    const Number B = baseWidth, W = width;
    const bool spreadAllowed = rule != SpreadRule::NoSpread || centering <= 1;
    const bool spread = W < B && !longMark && spreadAllowed;
    if (spread) DistributeJustification<Number>(text, advances, n, B - W, false, true);
    // The integer steps matter: B = 100, W = 70 and n = 4 give 30 / 4 = 7, then -7 / 2 = -3, where
    // floats give -3.75. A wider text, W = 130, gives 15 and overhangs equally at both ends.
    if (centering >= 2) {
        if (rule == SpreadRule::NoSpread || centering == 2)
            p.shift = 0;
        else if (spread)
            p.shift = rule == SpreadRule::Mama ? (B - W) / -4 : -((B - W) / static_cast<Number>(n)) / 2;
        else
            p.shift = (W - B) / 2;
    } else {
        // advances[0] is read after spreading: 20 gives a shift of -4.
        if (spread)
            p.shift = (manyChars && rule != SpreadRule::Mama) ? 0 : advances[0] / -5;
        else
            p.shift = centering == 1 ? (W - B) / 2 : 0;
    }
    for (int i = 0; i < n - 1; ++i)
        p.extent += advances[i];
    p.extent += lastMeasured;
    return p;
}

// The template body is visible only here, so another number type needs its own instantiation
// beside these two.
template SideTextPlacementOf<int32_t> PlaceSideText<int32_t>(int, int32_t, int32_t*, const char16_t*, int, bool,
                                                             SpreadRule, bool);
template SideTextPlacementOf<float> PlaceSideText<float>(int, float, float*, const char16_t*, int, bool,
                                                         SpreadRule, bool);

} // namespace render
