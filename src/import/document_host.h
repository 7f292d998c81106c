// The host of one loaded document: our HTML document, the ConverterState of its walk and the window's
// DocumentFile it writes into. A book's documents each have one (kept in EpubHostList until the text is
// laid out), a web page or local HTML file the one CurrentWebHost. Other names: EPUBXc (a book's host),
// WEBDc (the web host).
//
// Loading: a book's document is always read as a file; the web host reads an address (ClassifyPath 1)
// through the network, anything else as a file. While the document is loading the window's messages are
// pumped (a message for the open dialog goes to it first), waking at least every 100 ms; the wait ends
// when the document is complete, when ImportCancelFlag is set (result 1) or when the window was asked to
// close (result 9999). Results: 0 loaded with a body, 1 no body or cancelled, 12007 an address that is
// not http(s), 12010 the page could not be fetched (lastError: the network error, or the HTTP status
// for 400 and more), 12011 the file could not be read (lastError: the system's error).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "import/converter_state.h"
#include "platform/html/html_document.h"

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace import {

enum class HostKind : uint8_t { Book, Web };

enum : int32_t {
    kLoadNotLoaded = 1,
    kLoadClosing = 9999,
    kNoDocument = 12013,
    kNoBody = 12014,
};

struct DocumentHost {
    HostKind kind = HostKind::Book;
    text::DocumentFile* documentFile = nullptr;
    settings::AppSettings* appSettings = nullptr;
    ConverterState state;
    std::unique_ptr<platform::html::HtmlDocument> document;
};

std::unique_ptr<DocumentHost> CreateHost(HostKind kind, text::DocumentFile& file, settings::AppSettings& app);
// A book's host lets its document go; the web host stops a running transfer first.
void DestroyHost(std::unique_ptr<DocumentHost>& host);

int32_t LoadHtmlDocument(DocumentHost& host, std::u16string_view path, uint32_t& lastError);
int32_t LoadWebDocument(std::u16string_view path, uint32_t& lastError);

// Pumps the pending messages 1000 times, then destroys every host of EpubHostList / CurrentWebHost.
void ReleaseEpubDocuments();
void ReleaseWebDocument();

// The charset of HTML bytes that declare none, by the text reader's detection with the window's settings.
std::string DetectHtmlCharset(std::string_view bytes, const settings::AppSettings* app);

} // namespace import
