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

// Writes the reading text of every page, page by page, into "RektaViewerVoiceIF.txt" in the folder of
// the INI file: UTF-8 without a byte-order mark, every line ended by CR LF, the file cut after what was
// written. The progress shows "出力中" and a percentage per page. Returns 0, 3801 when the file cannot be
// opened or ended, 3808 when a write fails; lines counts the lines written.
// Puts the text of the page the view shows on the clipboard, every line of every text area, gaiji and
// accents resolved as [OtherSetting] FindOptionGaiji and FindOptionAccent say (no ruby readings). 0 done or
// nothing to copy (no page, an empty page), 3701 the clipboard cannot be opened, 3702 no memory.
int32_t CopyLaidOutTextToClipboard(const PageView& view, platform::WindowHandle owner, int32_t* lastError);

int32_t WriteSpeechHandOverFile(const PageView& view, text::DocumentFile& doc, int32_t* lines,
                                int32_t* lastError);

} // namespace pageview
