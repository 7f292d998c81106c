// Small text helpers of the HTML document's parts: HTML white space (blank, TAB, LF, CR, FF), ASCII case
// and whitespace-separated token lists (class and rel attributes).
#pragma once

#include <string>
#include <string_view>

namespace platform::html {

inline bool IsHtmlBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

inline char16_t LowerAsciiChar(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

inline char16_t UpperAsciiChar(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

inline std::u16string LowerAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = LowerAsciiChar(c);
    return out;
}

inline std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsHtmlBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsHtmlBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Whether the blank-separated list holds the token (ASCII case ignored when asked).
inline bool HasToken(std::u16string_view list, std::u16string_view token, bool ignoreCase) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsHtmlBlank(list[i]))
            ++i;
        size_t j = i;
        while (j < list.size() && !IsHtmlBlank(list[j]))
            ++j;
        const std::u16string_view t = list.substr(i, j - i);
        if (j > i && (ignoreCase ? LowerAscii(t) == LowerAscii(token) : t == token)) return true;
        i = j;
    }
    return false;
}

} // namespace platform::html
