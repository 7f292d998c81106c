// Export of the selected records of the laid-out document (for example the hits of a record search) as
// a text file in the encoding, line end and byte-order mark chosen in the document file.
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace text {
struct DocumentFile;
}

namespace pageview {

struct PageView;

// Writes every record (source line, line break included) that holds a unit of a line with a selection
// range, each once and in document order. Returns 0 or the export's error code; records counts the
// records written.
int32_t ExportDocumentText(const PageView& view, text::DocumentFile& doc, int32_t* records,
                           int32_t* lastError, platform::WindowHandle owner = platform::kNoWindow);

} // namespace pageview
