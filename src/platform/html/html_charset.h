// The character set of an HTML or XHTML document and its decoding to UTF-16.
//
// Rules:
// - Sources, first found wins: a byte-order mark; the charset parameter of the HTTP Content-Type (web
//   pages); the encoding of an XML declaration at the very start; a <meta charset> or <meta http-equiv=
//   "Content-Type" content="...charset=..."> that starts in the first 1024 bytes. A name we cannot decode
//   is no source. Without any: XHTML is "utf-8", HTML asks the caller's detection (else "utf-8").
// - Names are reported lower case, the way the converter compares them: "shift_jis" (also for sjis,
//   shift-jis, x-sjis, windows-31j, cp932, ms_kanji; decoded as code page 932 with the NEC and IBM rows),
//   "euc-jp" (51932), "iso-2022-jp" (50221), "utf-8", "iso-8859-1" (decoded as 1252, as browsers do),
//   "windows-1252", "utf-16le", "utf-16be"; any other name ICU knows, lower case. A declared "utf-16"
//   inside the bytes cannot be true of bytes we could read it from, so it counts as "utf-8".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::html {

// Gives a charset name for bytes that declare none (the text reader's detection).
using CharsetDetector = std::function<std::string(std::string_view bytes)>;

// The canonical lower-case name of a declared charset, or empty when we cannot decode it.
std::string NormalizeCharsetName(std::string_view name);
// The charset parameter of a Content-Type value ("text/html; charset=Shift_JIS" -> "shift_jis").
std::string CharsetFromContentType(std::string_view contentType);
// The document's charset by the rules above; *bomLength receives the length of a byte-order mark.
std::string FindDocumentCharset(std::string_view bytes, std::string_view httpContentType, bool xhtml,
                                const CharsetDetector& detect, size_t* bomLength = nullptr);
// Decodes bytes of a charset given by NormalizeCharsetName (never fails: bad bytes become replacement
// characters as the code page defines them).
std::u16string DecodeCharset(std::string_view bytes, std::string_view charset);

} // namespace platform::html
