// A document tree built by hand, converted by the walk into a store of its own: the walk's cases apart
// from any parsing. Elements take their style from a "style" attribute (margins default to "auto").
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import/document_host.h"
#include "import/walk_context.h"
#include "platform/html/html_document.h"
#include "settings/app_settings.h"
#include "text/document_file.h"
#include "text/text_store.h"

namespace testimport {

using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;

class WalkHarness {
public:
    // upperCaseNames: an HTML tree (BODY, DIV …); otherwise XHTML names.
    explicit WalkHarness(bool upperCaseNames = false);
    ~WalkHarness();

    platform::html::HtmlNode* body() const { return body_; }
    platform::html::HtmlNode* E(platform::html::HtmlNode* parent, const std::u16string& name,
                                Attributes a = {});
    platform::html::HtmlNode* T(platform::html::HtmlNode* parent, const std::u16string& text);

    // The book walk over the body's children; the text written.
    std::u16string RunBook(const std::u16string& docPath = u"/book/OEBPS/chap01.xhtml",
                           const std::vector<std::u16string>& targets = {}, int32_t siteCode = 0);
    // The web walk.
    std::u16string RunWeb(const std::u16string& address = u"http://example.com/page.html",
                          int32_t siteCode = 0);

    std::u16string StoreText() const;
    text::DocumentFile& file() { return *file_; }
    import::DocumentHost& host(){return *host_;
} settings::AppSettings& app() {
    return *app_;
}
// Finishes the tree for the conversion start (ConvertHtmlDocument, ConvertWebDocumentOn).
void Finish(const std::u16string& address, const std::u16string& charset);

private:
std::u16string Run(const std::u16string& docPath, const import::WalkOptions& options, int32_t siteCode);
bool upper_;
std::unique_ptr<settings::AppSettings> app_;
std::unique_ptr<import::DocumentHost> host_;
std::unique_ptr<text::DocumentFile> file_;
text::TextStore store_;
platform::html::HtmlNode* body_ = nullptr;
bool finished_ = false;
}; // namespace testimport

// Text with CR LF written "\n" for readable expectations.
std::u16string Lf(std::u16string s);

} // namespace testimport
