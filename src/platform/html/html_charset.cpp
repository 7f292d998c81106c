/*
 * Names the charset of a page's bytes and turns those bytes into UTF-16. FindDocumentCharset tries
 * a byte-order mark, the HTTP header, an XML declaration, a meta tag and the caller's detector,
 * and stops at the first usable answer. Apart from the byte-order mark and the final "utf-8", each
 * candidate goes through NormalizeCharsetName, which yields a canonical lower-case name or an
 * empty string meaning "try the next source". DecodeCharset then picks a decoder by comparing that
 * canonical name exactly, so names must be normalized before they reach it. The scanning helpers
 * work on raw bytes and compare ASCII only.
 */
#include "platform/html/html_charset.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/codepage/codepage.h"

namespace platform::html {
namespace {

// Limits where a meta tag may start and where the "?>" of an XML declaration may lie. A tag that
// starts inside the limit is still read to its end beyond it.
constexpr size_t kPrescanBytes = 1024;

// Folds ASCII letters only and ignores the locale, so bytes of multi-byte characters pass through
// unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Strips blanks and quotes in any mix and without pairing them, so "'utf-8 gives utf-8. The result
// points into the caller's text.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (IsSpace(s.front()) || s.front() == '"' || s.front() == '\''))
        s.remove_prefix(1);
    while (!s.empty() && (IsSpace(s.back()) || s.back() == '"' || s.back() == '\''))
        s.remove_suffix(1);
    return s;
}

// Only s is folded, so word must be given in lower case. A word that would run past the end of s
// does not match.
bool StartsNoCase(std::string_view s, size_t at, std::string_view word) {
    if (at + word.size() > s.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != word[i]) return false;
    return true;
}

// Both fields are lower case: name is compared with lowered input, and canonical is a spelling
// that DecodeCharset tests for. Each canonical name is also listed as a name, so normalizing a
// second time changes nothing.
struct Alias {
    std::string_view name, canonical;
};
constexpr std::array kAliases{
    Alias{"shift_jis", "shift_jis"},
    Alias{"shift-jis", "shift_jis"},
    Alias{"sjis", "shift_jis"},
    Alias{"x-sjis", "shift_jis"},
    Alias{"windows-31j", "shift_jis"},
    Alias{"cp932", "shift_jis"},
    Alias{"ms_kanji", "shift_jis"},
    Alias{"csshiftjis", "shift_jis"},
    Alias{"ms932", "shift_jis"},
    Alias{"euc-jp", "euc-jp"},
    Alias{"x-euc-jp", "euc-jp"},
    Alias{"eucjp", "euc-jp"},
    Alias{"euc_jp", "euc-jp"},
    Alias{"cseucpkdfmtjapanese", "euc-jp"},
    Alias{"iso-2022-jp", "iso-2022-jp"},
    Alias{"csiso2022jp", "iso-2022-jp"},
    Alias{"utf-8", "utf-8"},
    Alias{"utf8", "utf-8"},
    Alias{"unicode-1-1-utf-8", "utf-8"},
    Alias{"iso-8859-1", "iso-8859-1"},
    Alias{"iso8859-1", "iso-8859-1"},
    Alias{"iso_8859-1", "iso-8859-1"},
    Alias{"latin1", "iso-8859-1"},
    Alias{"l1", "iso-8859-1"},
    Alias{"windows-1252", "windows-1252"},
    Alias{"cp1252", "windows-1252"},
    Alias{"x-cp1252", "windows-1252"},
    Alias{"utf-16", "utf-16le"},
    Alias{"utf-16le", "utf-16le"},
    Alias{"unicode", "utf-16le"},
    Alias{"utf-16be", "utf-16be"},
    Alias{"unicodefffe", "utf-16be"},
};

bool IcuKnows(const std::string& name) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name.c_str(), &err);
    if (cnv) ucnv_close(cnv);
    // U_SUCCESS also holds for ICU warnings, so a name that opens with a warning still counts as
    // known.
    return U_SUCCESS(err) && cnv;
}

// The value of "charset=" inside a text (a Content-Type value or a meta content attribute).
std::string CharsetParameter(std::string_view text) {
    // The lowered copy has the same length as text, so offsets found in it are valid in text, and
    // the value is returned in its original case.
    std::string lower = LowerAscii(text);
    size_t at = lower.find("charset");
    // A "charset" with no "=" after it is passed over: in "charset x; charset=utf-8" the second
    // one supplies the value. An empty value after "=" ends the search with an empty result.
    while (at != std::string::npos) {
        size_t p = at + 7;
        while (p < text.size() && IsSpace(text[p]))
            ++p;
        if (p < text.size() && text[p] == '=') {
            ++p;
            while (p < text.size() && IsSpace(text[p]))
                ++p;
            size_t end = p;
            if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
                char q = text[p++];
                // A missing closing quote lets the value run to the end of the text.
                end = text.find(q, p);
                if (end == std::string_view::npos) end = text.size();
            } else {
                while (end < text.size() && !IsSpace(text[end]) && text[end] != ';' && text[end] != '"' &&
                       text[end] != '\'')
                    ++end;
            }
            return std::string(text.substr(p, end - p));
        }
        at = lower.find("charset", at + 7);
    }
    return {};
}

// The encoding of an XML declaration at the start of the bytes.
std::string XmlDeclarationEncoding(std::string_view bytes) {
    // The match is exact and at byte 0, so even one blank before "<?xml" means there is no
    // declaration.
    if (!bytes.starts_with("<?xml")) return {};
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos || end > kPrescanBytes) return {};
    std::string_view decl = bytes.substr(0, end);
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t p = at + 8;
    while (p < decl.size() && IsSpace(decl[p]))
        ++p;
    if (p >= decl.size() || decl[p] != '=') return {};
    ++p;
    while (p < decl.size() && IsSpace(decl[p]))
        ++p;
    // The value must be quoted, and the closing quote must be of the same kind and lie before the
    // "?>"; otherwise the result is empty.
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
    char q = decl[p++];
    size_t close = decl.find(q, p);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(p, close - p));
}

// One attribute of a tag at p: name and value; p moves past it. False at the tag's end.
bool NextAttribute(std::string_view s, size_t& p, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    // A slash separates attributes just as a blank does, so <meta/charset=utf-8> is read too.
    while (p < s.size() && (IsSpace(s[p]) || s[p] == '/'))
        ++p;
    if (p >= s.size() || s[p] == '>') return false;
    // A stray "=" yields an empty name, but it is consumed below. Each call that returns true
    // therefore moves p forward, which ends the caller's loop.
    while (p < s.size() && !IsSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/')
        name += Lower(s[p++]);
    while (p < s.size() && IsSpace(s[p]))
        ++p;
    if (p >= s.size() || s[p] != '=') return true;
    ++p;
    while (p < s.size() && IsSpace(s[p]))
        ++p;
    if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
        char q = s[p++];
        size_t close = s.find(q, p);
        // An unclosed quote takes the rest of the bytes as the value; the min below keeps p from
        // passing the end.
        if (close == std::string_view::npos) close = s.size();
        value = s.substr(p, close - p);
        p = std::min(s.size(), close + 1);
    } else {
        // A slash does not end an unquoted value, so content=text/html stays whole.
        while (p < s.size() && !IsSpace(s[p]) && s[p] != '>')
            value += s[p++];
    }
    return true;
}

// The charset of the first <meta> that names one and starts in the first 1024 bytes.
std::string MetaCharset(std::string_view bytes) {
    const size_t limit = std::min(bytes.size(), kPrescanBytes);
    for (size_t i = 0; i < limit; ++i) {
        if (bytes[i] != '<') continue;
        if (bytes.substr(i, 4) == "<!--") {
            // Tags inside comments do not count. The loop's ++i follows, so i is set to the ">" of
            // "-->"; a comment that is never closed ends the search.
            size_t close = bytes.find("-->", i + 4);
            if (close == std::string_view::npos) return {};
            i = close + 2;
            continue;
        }
        // The character after "meta" must be a blank or a slash, which keeps <metadata> out. i + 5
        // is "<" plus the four letters.
        if (!StartsNoCase(bytes, i + 1, "meta") || i + 5 >= bytes.size() ||
            !(IsSpace(bytes[i + 5]) || bytes[i + 5] == '/'))
            continue;
        size_t p = i + 5;
        std::string name, value, charset, content;
        bool contentType = false;
        // All attributes are collected before any is judged, because content may stand before
        // http-equiv. The first non-empty charset attribute wins, and it outranks content.
        while (NextAttribute(bytes, p, name, value)) {
            if (name == "charset" && charset.empty()) charset = value;
            if (name == "http-equiv" && LowerAscii(TrimView(value)) == "content-type") contentType = true;
            if (name == "content") content = value;
        }
        if (!charset.empty()) return charset;
        if (contentType) {
            std::string c = CharsetParameter(content);
            if (!c.empty()) return c;
        }
    }
    return {};
}

// A declaration inside the bytes: UTF-16 would not have been readable as ASCII.
std::string DeclaredInBytes(std::string_view name) {
    // Normalizing comes first so that aliases such as "unicode" are caught by the UTF-16 test as
    // well.
    std::string n = NormalizeCharsetName(name);
    if (n == "utf-16le" || n == "utf-16be") return "utf-8";
    return n;
}

// Joins byte pairs into units without checking surrogates: 42 30 in little-endian order gives
// U+3042. The casts to uint8_t prevent sign extension, and an odd last byte becomes U+FFFD.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const auto a = static_cast<uint8_t>(bytes[2 * i]), b = static_cast<uint8_t>(bytes[2 * i + 1]);
        out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    if (bytes.size() % 2) out.push_back(u'\uFFFD');
    return out;
}

// Converts in two passes, the first only measuring the output. A negative count is treated as
// zero, so a failed conversion gives an empty string.
std::u16string DecodeCodePage(std::string_view bytes, uint32_t codePage) {
    if (bytes.empty()) return {};
    const int n = static_cast<int>(bytes.size());
    const int need = MultiByteToWideChar(codePage, bytes.data(), n, nullptr, 0);
    std::u16string out(static_cast<size_t>(std::max(need, 0)), u'\0');
    const int got = MultiByteToWideChar(codePage, bytes.data(), n, out.data(), need);
    out.resize(static_cast<size_t>(std::max(got, 0)));
    return out;
}

std::u16string DecodeInet(std::string_view bytes, uint32_t codePage) {
    if (bytes.empty()) return {};
    uint32_t mode = 0;
    int srcLen = static_cast<int>(bytes.size()), dstLen = 0;
    if (ConvertINetMultiByteToUnicode(&mode, codePage, bytes.data(), &srcLen, nullptr, &dstLen) != 0)
        return {};
    std::u16string out(static_cast<size_t>(dstLen), u'\0');
    // mode and srcLen are passed by pointer and may have changed while measuring, so both are
    // reset for the second pass to start like the first. dstLen keeps the measured size.
    mode = 0;
    srcLen = static_cast<int>(bytes.size());
    if (ConvertINetMultiByteToUnicode(&mode, codePage, bytes.data(), &srcLen, out.data(), &dstLen) != 0)
        return {};
    out.resize(static_cast<size_t>(dstLen));
    return out;
}

// Decodes names that have no branch of their own in DecodeCharset. If ICU cannot open the
// converter or the conversion fails, the bytes are decoded as UTF-8 instead.
std::u16string DecodeIcu(std::string_view bytes, const std::string& name) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(name.c_str(), &err), ucnv_close);
    if (U_FAILURE(err) || !cnv) return DecodeCodePage(bytes, kCodePageUtf8);
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(cnv.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &err);
    // The first buffer is a guess of two units per byte plus four, so 3 bytes get 10 units. On
    // overflow ICU returns the full length needed, and the retry allocates that plus room for the
    // closing NUL.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n) + 1, u'\0');
        err = U_ZERO_ERROR;
        n = ucnv_toUChars(cnv.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &err);
    }
    if (U_FAILURE(err)) return DecodeCodePage(bytes, kCodePageUtf8);
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

std::string NormalizeCharsetName(std::string_view name) {
    std::string lower = LowerAscii(TrimView(name));
    if (lower.empty() || lower.size() > 40) return {};
    // Aliases are tried before ICU so that different spellings end in the one name DecodeCharset
    // compares with.
    for (const Alias& a : kAliases)
        if (lower == a.name) return std::string(a.canonical);
    // Only these characters may reach ICU. A comma, after which ICU would read converter options,
    // makes the name unusable.
    for (char c : lower)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
              c == ':'))
            return {};
    return IcuKnows(lower) ? lower : std::string();
}

// Unlike a declaration inside the bytes, a header that says "utf-16" is believed and gives
// "utf-16le".
std::string CharsetFromContentType(std::string_view contentType) {
    return NormalizeCharsetName(CharsetParameter(contentType));
}

// Never returns an empty name. *bomLength is set on every path, and the caller must skip that many
// bytes before decoding.
std::string FindDocumentCharset(std::string_view bytes, std::string_view httpContentType, bool xhtml,
                                const CharsetDetector& detect, size_t* bomLength) {
    if (bomLength) *bomLength = 0;
    auto bom = [&](size_t n, const char* name) {
        if (bomLength) *bomLength = n;
        return std::string(name);
    };
    if (bytes.starts_with("\xEF\xBB\xBF")) return bom(3, "utf-8");
    if (bytes.starts_with("\xFF\xFE")) return bom(2, "utf-16le");
    if (bytes.starts_with("\xFE\xFF")) return bom(2, "utf-16be");
    if (std::string c = CharsetFromContentType(httpContentType); !c.empty()) return c;
    if (std::string c = DeclaredInBytes(XmlDeclarationEncoding(bytes)); !c.empty()) return c;
    if (std::string c = DeclaredInBytes(MetaCharset(bytes)); !c.empty()) return c;
    // An empty std::function would throw when called, so detect is tested first. Its answer is
    // normalized like the others, and one that cannot be decoded falls through to "utf-8".
    if (!xhtml && detect) {
        if (std::string c = NormalizeCharsetName(detect(bytes)); !c.empty()) return c;
    }
    return "utf-8";
}

// Expects a normalized name, since "Shift_JIS" would miss the first test and go to ICU. No branch
// here removes a byte-order mark.
std::u16string DecodeCharset(std::string_view bytes, std::string_view charset) {
    if (charset == "shift_jis") return DecodeCodePage(bytes, kCodePageShiftJis);
    if (charset == "utf-8") return DecodeCodePage(bytes, kCodePageUtf8);
    if (charset == "euc-jp") return DecodeInet(bytes, kCodePageEucJp);
    if (charset == "iso-2022-jp") return DecodeInet(bytes, kCodePageJis);
    if (charset == "iso-8859-1" || charset == "windows-1252")
        return DecodeCodePage(bytes, kCodePageWindows1252);
    if (charset == "utf-16le") return DecodeUtf16(bytes, false);
    if (charset == "utf-16be") return DecodeUtf16(bytes, true);
    return DecodeIcu(bytes, std::string(charset));
}

} // namespace platform::html
