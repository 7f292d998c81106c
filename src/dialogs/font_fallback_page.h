// Page 1095 "フォントフォールバック設定" of the sheet "その他設定": the fallback entry of a key face, shown as
// upper-case hexadecimal code-point ranges with a face per row, registered or deleted in the database at
// once with the page's own buttons (what they write stays when the sheet is cancelled).
#pragma once

#include <cstdint>

#include "platform/base/handles.h"

namespace dialogs {

intptr_t FontFallbackPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace dialogs
