/*
 * Loads a page into a node tree, applies its style sheets, copies its pictures into the cache and
 * answers questions about its elements. LoadFile reads the file and passes it to LoadBytes, which
 * decodes and parses through Build, then adds style sheets and pictures, and marks the document
 * complete last. A tree made with AppendElement and AppendText is completed by Finish instead.
 * Nodes live in nodes_ and refer to one another by raw pointers, so they last as long as the
 * document. The atomics state_ and cancel_ carry progress and stop requests between threads.
 */
#include "platform/html/html_document.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/html/html_text.h"
#include "platform/html/url.h"
#include "platform/html/url_cache.h"
#include "platform/image/image_file.h"

namespace platform::html {
namespace {

// A blank run is only remembered, and its single space is written when the next visible character
// arrives. Leading and trailing blanks therefore vanish: "  a \n b " becomes "a b".
std::u16string Collapse(std::u16string_view s) {
    std::u16string out;
    bool blank = false;
    for (char16_t c : s) {
        if (IsHtmlBlank(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

// The local name in lower case ("TITLE", "title", "h:title" -> "title").
std::u16string LocalLower(std::u16string_view name) {
    size_t colon = name.find(u':');
    if (colon != std::u16string_view::npos) name.remove_prefix(colon + 1);
    return LowerAscii(name);
}

// Gathers the text in document order with an explicit stack, so deep nesting cannot exhaust the
// call stack. Children are pushed in reverse because the last one pushed is popped first. The data
// of e itself is not included.
std::u16string TextBelow(const HtmlNode& e) {
    std::u16string out;
    std::vector<const HtmlNode*> stack(e.children.rbegin(), e.children.rend());
    while (!stack.empty()) {
        const HtmlNode* n = stack.back();
        stack.pop_back();
        if (n->IsText()) out += n->data;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// A style sheet's own charset: a byte-order mark or a leading @charset rule, else the document's.
std::u16string DecodeStyleSheet(std::string_view bytes, std::string_view documentCharset) {
    size_t bom = 0;
    // Called only to recognize a byte-order mark; without one the name it returns is replaced
    // below. The empty content type and detector keep those sources out.
    std::string charset = FindDocumentCharset(bytes, {}, true, {}, &bom);
    if (bom == 0) {
        charset = std::string(documentCharset);
        if (bytes.starts_with("@charset \"")) {
            // 10 is the length of @charset with its blank and opening quote. A name that cannot be
            // decoded leaves the document's charset in force.
            size_t close = bytes.find('"', 10);
            if (close != std::string_view::npos) {
                std::string declared = NormalizeCharsetName(bytes.substr(10, close - 10));
                if (!declared.empty()) charset = declared;
            }
        }
    }
    return DecodeCharset(bytes.substr(bom), charset);
}

// A local picture or style sheet: a regular file only (never a device or a pipe that would block).
// The kernel's and the devices' files (/proc/self/environ and the like) are never a page's own, whatever
// link leads there.
bool IsSystemFile(const std::u16string& path) {
    // realpath follows every link, so the test sees the final target and not the name the page
    // used. A path that cannot be resolved counts as a system file and is not read.
    char* real = ::realpath(NativePath(path).c_str(), nullptr);
    if (!real) return true;
    const std::string_view resolved(real);
    // The prefixes end in a slash so that a directory such as /devices does not match, which is
    // why the bare directories are compared separately. The result must be computed before free,
    // because resolved points into real.
    const bool system = resolved.starts_with("/proc/") || resolved.starts_with("/sys/") ||
                        resolved.starts_with("/dev/") || resolved == "/proc" || resolved == "/sys" ||
                        resolved == "/dev";
    std::free(real);
    return system;
}

// Every test comes before the read, and a failed one gives nullopt, which the callers treat as a
// resource to skip.
std::optional<std::string> ReadLocal(std::u16string_view url, size_t cap) {
    const std::u16string path = PathFromFileUrl(url);
    if (path.empty() || path.front() != u'/' || !IsRegularFile(path) || IsSystemFile(path))
        return std::nullopt;
    return ReadFileBytes(path, cap);
}

// Only a picture goes into the picture cache: a page naming /etc/passwd as an image copies nothing.
bool IsPicture(std::string_view bytes) {
    // Only the success of reading the header matters here; the width and height are discarded.
    int32_t width = 0, height = 0;
    return image::ReadImageSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width,
                                &height) == image::ImageResult::Ok;
}

} // namespace

// Only the end of the path counts: "a.XHTML" is Xhtml, while "a.xhtml.bak" is Html.
DocumentMode DocumentModeForPath(std::u16string_view path) {
    return EndsWithNoCase(path, u".xhtml") || EndsWithNoCase(path, u".xhtm") ? DocumentMode::Xhtml
                                                                             : DocumentMode::Html;
}

HtmlDocument::HtmlDocument(DocumentMode mode) : mode_(mode) {}

HtmlDocument::~HtmlDocument() {
    // The flag must be raised before the join, or the wait could last as long as the whole
    // transfer. The join must happen here, while the members the worker uses still exist;
    // destroying a joinable std::thread would also terminate the program.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

HtmlNode* HtmlDocument::NewNode(HtmlNodeType type) {
    // A deque does not move its elements when it grows at the end, so pointers to earlier nodes
    // stay valid. With a vector they would dangle.
    HtmlNode& n = nodes_.emplace_back();
    n.type = type;
    // The serial is the node's index in nodes_, so the first node gets 0 and serials follow the
    // order of creation.
    n.serial = static_cast<uint32_t>(nodes_.size() - 1);
    return &n;
}

// Only raises the flag and returns without waiting. AddStyleSheets and CachePictures look at it
// between two items, so an item already begun is finished first.
void HtmlDocument::Cancel() {
    cancel_ = true;
}

std::u16string HtmlDocument::ReadyState() const {
    switch (state_.load()) {
    case 1:
        return u"loading";
    case 2:
        return u"complete";
    default:
        return u"uninitialized";
    }
}

int32_t HtmlDocument::TransferResult(uint32_t* lastError) const {
    // The result fields are not atomic, so they are read only once state_ shows 2. Before that the
    // answer is also 0, so a caller must check the ready state to tell success from "not yet".
    // *lastError is written only for a failure.
    if (state_.load() != 2) return 0;
    if (lastError && transferResult_) *lastError = transferError_;
    return transferResult_;
}

// The order matters: the charset is needed to decode, the decoded text to parse, and the tree to
// find body and title. A new cascade replaces any earlier one, so old style sheets do not carry
// over.
void HtmlDocument::Build(std::string_view bytes, std::string_view contentType, const LoadOptions& options) {
    size_t bom = 0;
    const std::string charset =
        FindDocumentCharset(bytes, contentType, mode_ == DocumentMode::Xhtml, options.detectCharset, &bom);
    charset_ = AsciiToU16(charset);
    ParseTree(DecodeCharset(bytes.substr(bom), charset));
    cascade_ = std::make_unique<StyleCascade>(mode_ == DocumentMode::Html);
    FindBodyAndTitle();
}

// Body is looked for only among the root's direct children, title at any depth. Both are reset
// first, so a repeated call leaves nothing stale.
void HtmlDocument::FindBodyAndTitle() {
    body_ = nullptr;
    title_.clear();
    if (!root_) return;
    for (const HtmlNode* c : root_->children)
        if (c->IsElement() && LocalLower(c->name) == u"body") {
            body_ = c;
            break;
        }
    std::vector<const HtmlNode*> stack{root_};
    while (!stack.empty()) {
        const HtmlNode* n = stack.back();
        stack.pop_back();
        if (n->IsElement() && LocalLower(n->name) == u"title") {
            title_ = Collapse(TextBelow(*n));
            // The first title in document order ends the walk, even when its text is empty.
            return;
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            if ((*it)->IsElement()) stack.push_back(*it);
    }
}

// Walks the elements in document order, which is the order the cascade receives the sheets in. An
// entry with an empty address carries inline text; AddStyleSheets relies on that to tell the two
// kinds apart.
std::vector<HtmlDocument::SheetSource> HtmlDocument::StyleSheetSources() const {
    std::vector<SheetSource> out;
    if (!root_) return out;
    std::vector<const HtmlNode*> stack{root_};
    while (!stack.empty()) {
        const HtmlNode* n = stack.back();
        stack.pop_back();
        const std::u16string local = LocalLower(n->name);
        if (local == u"style") {
            out.push_back({TextBelow(*n), {}});
            continue;
        }
        if (local == u"link") {
            const std::u16string* rel = n->Attribute(u"rel");
            const std::u16string* href = n->Attribute(u"href");
            // rel is a list of tokens, so "alternate stylesheet" contains the wanted token and is
            // still left out.
            if (rel && href && HasToken(*rel, u"stylesheet", true) && !HasToken(*rel, u"alternate", true))
                out.push_back({{}, ResolveUrl(address_, *href)});
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            if ((*it)->IsElement()) stack.push_back(*it);
    }
    return out;
}

// Lists each resolved address once, in order of first use, and stops at kMaxPictures different
// ones. Without a body the list is empty.
std::vector<std::u16string> HtmlDocument::PictureAddresses() const {
    std::vector<std::u16string> out;
    if (!body_) return out;
    std::vector<const HtmlNode*> stack{body_};
    while (!stack.empty() && out.size() < kMaxPictures) {
        const HtmlNode* n = stack.back();
        stack.pop_back();
        if (LocalLower(n->name) == u"img") {
            std::u16string href = ImageHref(*n);
            if (!href.empty() && std::find(out.begin(), out.end(), href) == out.end()) out.push_back(href);
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            if ((*it)->IsElement()) stack.push_back(*it);
    }
    return out;
}

// cascade_ must already exist; Build and Finish both see to that before calling. A cancel between
// two sheets keeps those already added.
void HtmlDocument::AddStyleSheets(bool fromNetwork) {
    const std::string charset = Utf16ToUtf8(charset_);
    for (const SheetSource& s : StyleSheetSources()) {
        if (cancel_) return;
        if (s.address.empty()) {
            cascade_->AddStyleSheet(s.text);
            continue;
        }
        std::optional<std::string> bytes = fromNetwork ? FetchForDocument(s.address, kMaxStyleSheetBytes)
                                                       : ReadLocal(s.address, kMaxStyleSheetBytes);
        if (bytes) cascade_->AddStyleSheet(DecodeStyleSheet(*bytes, charset));
    }
}

// Has to run before CachePictures: cacheLeft_ starts at 0, and with 0 left that method returns at
// once.
void HtmlDocument::StartResources(const LoadOptions& options) {
    resourceDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(options.resourceSeconds);
    cacheLeft_ = options.cacheBytes;
}

void HtmlDocument::CachePictures(bool fromNetwork) {
    for (const std::u16string& url : PictureAddresses()) {
        if (cancel_ || cacheLeft_ == 0) return;
        // A picture already in the cache is not read again and takes nothing from the page's
        // allowance.
        if (FindInUrlCache(url)) continue;
        // A picture past what the page may still add is not read (many names of one large file).
        const size_t cap = std::min(kMaxPictureBytes, cacheLeft_);
        std::optional<std::string> bytes = fromNetwork ? FetchForDocument(url, cap) : ReadLocal(url, cap);
        if (bytes && IsPicture(*bytes) && StoreInUrlCache(url, *bytes)) cacheLeft_ -= bytes->size();
    }
}

void HtmlDocument::LoadBytes(std::string_view bytes, std::u16string_view address,
                             std::string_view contentType, const LoadOptions& options) {
    // Set before anything else because style sheet and picture addresses are resolved against it.
    address_ = address;
    Build(bytes, contentType, options);
    StartResources(options);
    AddStyleSheets(false);
    if (options.cachePictures) CachePictures(false);
    // Must stay last: once another thread sees "complete", it may read the tree, title and styles.
    state_ = 2;
}

int32_t HtmlDocument::LoadFile(std::u16string_view path, const LoadOptions& options, uint32_t* lastError) {
    std::u16string absolute(path);
    // A relative path is made absolute first, since the file URL built from it becomes the base
    // for the page's links.
    if (absolute.empty() || absolute.front() != u'/') absolute = GetCurrentDirectory() + u"/" + absolute;
    state_ = 1;
    std::optional<std::string> bytes =
        IsDirectory(absolute) ? std::nullopt : ReadFileBytes(absolute, kMaxPageBytes);
    if (!bytes) {
        // A directory is never read, so no read has set an error for it and one is supplied here.
        // For other failures the error left by the read is passed on.
        if (IsDirectory(absolute)) SetLastError(kErrorAccessDenied);
        if (lastError) *lastError = GetLastError();
        // A failed load also ends as "complete", so the return value is what tells the caller that
        // no page was built.
        state_ = 2;
        return kLoadFileFailed;
    }
    LoadBytes(*bytes, FileUrlFromPath(absolute), {}, options);
    return kLoadOk;
}

// The first element created becomes the root, whatever its parent. With a null parent, a later
// element is stored but not linked into the tree.
HtmlNode* HtmlDocument::AppendElement(HtmlNode* parent, std::u16string name,
                                      std::vector<std::pair<std::u16string, std::u16string>> attributes) {
    HtmlNode* n = NewNode(HtmlNodeType::Element);
    n->name = std::move(name);
    n->attributes = std::move(attributes);
    n->parent = parent;
    if (parent) parent->children.push_back(n);
    if (!root_) root_ = n;
    return n;
}

// A text node never becomes the root, so with a null parent it stays outside the tree.
HtmlNode* HtmlDocument::AppendText(HtmlNode* parent, std::u16string data) {
    HtmlNode* n = NewNode(HtmlNodeType::Text);
    n->name = u"#text";
    n->data = std::move(data);
    n->parent = parent;
    if (parent) parent->children.push_back(n);
    return n;
}

// Adds style sheets but does not cache pictures. A cascade that CurrentStyle has already created
// is kept, not replaced.
void HtmlDocument::Finish(std::u16string_view address, std::u16string_view charset) {
    address_ = address;
    charset_ = charset;
    if (!cascade_) cascade_ = std::make_unique<StyleCascade>(mode_ == DocumentMode::Html);
    FindBodyAndTitle();
    AddStyleSheets(false);
    state_ = 2;
}

std::u16string HtmlDocument::Id(const HtmlNode& e) const {
    const std::u16string* v = e.Attribute(u"id");
    return v ? *v : std::u16string();
}

std::u16string HtmlDocument::ClassName(const HtmlNode& e) const {
    const std::u16string* v = e.Attribute(u"class");
    return v ? *v : std::u16string();
}

std::u16string HtmlDocument::Dir(const HtmlNode& e) const {
    const std::u16string* v = e.Attribute(u"dir");
    return v ? LowerAscii(*v) : std::u16string();
}

std::u16string HtmlDocument::InnerText(const HtmlNode& e) const {
    return TextBelow(e);
}

// nullopt means the attribute is absent, while an empty string means it is present without a
// value. Any flag other than 2 resolves "href" and "src", and the name must be given in lower case
// for that.
std::optional<std::u16string> HtmlDocument::GetAttribute(const HtmlNode& e, std::u16string_view name,
                                                         int flags) const {
    const std::u16string* v = e.Attribute(name);
    if (!v) return std::nullopt;
    if (flags != 2 && (name == u"href" || name == u"src")) return ResolveUrl(address_, *v);
    return *v;
}

// A missing or empty src gives an empty string without resolving it, and PictureAddresses skips
// such images.
std::u16string HtmlDocument::ImageHref(const HtmlNode& e) const {
    const std::u16string* v = e.Attribute(u"src");
    return v && !v->empty() ? ResolveUrl(address_, *v) : std::u16string();
}

std::u16string HtmlDocument::ImageAlt(const HtmlNode& e) const {
    const std::u16string* v = e.Attribute(u"alt");
    return v ? *v : std::u16string();
}

// Not const because it creates the cascade on first use. On a tree that is still being built by
// hand, the style is then computed without the page's own sheets.
StyleValues HtmlDocument::CurrentStyle(const HtmlNode& e) {
    if (!cascade_) cascade_ = std::make_unique<StyleCascade>(mode_ == DocumentMode::Html);
    return cascade_->Compute(e);
}

} // namespace platform::html
