// The process-wide state of the import, touched on the window thread only: the flag with which the URL
// dialog cancels a load, the hosts kept alive until the imported text is laid out, and the book's HTML
// documents in manifest order. The table of contents and the label positions are the composer's
// navigation records (compose/navigation_records.h).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "import/document_host.h"

namespace import {

inline constexpr int kMaxEpubHosts = 50;
inline constexpr size_t kMaxEpubDocuments = 20000;

// Set by the URL dialog's Cancel; cleared by its OK, when it opens and by the main window before an import.
inline bool ImportCancelFlag = false;

struct EpubHostListRecord {
    std::array<std::unique_ptr<DocumentHost>, kMaxEpubHosts> hosts;
    int count = 0;
    int capacity = kMaxEpubHosts; // 1 for a book of 50 or more HTML documents
};
inline EpubHostListRecord EpubHostList;

inline std::unique_ptr<DocumentHost> CurrentWebHost;

// Absolute paths ('/' separators, escapes undone) of the book's HTML documents, for one package read.
inline std::vector<std::u16string> EpubDocumentTable;

} // namespace import
