// The hosted HTML document: a local file or a web page loaded into a tree of nodes that the converter
// walks, with the document's ready state, charset, title and body and each element's attributes, text and
// current style. No script ever runs.
//
// Rules:
// - Mode: by the path as the callers test it, ".xhtml" or ".xhtm" at its end (any case) is XHTML, any
//   other path HTML. HTML is parsed with gumbo, its element names upper case. XHTML is parsed with
//   libxml2 (no network, no DTD, no entities beyond the predefined five) when it is well-formed, names as
//   written and the tree as written (<a id="n1"/> stays empty); otherwise with gumbo, names lower case.
// - The older shape in HTML: the elements an older engine did not know (ARTICLE, ASIDE, BDI, DATA,
//   DETAILS, DIALOG, FIGCAPTION, FIGURE, FOOTER, HEADER, HGROUP, MAIN, MARK, METER, NAV, OUTPUT, PICTURE,
//   PROGRESS, SECTION, SUMMARY, TIME) are empty nodes; their children follow them as siblings, then a node
//   named "/" + the name ("/SECTION"). XHTML keeps the real tree.
// - Charset: see html_charset.h (the HTTP Content-Type counts for web pages).
// - Properties: body (none for an XHTML document without one), title (the first TITLE's text, blanks
//   collapsed), charset. Of an element: id, className (the class attribute whole), dir (lower case),
//   innerText, an attribute as written (flag 2) or, for "href" and "src", resolved (flag 0); an image's
//   src resolved and its alt. Addresses resolve against the document's final address; a local file's
//   address is its file URL (url.h).
// - Current style: see css_cascade.h. Style sheets are the <style> elements and the <link
//   rel="stylesheet"> (not "alternate") in document order; one that cannot be read is skipped. A local
//   file's sheets are read from disk (local files only); a web page's are fetched (http(s) only).
// - Loading a file parses it at once: the state is "complete" when LoadFile returns; an unreadable file
//   gives 12011 with the system error. Loading an address: a scheme other than http(s) gives 12007;
//   otherwise the state is "loading" while page, style sheets and pictures are fetched on a worker
//   thread, then "complete", and onReady runs (on the worker). A failed page transfer (or an HTTP status
//   of 400 or more) is reported by TransferResult as 12010 with the network error or the status.
// - Pictures: with a cache folder given, a web page's pictures are downloaded into the download cache
//   (url_cache.h) and a local file's pictures (local files only) are copied there, so that they lie in
//   the work folder like a book's.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/html/css_cascade.h"
#include "platform/html/html_charset.h"
#include "platform/html/html_node.h"

namespace platform::html {

enum class DocumentMode { Html, Xhtml };

// XHTML when the path ends in ".xhtml" or ".xhtm" in any case.
DocumentMode DocumentModeForPath(std::u16string_view path);

enum : int32_t {
    kLoadOk = 0,
    kLoadBadScheme = 12007,
    kLoadTransferFailed = 12010,
    kLoadFileFailed = 12011,
};

// Limits of what one load reads.
inline constexpr size_t kMaxPageBytes = size_t{32} << 20;
inline constexpr size_t kMaxStyleSheetBytes = size_t{2} << 20;
inline constexpr size_t kMaxPictureBytes = size_t{16} << 20;
inline constexpr size_t kMaxPictures = 2000;
// Totals of one page: what its pictures may add to the cache, and how long its style sheets and
// pictures may take together (each one 60 s at most within it).
inline constexpr size_t kMaxPageCacheBytes = size_t{64} << 20;
inline constexpr long kPageResourceSeconds = 120;

struct LoadOptions {
    CharsetDetector detectCharset; // for HTML that declares no charset
    bool cachePictures = false;    // copy or download pictures into the download cache
    size_t cacheBytes = kMaxPageCacheBytes;
    long resourceSeconds = kPageResourceSeconds;
    std::function<void()> onReady; // address loads: runs on the worker once the state is "complete"
};

class HtmlDocument {
public:
    explicit HtmlDocument(DocumentMode mode);
    ~HtmlDocument(); // stops a running transfer and waits for the worker
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    int32_t LoadFile(std::u16string_view path, const LoadOptions& options, uint32_t* lastError);
    int32_t LoadUrl(std::u16string_view url, const LoadOptions& options, uint32_t* lastError);
    // Builds the document from bytes already in memory (tests, fuzzing); the address is the base.
    void LoadBytes(std::string_view bytes, std::u16string_view address, std::string_view contentType,
                   const LoadOptions& options);
    // Stops a running transfer; the state becomes "complete" soon after.
    void Cancel();

    // A tree built by hand (the converter's tests): nodes appended in document order, the first element
    // the root; Finish finds body and title and makes the document complete.
    HtmlNode* AppendElement(HtmlNode* parent, std::u16string name,
                            std::vector<std::pair<std::u16string, std::u16string>> attributes = {});
    HtmlNode* AppendText(HtmlNode* parent, std::u16string data);
    void Finish(std::u16string_view address, std::u16string_view charset);

    // "uninitialized", "loading" or "complete".
    std::u16string ReadyState() const;
    // After "complete": 0, or 12010 with *lastError the network error or the HTTP status.
    int32_t TransferResult(uint32_t* lastError) const;

    DocumentMode Mode() const { return mode_; }
    const HtmlNode* Body() const { return body_; }
    const HtmlNode* Root() const { return root_; }
    const std::u16string& Title() const { return title_; }
    const std::u16string& Charset() const { return charset_; }
    const std::u16string& Address() const { return address_; }

    std::u16string Id(const HtmlNode& e) const;
    std::u16string ClassName(const HtmlNode& e) const;
    std::u16string Dir(const HtmlNode& e) const;
    std::u16string InnerText(const HtmlNode& e) const;
    // flags 2: as written; 0: "href" and "src" resolved against the address. Empty when absent.
    std::optional<std::u16string> GetAttribute(const HtmlNode& e, std::u16string_view name, int flags) const;
    std::u16string ImageHref(const HtmlNode& e) const;
    std::u16string ImageAlt(const HtmlNode& e) const;
    StyleValues CurrentStyle(const HtmlNode& e);

    size_t NodeCount() const { return nodes_.size(); }

private:
    friend struct TreeBuilder;
    HtmlNode* NewNode(HtmlNodeType type);
    void Build(std::string_view bytes, std::string_view contentType, const LoadOptions& options);
    void ParseTree(const std::u16string& text);
    void FindBodyAndTitle();
    // Style sheets in document order: (inline text, or empty and an address to read).
    struct SheetSource {
        std::u16string text;
        std::u16string address;
    };
    std::vector<SheetSource> StyleSheetSources() const;
    std::vector<std::u16string> PictureAddresses() const;
    // Starts the page's totals for its style sheets and pictures.
    void StartResources(const LoadOptions& options);
    void AddStyleSheets(bool fromNetwork);
    void CachePictures(bool fromNetwork);
    // A style sheet or picture of a web page (http(s) only), nothing when it cannot be fetched whole.
    std::optional<std::string> FetchForDocument(const std::u16string& url, size_t cap);
    void RunTransfer(std::u16string url, LoadOptions options);

    DocumentMode mode_;
    std::deque<HtmlNode> nodes_;
    HtmlNode* root_ = nullptr;
    const HtmlNode* body_ = nullptr;
    std::u16string title_, charset_, address_;
    std::unique_ptr<StyleCascade> cascade_;
    std::atomic<int> state_{0}; // 0 uninitialized, 1 loading, 2 complete
    int32_t transferResult_ = 0;
    uint32_t transferError_ = 0;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::chrono::steady_clock::time_point resourceDeadline_{};
    size_t cacheLeft_ = 0;
};

} // namespace platform::html
