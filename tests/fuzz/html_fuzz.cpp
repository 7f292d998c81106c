// HTML and XHTML documents: the bytes (the first one chooses HTML or XHTML and the HTTP charset)
// parsed into our document and converted by both walks, the book's and the web's. Holds: the load
// completes, the conversion ends with 0 or "no body", and every note the converter opened is text the
// store holds whole (no unit is lost between the document and the store).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "import/converter_state.h"
#include "import/document_conversion.h"
#include "import/document_host.h"
#include "platform/html/html_document.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "text/document_file.h"
#include "text/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 512 * 1024) return 0;
    const uint8_t mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const std::unique_ptr<settings::AppSettings> app = [] {
        auto a = std::make_unique<settings::AppSettings>();
        settings::SetDefaults(a->windowSettings);
        return a;
    }();
    for (bool web : {false, true}) {
        text::TextStore store;
        text::InitTextStore(store);
        auto file = std::make_unique<text::DocumentFile>();
        text::ConstructDocumentFile(*file);
        file->reader.store = &store;
        text::ResetDocumentText(*file);
        auto host = import::CreateHost(web ? import::HostKind::Web : import::HostKind::Book, *file, *app);
        const auto docMode =
            mode & 1 ? platform::html::DocumentMode::Xhtml : platform::html::DocumentMode::Html;
        host->document = std::make_unique<platform::html::HtmlDocument>(docMode);
        platform::html::LoadOptions options;
        options.detectCharset = [](std::string_view b) { return import::DetectHtmlCharset(b, nullptr); };
        host->document->LoadBytes(bytes, u"file:///fuzz/book/doc.html",
                                  mode & 2 ? "text/html; charset=euc-jp" : "", options);
        FUZZ_CHECK(host->document->ReadyState() == u"complete");
        const int32_t r = web ? import::ConvertWebDocumentOn(*host, u"http://example.com/a/doc.html",
                                                             docMode == platform::html::DocumentMode::Xhtml)
                              : import::ConvertHtmlDocument(*host, u"/fuzz/book/doc.html",
                                                            {u"/fuzz/book/doc.html", u"/fuzz/book/b.xhtml"},
                                                            docMode == platform::html::DocumentMode::Html);
        FUZZ_CHECK(r == 0 || r == import::kNoBody);
        FUZZ_CHECK(!file->reader.allocationFailed);
        host.reset();
        text::FreeTextBlocks(store);
        text::DestroyDocumentFile(file);
    }
    return 0;
}
