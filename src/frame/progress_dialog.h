// The window's one modeless progress dialog: long operations show it, set its caption and move its bar;
// closing it only hides it.
#pragma once

#include <memory>

#include "platform/ui/ui_types.h"
#include "text/progress_holder.h"

namespace frame {

void ClearProgressHolder(text::ProgressHolder& holder);
// Creates the dialog hidden and keeps its handle in the holder; false when no window was made.
bool CreateProgressDialog(text::ProgressHolder& holder, platform::WindowHandle owner);
intptr_t ProgressDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Destroys the dialog and frees the holder.
void DestroyWindowHolder(std::unique_ptr<text::ProgressHolder>& holder);

} // namespace frame
