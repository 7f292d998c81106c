/*
 * Takes URLs apart and puts them together again as UTF-16 text, and converts between file URLs and
 * paths. ResolveUrl is the centre: it parses the cleaned reference and the base, picks each part
 * from one or the other, reduces the path and composes the result. Nothing here keeps state or
 * reports an error; text without a scheme is simply read as a relative reference.
 */
#include "platform/html/url.h"

#include <optional>

#include "platform/base/strings.h"
#include "platform/html/html_text.h"

namespace platform::html {
namespace {

// An absent part differs from an empty one: "a?" has an empty query and "a" has none. Compose
// writes the "?" only for the first, and ResolveUrl falls back on the base's query only when the
// reference has none.
struct Parts {
    std::optional<std::u16string> scheme, authority, query, fragment;
    std::u16string path;
};

bool IsAlpha(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

size_t SchemeLength(std::u16string_view s) {
    if (s.empty() || !IsAlpha(s[0])) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u':') return i;
        if (!(IsAlpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return 0;
    }
    return 0;
}

Parts Parse(std::u16string_view s) {
    Parts p;
    if (size_t n = SchemeLength(s)) {
        std::u16string scheme(s.substr(0, n));
        for (char16_t& c : scheme)
            c = LowerAsciiChar(c);
        p.scheme = scheme;
        s.remove_prefix(n + 1);
    }
    if (size_t hash = s.find(u'#'); hash != std::u16string_view::npos) {
        p.fragment = std::u16string(s.substr(hash + 1));
        s = s.substr(0, hash);
    }
    if (size_t q = s.find(u'?'); q != std::u16string_view::npos) {
        p.query = std::u16string(s.substr(q + 1));
        s = s.substr(0, q);
    }
    if (s.starts_with(u"//")) {
        s.remove_prefix(2);
        size_t slash = s.find(u'/');
        if (slash == std::u16string_view::npos) slash = s.size();
        p.authority = std::u16string(s.substr(0, slash));
        s.remove_prefix(slash);
    }
    p.path = std::u16string(s);
    return p;
}

// Moves one segment at a time from input to output, and ".." takes the last one back. "/a/b/../c"
// puts out "/a" and "/b", drops "/b" and ends as "/a/c". Surplus ".." at the top has no effect.
// Each round shortens input, so the loop ends.
std::u16string RemoveDotSegments(std::u16string_view in) {
    std::u16string input(in), output;
    while (!input.empty()) {
        if (input.starts_with(u"../")) {
            input.erase(0, 3);
        } else if (input.starts_with(u"./")) {
            input.erase(0, 2);
        } else if (input.starts_with(u"/./")) {
            input.erase(0, 2);
        } else if (input == u"/.") {
            input.erase(1);
        } else if (input.starts_with(u"/../") || input == u"/..") {
            // "/../x" continues as "/x", "/.." as "/".
            if (input.size() == 3)
                input.erase(1);
            else
                input.erase(0, 3);
            size_t last = output.rfind(u'/');
            output.erase(last == std::u16string::npos ? 0 : last);
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            size_t start = input[0] == u'/' ? 1 : 0;
            size_t next = input.find(u'/', start);
            if (next == std::u16string::npos) next = input.size();
            output += input.substr(0, next);
            input.erase(0, next);
        }
    }
    return output;
}

std::u16string Compose(const Parts& p) {
    std::u16string out;
    if (p.scheme) out += *p.scheme + u":";
    if (p.authority) out += u"//" + *p.authority;
    out += p.path;
    if (p.query) out += u"?" + *p.query;
    if (p.fragment) out += u"#" + *p.fragment;
    return out;
}

// Leading and trailing blanks and controls go; tabs and line ends inside go; blanks inside are escaped.
std::u16string CleanReference(std::u16string_view r) {
    while (!r.empty() && r.front() <= u' ')
        r.remove_prefix(1);
    while (!r.empty() && r.back() <= u' ')
        r.remove_suffix(1);
    std::u16string out;
    out.reserve(r.size());
    for (char16_t c : r) {
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c == u' ')
            out += u"%20";
        else
            out += c;
    }
    return out;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

std::u16string FileUrlFromPath(std::u16string_view absolutePath) {
    std::u16string out = u"file://";
    for (char16_t c : absolutePath) {
        if (c == u' ')
            out += u"%20";
        else
            out += c;
    }
    return out;
}

// Escaped bytes are gathered and converted together, since one character may span several:
// "%C3%A9" is two bytes and one letter. An ordinary character flushes them first to keep the
// order. A "%" without two hex digits after it is copied.
std::u16string PercentDecode(std::u16string_view text) {
    std::string bytes;
    std::u16string out;
    auto flush = [&] {
        if (!bytes.empty()) out += Utf8ToUtf16(bytes);
        bytes.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        flush();
        out += text[i];
    }
    flush();
    return out;
}

// Splits before decoding, so an escaped "#" or "?" in a file name stays in the path. Other schemes
// give an empty string.
std::u16string PathFromFileUrl(std::u16string_view url) {
    if (UrlScheme(url) != u"file") return {};
    Parts p = Parse(url);
    return PercentDecode(p.path);
}

std::u16string ResolveUrl(std::u16string_view base, std::u16string_view reference) {
    const std::u16string ref = CleanReference(reference);
    Parts r = Parse(ref);
    Parts b = Parse(base);
    Parts t;
    if (r.scheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        if (r.authority) {
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.query = r.query;
        } else {
            // An empty path means the base document itself: "#x" keeps the base's path and query,
            // "?y" replaces the query.
            if (r.path.empty()) {
                t.path = b.path;
                t.query = r.query ? r.query : b.query;
            } else {
                if (r.path.front() == u'/') {
                    t.path = RemoveDotSegments(r.path);
                } else {
                    std::u16string merged;
                    if (b.authority && b.path.empty()) {
                        merged = u"/" + r.path;
                    } else {
                        // The base's last segment gives way to the reference: "/a/b" with "../c"
                        // merges to "/a/../c", which is then reduced to "/c".
                        size_t last = b.path.rfind(u'/');
                        merged =
                            (last == std::u16string::npos ? std::u16string() : b.path.substr(0, last + 1)) +
                            r.path;
                    }
                    t.path = RemoveDotSegments(merged);
                }
                t.query = r.query;
            }
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    t.fragment = r.fragment;
    return Compose(t);
}

std::u16string UrlScheme(std::u16string_view url) {
    size_t n = SchemeLength(url);
    std::u16string s(url.substr(0, n));
    for (char16_t& c : s)
        c = LowerAsciiChar(c);
    return s;
}

bool IsHttpUrl(std::u16string_view url) {
    std::u16string s = UrlScheme(url);
    return s == u"http" || s == u"https";
}

// The result is a view into the argument and must not outlive its text.
std::u16string_view WithoutFragment(std::u16string_view url) {
    size_t hash = url.find(u'#');
    return hash == std::u16string_view::npos ? url : url.substr(0, hash);
}

std::string UrlForTransfer(std::u16string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Utf16ToUtf8(WithoutFragment(url))) {
        // "%" counts as plain, so escapes already present are not escaped twice. A blank becomes
        // "%20".
        const bool plain = c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' &&
                           c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace platform::html
