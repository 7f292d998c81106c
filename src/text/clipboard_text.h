// Plain text between the document and the clipboard: the clipboard's text opened as a document, and
// texts put on the clipboard.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"
#include "text/document_file.h"

namespace text {

// Reads the clipboard's text into the store (lines of at most 1024 units) and titles it "…(クリップボード)".
// 0 done (also for an empty text), 1 no text on the clipboard, 3002 the clipboard cannot be opened.
int32_t OpenClipboardText(DocumentFile& doc, platform::WindowHandle owner, int32_t* lastError);
// Puts exactly n units on the clipboard (n = 0 leaves it empty). 0, 3703 cannot open, 3704 no memory.
int32_t CopyTextToClipboard(DocumentFile& doc, platform::WindowHandle owner, const char16_t* text, int32_t n,
                            int32_t* lastError);
// The last step of copying a laid-out page: the collected text onto the clipboard (nothing collected:
// nothing done). 0, 3701 cannot open, 3702 no memory.
int32_t CopyCollectedTextToClipboard(platform::WindowHandle owner, std::u16string_view collected,
                                     int32_t* lastError);

} // namespace text
