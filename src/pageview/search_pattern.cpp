/*
 * Rewrites a regular expression so that its dot and dollar respect CR LF line ends, and measures
 * the room that takes. WalkPattern scans the pattern once from left to right and hands each piece
 * to a callback: the measure adds up the lengths, the rewrite copies the units. Both go through
 * the same walk, so a change to its escape rules reaches both. The string overload measures first,
 * rewrites into that room, then trims the excess.
 */
#include "pageview/search_pattern.h"

namespace pageview {

namespace {

constexpr std::u16string_view kDot = u"[^\\r\\n]";
constexpr std::u16string_view kDollar = u"(?<![\\r\\n])(?=\\r|$)";

// One walk for both the measure and the rewrite. With trackClass off every "." and "$" outside a
// quotation is counted as rewritten, which bounds what the rewrite writes.
template <class Emit> void WalkPattern(std::u16string_view p, bool trackClass, Emit&& emit) {
    bool quoted = false;
    int depth = 0;
    size_t i = 0;
    const size_t n = p.size();
    while (i < n) {
        char16_t c = p[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < n && p[i + 1] == u'E') {
                emit(p.substr(i, 2));
                quoted = false;
                i += 2;
            } else {
                emit(p.substr(i, 1));
                ++i;
            }
            continue;
        }
        if (c == u'\\') {
            if (i + 1 >= n) {
                emit(p.substr(i, 1));
                ++i;
                continue;
            }
            char16_t d = p[i + 1];
            if (d == u'Q') {
                emit(p.substr(i, 2));
                quoted = true;
                i += 2;
            } else if (d == u'\\' || d == u'$' || d == u'.' || d == u'[' || d == u']') {
                // A doubled backslash is one escape too: "\\." keeps its dot a metacharacter.
                emit(p.substr(i, 2));
                i += 2;
            } else if (d == u'c') {
                size_t len = 2;
                // A control escape takes its operand along: \cX is 3 units and \c\X is 4, while a
                // bare \c at the pattern's end stays at 2.
                if (i + 2 < n) len = (p[i + 2] == u'\\' && i + 3 < n) ? 4 : 3;
                emit(p.substr(i, len));
                i += len;
            } else {
                // Only the backslash goes out here. The character after it is none of the special
                // ones, so the next round copies it plainly.
                emit(p.substr(i, 1));
                ++i;
            }
            continue;
        }
        if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (depth > 0) --depth;
        } else if ((c == u'.' || c == u'$') && (!trackClass || depth == 0)) {
            emit(c == u'.' ? kDot : kDollar);
            ++i;
            continue;
        }
        emit(p.substr(i, 1));
        ++i;
    }
}

} // namespace

int MeasureCrlfPattern(std::u16string_view pattern, bool regex) {
    if (!regex) return static_cast<int>(pattern.size()) + 1;
    size_t total = 0;
    // For "[.]" the dot counts as 7 units here, giving 10 with the terminator, though the rewrite
    // keeps the class and fills only 4.
    WalkPattern(pattern, false, [&](std::u16string_view piece) { total += piece.size(); });
    return static_cast<int>(total) + 1;
}

void RewritePatternForCrlf(std::u16string_view pattern, bool regex, std::span<char16_t> out) {
    if (out.empty()) return;
    size_t at = 0;
    // One unit is held back for the terminator; the empty test above keeps this subtraction from
    // wrapping.
    const size_t room = out.size() - 1;
    auto put = [&](std::u16string_view piece) {
        for (char16_t c : piece)
            if (at < room) out[at++] = c;
    };
    if (regex)
        WalkPattern(pattern, true, put);
    else
        put(pattern);
    out[at] = 0;
}

std::u16string RewritePatternForCrlf(std::u16string_view pattern, bool regex) {
    std::u16string result(static_cast<size_t>(MeasureCrlfPattern(pattern, regex)), u'\0');
    RewritePatternForCrlf(pattern, regex, result);
    // The measure may exceed what was written, so the string is cut at the terminator.
    result.resize(result.find(u'\0'));
    return result;
}

} // namespace pageview
