#include "text/progress_holder.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace text {
namespace ui = platform::ui;

namespace {

// The dialog's window while it exists; a dialog destroyed behind the holder's back is none.
uint64_t Dialog(const ProgressHolder& p) {
    return p.dialogWindow && ui::IsWindow(p.dialogWindow) ? p.dialogWindow : 0;
}



} // namespace

void SendProgressCaption(ProgressHolder* p, std::u16string_view caption) {
    if (!p) return;
    p->captions.emplace_back(caption);
    if (uint64_t d = Dialog(*p))
        ui::SendMessage(d, kProgressCaptionMessage, 0, reinterpret_cast<intptr_t>(p->captions.back().c_str()));
    if (p->afterChange) p->afterChange(*p);
}

void SendProgressPercent(ProgressHolder* p, int percent) {
    if (!p) return;
    p->percents.push_back(percent);
    int position = -1;
    if (uint64_t d = Dialog(*p)) {
        ui::SendMessage(d, kProgressPercentMessage, 0, percent);
        if (ui::IsWindowVisible(d))
            position = static_cast<int>(ui::SendDlgItemMessage(d, kProgressBarControl, ui::PBM_GETPOS, 0, 0));
    }
    p->shownPositions.push_back(position);
    if (p->afterChange) p->afterChange(*p);
}

void ShowProgress(ProgressHolder* p, bool show) {
    if (!p) return;
    p->shown = show;
    if (uint64_t d = Dialog(*p)) {
        // Shown without taking the focus from the main window, and painted at once: the work that
        // follows runs on this thread.
        if (show && p->showDelayMs)
            ui::ShowWindowAfter(d, p->showDelayMs);
        else if (show)
            ui::ShowWindow(d, ui::SW_SHOWNOACTIVATE);
        else
            ui::ShowWindow(d, ui::SW_HIDE);
        if (show) ui::UpdateWindow(d);
    }
    if (p->afterChange) p->afterChange(*p);
}

} // namespace text
