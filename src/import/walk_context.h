// What one conversion of a document carries: the host (its document, ConverterState and the window's
// DocumentFile), the document's path or address and the walk's options, with the small writers every
// note builder uses. The book walk and the web walk are one walk with options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/converter_state.h"
#include "platform/html/html_document.h"
#include "text/document_file.h"

namespace settings {
struct AppSettings;
}

namespace import {

struct DocumentHost;

struct WalkOptions {
    bool web = false;           // the web twin: labels without file name, header region, no book links
    bool upperCaseNames = true; // HTML (upper-case tag table) rather than XHTML
    const std::vector<std::u16string>* targetNames = nullptr; // the book's documents (EpubDocumentTable)
};

struct WalkContext {
    platform::html::HtmlDocument& document;
    text::DocumentFile& file;
    ConverterState& state;
    const settings::AppSettings* app = nullptr; // next and previous link texts; none in some tests
    std::u16string docPath;                     // path or address of the document
    std::u16string fileName;                    // after the last '/' of the path (book labels)
    WalkOptions options;

    int16_t TagCode(std::u16string_view name) const;
    void Write(std::u16string_view text) const;
    // A text written with "《" and "》" as they are.
    void WriteUnescaped(std::u16string_view text) const;
    bool AtLineBreak() const;
    uint64_t ContentLength() const;
    // "［＃label id=" (file name and "$" in a book) + id + "］", as note text. Nothing for an id that holds
    // a note bracket.
    void WriteLabel(std::u16string_view id) const;
};

// Whether a name, id or target can stand inside a note: it must not hold "［" or "］".
bool FitsInNote(std::u16string_view text);
// The first 99 characters of a style value (the style buffers' room).
std::u16string StyleBuffer(std::u16string_view value);
// Appends to the author (capture A) at its length, at most 511 characters in all.
void AppendToAuthor(text::DocumentFile& file, std::u16string_view text);

} // namespace import
