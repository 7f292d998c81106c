/*
 * Converts text between UTF-8 and UTF-16, copies it into fixed NUL-terminated arrays, and compares
 * and parses it independently of locale. The two converters work one code point at a time and put
 * U+FFFD where input is malformed, so they have no failure result. The case-insensitive tests all
 * come down to CompareNoCase, which walks both texts through FoldAt. Nothing is kept between
 * calls.
 */
#include "platform/base/strings.h"

#include <cstdint>

#include <unicode/uchar.h>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        // C0 and C1 could only begin overlong forms and F5 would begin values past U+10FFFF, so
        // they leave len at 0. For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC, which is above min.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07, min = 0x10000;
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (s[i + k] & 0x3F);
        // A broken or overlong sequence, a surrogate or a value past U+10FFFF is one U+FFFD for the
        // units consumed; the unit that broke it starts the next character.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i += k;
            continue;
        }
        // U+1F600 becomes 0xF600 here; the upper bits 0x3D give D83D and the lower ten bits 0x200
        // give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    // A single unit takes at most three bytes and a pair takes four for its two units, so this
    // reservation is never outgrown.
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

size_t FixedLength(const char16_t* buffer, size_t capacity) {
    if (capacity == 0) return 0;
    for (size_t i = 0; i + 1 < capacity; ++i)
        if (buffer[i] == 0) return i;
    return capacity - 1;
}

bool CopyToFixed(std::span<char16_t> buffer, std::u16string_view text) {
    if (buffer.empty()) return text.empty();
    size_t n = std::min(text.size(), buffer.size() - 1);
    size_t i = 0;
    for (; i < n; ++i)
        buffer[i] = text[i];
    // Zeroing the whole tail leaves nothing of an earlier, longer text in the buffer. At least one
    // NUL is written, because n is at most size - 1.
    for (; i < buffer.size(); ++i)
        buffer[i] = 0;
    return n == text.size();
}

namespace {

// Folds one code point starting at text[i], advancing i.
char32_t FoldAt(std::u16string_view text, size_t& i) {
    char32_t cp = text[i++];
    if (cp >= 0xD800 && cp <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

} // namespace

// Each text has its own index, since a code point may take one unit or two. Order is by folded
// code point, not by unit, and a text that is a prefix of the other sorts first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = FoldAt(a, i), y = FoldAt(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return CompareNoCase(a, b) == 0;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
    // The size test comes first because the subtraction would otherwise wrap.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int32_t ParseLeadingInt(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // Holding v at 2^32 keeps long digit runs from overflowing while staying outside the int32
        // range on both sides: "-99999999999" ends as -4294967296 and returns INT32_MIN.
        if (v > (int64_t{1} << 32)) v = int64_t{1} << 32;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::u16string ToU16(int64_t value) {
    return AsciiToU16(std::to_string(value));
}

std::u16string AsciiToU16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace platform
