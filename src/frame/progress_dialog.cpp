/*
 * Creates, drives and destroys a modeless progress dialog whose handle is kept in a
 * ProgressHolder. Two messages steer it, one for the percentage and one for the caption, and
 * ProgressDialogProc turns them into updates of the controls. Closing only hides the window, so
 * the handle stays usable until DestroyWindowHolder ends both window and holder.
 */
#include "frame/progress_dialog.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"

namespace frame {
namespace ui = platform::ui;

// The bar's id is defined in two places; the build stops if they differ.
static_assert(resources::kProgressBar == text::kProgressBarControl);

void ClearProgressHolder(text::ProgressHolder& holder) {
    holder.dialogWindow = 0;
}

bool CreateProgressDialog(text::ProgressHolder& holder, platform::WindowHandle owner) {
    resources::RegisterViewerResources();
    holder.dialogWindow = ui::CreateDialogParam(resources::kProgressDialog, owner, ProgressDialogProc, 0);
    return holder.dialogWindow != 0;
}

intptr_t ProgressDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        ui::SendDlgItemMessage(dialog, resources::kProgressBar, ui::PBM_SETRANGE, 0, ui::MakeLParam(0, 100));
        ui::SendDlgItemMessage(dialog, resources::kProgressBar, ui::PBM_SETSTEP, 1, 0);
        return 1;
    case ui::WM_CLOSE:
        ui::ShowWindow(dialog, ui::SW_HIDE);
        return 1;
    case text::kProgressPercentMessage:
        // The bar's range is 0 to 100; a caller's stray value never shows as more or less.
        ui::SendDlgItemMessage(dialog, resources::kProgressBar, ui::PBM_SETPOS,
                               static_cast<uintptr_t>(std::clamp<intptr_t>(lParam, 0, 100)), 0);
        return 0;
    case text::kProgressCaptionMessage:
        // A new caption starts a new stage, so the bar returns to 0; a null text clears the
        // caption.
        ui::SendDlgItemMessage(dialog, resources::kProgressBar, ui::PBM_SETPOS, 0, 0);
        ui::SetDlgItemText(dialog, resources::kProgressCaption,
                           lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
        return 0;
    default:
        return 0;
    }
}

void DestroyWindowHolder(std::unique_ptr<text::ProgressHolder>& holder) {
    if (!holder) return;
    // The window may already be gone, for instance together with its owner; the holder is freed
    // either way.
    if (holder->dialogWindow && ui::IsWindow(holder->dialogWindow)) ui::DestroyWindow(holder->dialogWindow);
    holder.reset();
}

} // namespace frame
