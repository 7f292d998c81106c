/*
 * Works on the markup inside text: it strips ruby, bars and notes, reads the JIS and Unicode
 * references of gaiji notes, and combines ASCII accent sequences into letters. WalkNotes is the
 * core of both StripAnnotations forms and of ResolveTeihonNote, and hands gaiji notes to
 * ResolveGaijiNote, which calls the two parsers here. The accent table serves two directions, from
 * letters and mark to the result and from a Japanese name to the result. The last few functions
 * are independent helpers for digits, dash lines and paths.
 */
#include "text/note_helpers.h"

#include <algorithm>
#include <cstring>

#include "text/gaiji_tables.h"

namespace text {

namespace {

// A row holds one letter or two, as "AE" with '&' for the ligature. In the '@' rows the letters
// are "!" and "?".
struct AccentRow {
    const char16_t* letters; // the ASCII letters before the mark
    char16_t mark;
    char16_t result;
};

// Letter + ASCII mark sequences of accented Latin letters written inside "〔" … "〕".
constexpr AccentRow kAccentTable[] = {
    {u"A", u'`', u'À'},  {u"E", u'`', u'È'},  {u"I", u'`', u'Ì'},  {u"O", u'`', u'Ò'},  {u"U", u'`', u'Ù'},
    {u"a", u'`', u'à'},  {u"e", u'`', u'è'},  {u"i", u'`', u'ì'},  {u"o", u'`', u'ò'},  {u"u", u'`', u'ù'},
    {u"A", u'\'', u'Á'}, {u"E", u'\'', u'É'}, {u"I", u'\'', u'Í'}, {u"O", u'\'', u'Ó'}, {u"U", u'\'', u'Ú'},
    {u"Y", u'\'', u'Ý'}, {u"a", u'\'', u'á'}, {u"e", u'\'', u'é'}, {u"i", u'\'', u'í'}, {u"o", u'\'', u'ó'},
    {u"u", u'\'', u'ú'}, {u"y", u'\'', u'ý'}, {u"A", u'^', u'Â'},  {u"E", u'^', u'Ê'},  {u"I", u'^', u'Î'},
    {u"O", u'^', u'Ô'},  {u"U", u'^', u'Û'},  {u"a", u'^', u'â'},  {u"e", u'^', u'ê'},  {u"i", u'^', u'î'},
    {u"o", u'^', u'ô'},  {u"u", u'^', u'û'},  {u"A", u'~', u'Ã'},  {u"N", u'~', u'Ñ'},  {u"O", u'~', u'Õ'},
    {u"a", u'~', u'ã'},  {u"n", u'~', u'ñ'},  {u"o", u'~', u'õ'},  {u"A", u':', u'Ä'},  {u"E", u':', u'Ë'},
    {u"I", u':', u'Ï'},  {u"O", u':', u'Ö'},  {u"U", u':', u'Ü'},  {u"a", u':', u'ä'},  {u"e", u':', u'ë'},
    {u"i", u':', u'ï'},  {u"o", u':', u'ö'},  {u"u", u':', u'ü'},  {u"y", u':', u'ÿ'},  {u"A", u'&', u'Å'},
    {u"a", u'&', u'å'},  {u"AE", u'&', u'Æ'}, {u"ae", u'&', u'æ'}, {u"OE", u'&', u'Œ'}, {u"oe", u'&', u'œ'},
    {u"s", u'&', u'ß'},  {u"C", u',', u'Ç'},  {u"c", u',', u'ç'},  {u"O", u'/', u'Ø'},  {u"o", u'/', u'ø'},
    {u"A", u'_', u'Ā'},  {u"a", u'_', u'ā'},  {u"E", u'_', u'Ē'},  {u"e", u'_', u'ē'},  {u"I", u'_', u'Ī'},
    {u"i", u'_', u'ī'},  {u"O", u'_', u'Ō'},  {u"o", u'_', u'ō'},  {u"U", u'_', u'Ū'},  {u"u", u'_', u'ū'},
    {u"!", u'@', u'¡'},  {u"?", u'@', u'¿'},
};
static_assert(std::size(kAccentTable) == 72);

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The length is tested first, so the view never reaches past n.
bool StartsWith(const char16_t* s, int n, int i, std::u16string_view prefix) {
    return i + static_cast<int>(prefix.size()) <= n && std::u16string_view(s + i, prefix.size()) == prefix;
}

// Reads a decimal number at i; returns the index after it, or -1 when there is no digit.
int ReadNumber(const char16_t* s, int n, int i, int* value) {
    int start = i, v = 0;
    // Six digits at most keep the value below a million, far from overflow. A seventh stays
    // unread, and a caller that expects '-' next then rejects the note.
    while (i < n && IsAsciiDigit(s[i]) && i - start < 6)
        v = v * 10 + (s[i++] - u'0');
    if (i == start) return -1;
    *value = v;
    return i;
}

int PlaneOfDigit(char16_t c) {
    if (c == u'3' || c == u'３' || c == u'三') return 3;
    if (c == u'4' || c == u'４' || c == u'四') return 4;
    return 0;
}

// Walks a stretch's ruby, bars and notes. Copies depth-0 text (ruby and bars only when keepMarkup),
// resolves gaiji notes, and for other notes copies them whole when keepMarkup. Shared by
// StripAnnotations (keepMarkup off) and ResolveTeihonNote (on).
size_t WalkNotes(const char16_t* src, int count, bool keepMarkup, bool keepUnresolved, std::u16string& out) {
    // Depth counts open brackets, and a note starts only at depth 0. A ※ is copied like other text
    // and taken back once its note resolves: for "a※［＃…］b" out holds "a※" when the note closes,
    // then "a" with the character, then "b".
    int depth = 0, noteStart = -1;
    bool inRuby = false, gaiji = false;
    // -2 can never equal i - 1, which is -1 for a note at the very start; with -1 here the test
    // below would read src[-1].
    int lastCopied = -2; // source index of the last unit copied
    for (int i = 0; i < count; ++i) {
        char16_t c = src[i];
        if (depth == 0) {
            if (!keepMarkup) {
                if (inRuby) {
                    if (c == u'》') inRuby = false;
                    continue;
                }
                // An empty "《》" is the brackets themselves, not a ruby.
                if (c == u'《' && !(i + 1 < count && src[i + 1] == u'》')) {
                    inRuby = true;
                    continue;
                }
                if (c == u'｜') continue;
            }
            if (c == u'［' && i + 1 < count && src[i + 1] == u'＃') {
                depth = 1;
                noteStart = i;
                // The introducer must stand directly before the note and have been copied. One
                // hidden in a ruby does not qualify, and neither does a note that follows another
                // note.
                gaiji = lastCopied == i - 1 && IsGaijiIntroducer(src[i - 1]) && !out.empty();
                continue;
            }
            out += c;
            lastCopied = i;
            continue;
        }
        if (c == u'［') {
            // Brackets inside a note nest, so only the one that brings depth back to 0 ends it.
            ++depth;
        } else if (c == u'］' && --depth == 0) {
            std::u16string_view note(src + noteStart, static_cast<size_t>(i - noteStart + 1));
            std::u16string resolved;
            if (gaiji && ResolveGaijiNote(note, resolved)) {
                // The last unit of out is the introducer, as lastCopied showed when the note
                // opened; the resolved character takes its place.
                out.pop_back();
                out += resolved;
            } else if (gaiji ? keepUnresolved : keepMarkup) {
                out += note;
            }
            lastCopied = -2;
        }
    }
    // A note that never closes is copied to the end with its markup, or dropped with all that
    // follows it.
    if (depth > 0 && keepMarkup) out.append(src + noteStart, static_cast<size_t>(count - noteStart));
    return out.size();
}

} // namespace

// Returns the number of units written, without a terminator; out needs room for count units. The
// text is built apart and copied last, so out may be src itself.
uint16_t StripAnnotations(const char16_t* src, int16_t count, char16_t* out, bool keepUnresolved) {
    if (count <= 0) return 0;
    std::u16string text;
    WalkNotes(src, count, false, keepUnresolved, text);
    // Never more than the input: a resolved character (at most three units) replaces a note of four or more.
    size_t n = std::min(text.size(), static_cast<size_t>(count));
    text.copy(out, n);
    return static_cast<uint16_t>(n);
}

std::u16string StripAnnotations(std::u16string_view src, bool keepUnresolved) {
    std::u16string text;
    WalkNotes(src.data(), static_cast<int>(std::min<size_t>(src.size(), 0x7FFFFFFF)), false, keepUnresolved,
              text);
    return text;
}

// Puts 底本では before the text, in 「」 if quote is set, and keeps ruby, bars and notes that do not
// resolve. That adds up to six units, so out needs room for count + 6: ten units with quotes can
// become 16. No terminator is written.
int ResolveTeihonNote(const char16_t* src, int count, char16_t* out, bool quote) {
    std::u16string text = u"底本では";
    if (quote) text += u'「';
    if (count > 0) WalkNotes(src, count, true, true, text);
    if (quote) text += u'」';
    text.copy(out, text.size());
    return static_cast<int>(text.size());
}

// Reads the form 第3水準1-85-57: the digit after 第 names the level, and the three numbers are plane,
// row and cell. Returns 1 and fills all outputs, or returns 0 with only plane written, as 0.
int ParseJisPlaneNote(const char16_t* note, int count, int16_t* plane, int16_t* rowIndex, int16_t* cell) {
    *plane = 0;
    int brackets = 0;
    for (int i = 0; i < count; ++i) {
        if (note[i] == u'［' || note[i] == u'］') {
            ++brackets;
            continue;
        }
        // Both kinds of bracket raise the count, so text is read only after the first bracket and
        // before the next one, be it nested or closing.
        if (brackets != 1 || note[i] != u'第' || i + 3 >= count) continue;
        int notePlane = PlaneOfDigit(note[i + 1]);
        if (notePlane == 0 || !StartsWith(note, count, i + 2, u"水準")) continue;
        int p = 0, r = 0, c = 0;
        int j = ReadNumber(note, count, i + 4, &p);
        if (j < 0 || j >= count || note[j] != u'-') continue;
        j = ReadNumber(note, count, j + 1, &r);
        if (j < 0 || j >= count || note[j] != u'-') continue;
        j = ReadNumber(note, count, j + 1, &c);
        if (j < 0) continue;
        // The numbers count only if a "、" or "］" still follows somewhere in the note.
        bool closed = false;
        for (int k = j; k < count && !closed; ++k)
            closed = note[k] == u'、' || note[k] == u'］';
        if (!closed || c > 95) continue;
        // A plane-3 note that names plane 2 (P = 2) means the 第4水準 table.
        int tablePlane = p == 1 && notePlane == 3 ? 3 : p == 2 ? 4 : 0;
        // A level-4 note with P = 1 fits no table, and it is treated like a row that is not
        // listed.
        int index = tablePlane ? JisPlaneRowIndex(tablePlane, r) : -1;
        if (index < 0) {
            // Goes on after the numbers just read; the loop's own increment makes up for the -1.
            i = j - 1;
            continue;
        }
        *plane = static_cast<int16_t>(tablePlane);
        *rowIndex = static_cast<int16_t>(index);
        *cell = static_cast<int16_t>(c);
        return 1;
    }
    return 0;
}

// Finds the first known prefix that is followed by hex digits, and writes one or two units. On 0
// the units are left as they were.
int ParseUnicodeNote(const char16_t* note, int count, uint16_t units[2]) {
    for (int i = 0; i < count; ++i) {
        for (std::u16string_view prefix : kUnicodeNotePrefixes) {
            if (!StartsWith(note, count, i, prefix)) continue;
            int j = i + static_cast<int>(prefix.size());
            uint32_t value = 0;
            int digits = 0;
            while (j < count && HexValue(note[j]) >= 0) {
                // A sixth digit rejects the whole note. Five digits reach at most FFFFF, which a
                // surrogate pair can hold.
                if (++digits == 6) return 0;
                value = value * 16 + static_cast<uint32_t>(HexValue(note[j++]));
            }
            if (digits == 0) continue;
            // Five digits may still name a BMP character (e.g. 0FFFF): that is one unit.
            if (value <= 0xFFFF) {
                units[0] = static_cast<uint16_t>(value);
                units[1] = 0;
            } else {
                // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step.
                // 20B9F gives D7C0 + 82 = D842 and DC00 + 39F = DF9F.
                units[0] = static_cast<uint16_t>(0xD7C0 + (value >> 10));
                units[1] = static_cast<uint16_t>(0xDC00 + (value & 0x3FF));
            }
            return 1;
        }
    }
    return 0;
}

// Tests whether the mark at index completes a sequence with the letters before it. The result goes
// to the first letter's place and the rest becomes U+200B, so the buffer keeps its length and the
// caller's indices stay good: "ae&" becomes æ and two U+200B. Returns 1 when something was
// combined.
int ApplyCombiningSequence(char16_t* buffer, int index) {
    if (index < 0) return 0;
    for (const AccentRow& row : kAccentTable) {
        if (buffer[index] != row.mark) continue;
        int n = static_cast<int>(std::char_traits<char16_t>::length(row.letters));
        // The index is compared with the letter count first, so the view does not start before the
        // buffer.
        if (index < n || std::u16string_view(buffer + index - n, n) != row.letters) continue;
        buffer[index - n] = row.result;
        for (int k = index - n + 1; k <= index; ++k)
            buffer[k] = u'\u200B';
        return 1;
    }
    return 0;
}

// Combines accents only between 〔 and 〕, where an ASCII mark after a letter is meant as an accent:
// 〔cafe'〕 becomes café, while cafe' outside stays as it is. A section in which nothing combines is
// copied unchanged with its brackets.
std::u16string ResolveAccentSections(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(u'〔', at);
        if (open == std::u16string_view::npos) break;
        out.append(text.substr(at, open - at));
        size_t close = open + 1;
        // A section also ends at a line break, so a 〔 without its partner affects no more than its
        // own line.
        while (close < text.size() && text[close] != u'〕' && text[close] != u'\r' && text[close] != u'\n')
            ++close;
        std::u16string section(text.substr(open + 1, close - open - 1));
        bool applied = false;
        // The call stands left of ||; the other way round, the first success would keep later
        // accents from being combined.
        for (size_t i = 0; i < section.size(); ++i)
            applied = ApplyCombiningSequence(section.data(), static_cast<int>(i)) || applied;
        const bool closed = close < text.size() && text[close] == u'〕';
        if (applied) {
            // The brackets of a section that combined are not drawn, nor what the letters left.
            std::erase(section, u'\u200B');
            out += section;
        } else {
            out.append(text.substr(open, close - open + (closed ? 1 : 0)));
        }
        // Without a closing bracket the search resumes at the line break itself, which is then
        // copied with the text that follows.
        at = closed ? close + 1 : close;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

// Builds the Japanese name of each row in turn and compares it whole; the row for a and '`' is
// called グレーブアクセント付きA小文字. Returns 0 when no row has that name.
char16_t AccentedLetterByName(std::u16string_view name) {
    struct Mark {
        char16_t mark;
        std::u16string_view word;
    };
    static constexpr Mark kMarks[] = {{u'`', u"グレーブアクセント"},
                                      {u'\'', u"アキュートアクセント"},
                                      {u'^', u"サーカムフレックスアクセント"},
                                      {u'~', u"チルダ"},
                                      {u':', u"ダイエレシス"},
                                      {u'&', u"リング"},
                                      {u',', u"セディラ"},
                                      {u'/', u"ストローク"},
                                      {u'_', u"マクロン"}};
    for (const AccentRow& row : kAccentTable) {
        std::u16string letters(row.letters);
        std::u16string rowName;
        if (row.mark == u'@') {
            rowName = letters == u"!" ? u"逆感嘆符" : u"逆疑問符";
        } else if (row.mark == u'&' && letters.size() == 2) {
            rowName = letters == u"AE" || letters == u"ae" ? u"AE" : u"OE"; // the ligatures by their letters
        } else if (letters == u"s") {
            rowName = u"ドイツ語エスツェット";
        } else {
            for (const Mark& m : kMarks)
                if (m.mark == row.mark) rowName = std::u16string(m.word) + u"付き";
            // Names carry the capital letter in both cases; 小文字, added at the end, marks the small
            // one.
            char16_t upper =
                letters[0] >= u'a' && letters[0] <= u'z' ? char16_t(letters[0] - 0x20) : letters[0];
            rowName += upper;
        }
        // ß is named without its case, and the two punctuation rows have none, so they get no
        // suffix.
        if (row.mark != u'@' && letters != u"s" && letters[0] >= u'a' && letters[0] <= u'z')
            rowName += u"小文字";
        if (rowName == name) return row.result;
    }
    return 0;
}

// Maps 1 to 9 in ASCII, full-width or kanji form to 0 to 8: both '3' and 三 give 2. Anything else
// gives 9, zero included.
int DigitToIndex(char16_t c) {
    if (c >= u'1' && c <= u'9') return c - u'1';
    if (c >= u'１' && c <= u'９') return c - u'１';
    static constexpr std::u16string_view kKanji = u"一二三四五六七八九";
    size_t k = kKanji.find(c);
    return k == std::u16string_view::npos ? 9 : static_cast<int>(k);
}

// Here k is the index of the last unit, line ends included. Returns 2 when only dashes stand
// before the line ends and k is at least 9, else 1: ten dashes give 2, nine without a line end
// give 1.
int ClassifyDashLine(const char16_t* units, int k) {
    int i = k;
    while (i >= 0 && (units[i] == u'\r' || units[i] == u'\n'))
        --i;
    for (; i >= 0; --i)
        if (units[i] != u'-') return 1;
    return k >= 9 ? 2 : 1;
}

// Replaces what follows the last '/' in path by fileName: "a/b/c.txt" and "d.txt" give
// "a/b/d.txt". Without a '/' the name stands alone. The result is cut to fit 512 units with its
// terminator, so out needs that much room, and the return value is 0 even then.
int JoinWithDirectoryOf(const char16_t* path, const char16_t* fileName, char16_t* out) {
    constexpr size_t kCap = 512;
    std::u16string_view p(path, std::min(std::char_traits<char16_t>::length(path), kCap - 1));
    size_t slash = p.rfind(u'/');
    size_t at = slash == std::u16string_view::npos ? 0 : slash + 1;
    p.substr(0, at).copy(out, at);
    std::u16string_view name(fileName, std::char_traits<char16_t>::length(fileName));
    size_t n = std::min(name.size(), kCap - 1 - at);
    name.copy(out + at, n);
    out[at + n] = 0;
    return 0;
}

} // namespace text
