// Addresses of documents and of what they link to.
//
// Rules:
// - A local file's address is "file://" + its absolute path with every blank written "%20" and every
//   other character as it is ("/book/OEBPS/p 1.xhtml" -> "file:///book/OEBPS/p%201.xhtml"), the form in
//   which the converter compares links with the book's documents.
// - A reference is resolved against a base address by RFC 3986 (dot segments removed, the scheme lower
//   case: "JavaScript:go();" -> "javascript:go();"); blanks and control characters around it are
//   dropped, blanks inside become "%20". Against a file address the result is again in the file form.
#pragma once

#include <string>
#include <string_view>

namespace platform::html {

std::u16string FileUrlFromPath(std::u16string_view absolutePath);
// The path a "file:" address names, escapes undone (UTF-8), query and fragment cut; empty for others.
std::u16string PathFromFileUrl(std::u16string_view url);
std::u16string ResolveUrl(std::u16string_view base, std::u16string_view reference);
// The scheme in lower case ("http", "file"), empty when there is none.
std::u16string UrlScheme(std::u16string_view url);
bool IsHttpUrl(std::u16string_view url);
// The address without its fragment.
std::u16string_view WithoutFragment(std::u16string_view url);
// An address for the network: characters outside printable ASCII percent-encoded as UTF-8.
std::string UrlForTransfer(std::u16string_view url);
// Undoes %XX escapes (read as UTF-8 bytes); invalid escapes stay as written.
std::u16string PercentDecode(std::u16string_view text);

} // namespace platform::html
