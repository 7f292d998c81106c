/*
 * Converts a tree built node by node and returns the text the converter wrote. The constructor
 * sets up settings, a text store, a document file that writes to that store and a host whose
 * document holds just an html and a body element. A test adds nodes below body() with E and T,
 * then calls RunBook or RunWeb; both go through Run, which finishes the tree, converts from the
 * body and reads the store back. Nodes must be added before the run, as the tree is finished only
 * once.
 */
#include "walk_harness.h"

#include "import/html_walk.h"
#include "platform/html/url.h"
#include "settings/ini_keys.h"

namespace testimport {

using platform::html::HtmlNode;

WalkHarness::WalkHarness(bool upperCaseNames) : upper_(upperCaseNames) {
    app_ = std::make_unique<settings::AppSettings>();
    settings::SetDefaults(app_->windowSettings);
    for (int i = 0; i < settings::kSiteHostCount; ++i)
        settings::SetText(app_->siteHosts[i], settings::kDefaultSiteHosts[i]);
    // Next and previous texts alternate, starting with next. The array must hold at least
    // kLinkTextCount texts, or the loop below reads past its end.
    const char16_t* texts[] = {u"次へ",      u"前へ",      u"次のエピソード", u"前のエピソード",
                               u"次の話 >>", u"<< 前の話", u"次の話",         u"前の話"};
    for (int i = 0; i < settings::kLinkTextCount; ++i)
        settings::SetText(app_->webNovelLinkTexts[i], texts[i]);
    text::InitTextStore(store_);
    file_ = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*file_);
    // The store is attached before the text is reset, and it is the same one that StoreText reads.
    file_->reader.store = &store_;
    text::ResetDocumentText(*file_);
    host_ = import::CreateHost(import::HostKind::Book, *file_, *app_);
    // The document mode and the case of the element names both follow upper_, so that the tree
    // matches what it claims to be.
    host_->document = std::make_unique<platform::html::HtmlDocument>(
        upper_ ? platform::html::DocumentMode::Html : platform::html::DocumentMode::Xhtml);
    HtmlNode* html = host_->document->AppendElement(nullptr, upper_ ? u"HTML" : u"html");
    body_ = host_->document->AppendElement(html, upper_ ? u"BODY" : u"body");
}

WalkHarness::~WalkHarness() {
    // The host was created from the file and the settings, so it goes first. Left to the order of
    // the members, file_ would be destroyed before host_.
    host_.reset();
    text::FreeTextBlocks(store_);
    text::DestroyDocumentFile(file_);
}

HtmlNode* WalkHarness::E(HtmlNode* parent, const std::u16string& name, Attributes a) {
    return host_->document->AppendElement(parent, name, std::move(a));
}

HtmlNode* WalkHarness::T(HtmlNode* parent, const std::u16string& text) {
    return host_->document->AppendText(parent, text);
}

void WalkHarness::Finish(const std::u16string& address, const std::u16string& charset) {
    // Only the first call counts: after a test has called Finish itself, a later Run keeps that
    // address and charset.
    if (!finished_) host_->document->Finish(address, charset);
    finished_ = true;
}

std::u16string WalkHarness::Run(const std::u16string& docPath, const import::WalkOptions& options,
                                int32_t siteCode) {
    // A web address is used as it stands, while a book's path first becomes a file URL.
    Finish(options.web ? docPath : platform::html::FileUrlFromPath(docPath), u"utf-8");
    import::ResetConverterState(host_->state);
    host_->state.siteCode = siteCode;
    import::WalkContext w{*host_->document, *file_, host_->state};
    w.app = app_.get();
    w.docPath = docPath;
    // "/book/OEBPS/chap01.xhtml" gives "chap01.xhtml". Without a slash, rfind returns npos, adding
    // 1 wraps to 0, and the whole string is the name.
    w.fileName = docPath.substr(docPath.rfind(u'/') + 1);
    w.options = options;
    import::ConvertHtmlToAozora(w, *body_);
    return StoreText();
}

std::u16string WalkHarness::RunBook(const std::u16string& docPath, const std::vector<std::u16string>& targets,
                                    int32_t siteCode) {
    import::WalkOptions o;
    o.upperCaseNames = upper_;
    // Only the address of the list is stored, so the caller's list has to live until Run returns,
    // which it does within this call.
    o.targetNames = &targets;
    return Run(docPath, o, siteCode);
}

std::u16string WalkHarness::RunWeb(const std::u16string& address, int32_t siteCode) {
    import::WalkOptions o;
    o.web = true;
    o.upperCaseNames = upper_;
    return Run(address, o, siteCode);
}

std::u16string WalkHarness::StoreText() const {
    std::u16string all;
    for (const text::TextBlock* b = store_.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            all += text::LineText(*b, i);
    return all;
}

std::u16string Lf(std::u16string s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc", and a CR at
        // the very end stays.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;
        out += s[i];
    }
    return out;
}

} // namespace testimport
