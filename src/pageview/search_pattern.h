// The line-end rewrite of a regular expression. The text searched holds CR LF line ends, which the
// expression library's "." and "$" would treat as ordinary characters: outside a character class and
// outside \Q...\E, "." becomes "[^\r\n]" and "$" becomes "(?<![\r\n])(?=\r|$)", so that "." never
// matches a line break and "$" matches before CR or at the end of the target but never right after a
// line break (an expression asking for an empty line never matches). Escaped pairs (\\, \., \$, \[, \])
// and the control escapes \cX and \c\X are copied as they are. Shared by the document search, the
// record search, pattern links and the search program.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pageview {

// Units, terminator included, that the rewrite needs at most (the plain length + 1 when regex is off).
int MeasureCrlfPattern(std::u16string_view pattern, bool regex);
// Writes the rewritten, terminated pattern (copied unchanged when regex is off). Never writes past
// out; a buffer of MeasureCrlfPattern units always holds the whole result.
void RewritePatternForCrlf(std::u16string_view pattern, bool regex, std::span<char16_t> out);
std::u16string RewritePatternForCrlf(std::u16string_view pattern, bool regex);

} // namespace pageview
