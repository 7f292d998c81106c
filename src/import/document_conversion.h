// The start of a document's conversion: its charset recorded as the DocumentFile's encoding, its site
// recognised from the path or address (SiteKind), the web page's title taken, the ConverterState reset
// and the walk run over the body's children. Book documents through ConvertHtmlDocument, web pages and
// local HTML files through ConvertWebDocument.
//
// SiteKind: -1 none (a text file; a page of site A while the marker is absent), 0 no recognised site,
// 1 the library, 2 to 5 web-novel sites A to D, by the host texts of [OtherSetting] SiteHost1 to SiteHost5
// looked for, in that order and with case, anywhere in the path or address (an empty text is never
// found). A web page of site A counts as site A only while the first character of [Setting] KinsokuB is
// the site A marker, kSiteAMarker.
//
// Charsets (compared whole, with case): "shift_jis" 5, "euc-jp" 8, "iso-2022-jp" 9, "utf-8" 7,
// "iso-8859-1" 10 from a book and 20 from the web, "windows-1252" 10 from the web only; any other leaves
// the encoding as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {
struct AppSettings;
}

namespace import {

struct DocumentHost;

inline constexpr char16_t kSiteAMarker = u'＠';

// SiteKind of a path or address as the two conversions find it.
int32_t FindSiteKind(std::u16string_view path, const settings::AppSettings* app, bool web);

// 0 walked; 12013 the host holds no document; 12014 the document has no body (encoding, title and site
// recorded all the same).
int32_t ConvertHtmlDocument(DocumentHost& host, std::u16string_view docPath,
                            const std::vector<std::u16string>& targetNames, bool isHtml);
int32_t ConvertWebDocumentOn(DocumentHost& host, std::u16string_view pathOrUrl, bool isXhtml);
// On CurrentWebHost.
int32_t ConvertWebDocument(std::u16string_view pathOrUrl, bool isXhtml);

} // namespace import
