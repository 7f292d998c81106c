/*
 * Turns a loaded HTML document into annotated text in its host's DocumentFile. Books and web pages
 * enter by their own functions, which meet in Convert: it records the charset and site, resets the
 * walk state, fills a WalkContext and starts the walk at the body. The host must already hold a
 * document, put there by the loading functions of document_host; otherwise the caller gets a
 * result code and no walk takes place.
 */
#include "import/document_conversion.h"

#include <array>

#include "import/document_host.h"
#include "import/html_walk.h"
#include "import/import_state.h"
#include "settings/app_settings.h"
#include "text/document_file.h"
#include "text/encoding.h"

namespace import {
namespace {

struct CharsetRow {
    std::u16string_view name;
    text::EncodingCode book, web; // 0: no match on that road
};
constexpr std::array kCharsets{
    CharsetRow{u"shift_jis", text::kEncodingShiftJis, text::kEncodingShiftJis},
    CharsetRow{u"euc-jp", text::kEncodingEucJp, text::kEncodingEucJp},
    CharsetRow{u"iso-2022-jp", text::kEncodingJis, text::kEncodingJis},
    CharsetRow{u"utf-8", text::kEncodingUtf8, text::kEncodingUtf8},
    CharsetRow{u"iso-8859-1", text::kEncodingWindows1252, text::kEncodingIso88591},
    CharsetRow{u"windows-1252", 0, text::kEncodingWindows1252},
};

void RecordCharset(text::DocumentFile& file, std::u16string_view charset, bool web) {
    for (const CharsetRow& r : kCharsets) {
        if (r.name != charset) continue;
        const text::EncodingCode code = web ? r.web : r.book;
        if (code) {
            file.reader.encoding = code;
            return;
        }
    }
}

// Steps shared by both roads; returns 0 after the walk or the failure code.
int32_t Convert(DocumentHost& host, std::u16string_view path, bool web, bool upperCaseNames,
                const std::vector<std::u16string>* targetNames) {
    if (!host.document || !host.documentFile) return kNoDocument;
    platform::html::HtmlDocument& doc = *host.document;
    text::DocumentFile& file = *host.documentFile;
    RecordCharset(file, doc.Charset(), web);
    if (web)
        text::SetPathText(file.paths[text::kPathDisplayName],
                          std::u16string_view(doc.Title()).substr(0, 511));
    host.state.siteCode = FindSiteKind(path, host.appSettings, web);
    file.importerPosition = host.state.siteCode;
    const platform::html::HtmlNode* body = doc.Body();
    if (!body) return kNoBody;
    // Leaves siteCode alone, so the site stored above is still there for the walk.
    ResetConverterState(host.state);
    WalkContext w{doc, file, host.state};
    w.app = host.appSettings;
    w.docPath = std::u16string(path);
    // "/b/text/a.xhtml" gives the file name "a.xhtml"; a path without a slash is its own file
    // name.
    const size_t slash = w.docPath.rfind(u'/');
    w.fileName = slash == std::u16string::npos ? w.docPath : w.docPath.substr(slash + 1);
    w.options.web = web;
    w.options.upperCaseNames = upperCaseNames;
    // A borrowed pointer, null for web pages: the caller's vector must outlive the walk.
    w.options.targetNames = targetNames;
    ConvertHtmlToAozora(w, *body);
    return 0;
}

} // namespace

// The first host text found wins, so of two that match the same path the lower kind is returned.
int32_t FindSiteKind(std::u16string_view path, const settings::AppSettings* app, bool web) {
    if (!app) return 0;
    for (int kind = 1; kind <= settings::kSiteHostCount; ++kind) {
        const std::u16string_view host = settings::Text(app->siteHosts[kind - 1]);
        if (host.empty() || path.find(host) == std::u16string_view::npos) continue;
        // Ends the search at once: the host texts of kinds 3 to 5 are not tried.
        if (kind == 2 && web && app->windowSettings.KinsokuB[0] != kSiteAMarker) return -1;
        return kind;
    }
    return 0;
}

int32_t ConvertHtmlDocument(DocumentHost& host, std::u16string_view docPath,
                            const std::vector<std::u16string>& targetNames, bool isHtml) {
    return Convert(host, docPath, false, isHtml, &targetNames);
}

int32_t ConvertWebDocumentOn(DocumentHost& host, std::u16string_view pathOrUrl, bool isXhtml) {
    // A page that is not XHTML is walked with upperCaseNames set, hence the negation.
    return Convert(host, pathOrUrl, true, !isXhtml, nullptr);
}

int32_t ConvertWebDocument(std::u16string_view pathOrUrl, bool isXhtml) {
    if (!CurrentWebHost) return kNoDocument;
    return ConvertWebDocumentOn(*CurrentWebHost, pathOrUrl, isXhtml);
}

} // namespace import
