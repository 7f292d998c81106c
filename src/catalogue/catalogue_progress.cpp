/*
 * Passes the state of a long operation on to whoever watches it. Each sender first records the
 * value in the holder, then forwards it to the dialog as a message, and the dialog procedure turns
 * that message into a bar position, a text or a button state. Without a dialog the forwarding does
 * nothing, and a null progress is accepted by all the senders, so callers need no checks of their
 * own.
 */
#include "catalogue/catalogue_progress.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "resources/catalogue_resources.h"
#include "platform/ui/window.h"

namespace catalogue {

namespace {
void Forward(CatalogueProgress* p, uint32_t msg, intptr_t lParam) {
    if (p && p->holder.dialogWindow) platform::ui::SendMessage(p->holder.dialogWindow, msg, 0, lParam);
}
} // namespace

void SendCaption(CatalogueProgress* p, std::u16string_view caption) {
    if (!p) return;
    text::SendProgressCaption(&p->holder, caption);
    // A view need not end in a zero, and the dialog reads the pointer as a C string. The copy may
    // be local because SendMessage returns only after the dialog has handled it.
    std::u16string text(caption);
    Forward(p, text::kProgressCaptionMessage, reinterpret_cast<intptr_t>(text.c_str()));
}

void SendPercent(CatalogueProgress* p, int percent) {
    if (!p) return;
    text::SendProgressPercent(&p->holder, percent);
    Forward(p, text::kProgressPercentMessage, percent);
}

void ShowProgressWindow(CatalogueProgress* p, bool show) {
    if (!p) return;
    text::ShowProgress(&p->holder, show);
    if (p->holder.dialogWindow)
        platform::ui::ShowWindow(p->holder.dialogWindow, show ? platform::ui::SW_SHOW : platform::ui::SW_HIDE);
}

void EnableCancel(CatalogueProgress* p, bool enabled) {
    if (!p) return;
    p->cancelEnabled = enabled;
    p->cancelStates.push_back(enabled);
    Forward(p, enabled ? kCancelEnableMessage : kCancelDisableMessage, 0);
}

void PumpMessages(CatalogueProgress* p) {
    if (p && p->pumpMessages) p->pumpMessages();
}

bool CreateCatalogueProgressDialog(CatalogueProgress& p, platform::WindowHandle owner) {
    resources::RegisterCatalogueResources();
    p.holder.dialogWindow =
        platform::ui::CreateDialogParam(resources::kCatalogueProgressDialog, owner, CatalogueProgressDlgProc, 0);
    return p.holder.dialogWindow != 0;
}

void DestroyCatalogueProgressDialog(CatalogueProgress& p) {
    // The dialog may already be gone, as windows are destroyed with their owner. The handle is
    // cleared in either case, so that later sends stop in Forward.
    if (p.holder.dialogWindow && platform::ui::IsWindow(p.holder.dialogWindow))
        platform::ui::DestroyWindow(p.holder.dialogWindow);
    p.holder.dialogWindow = 0;
}

intptr_t CatalogueProgressDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    namespace ui = platform::ui;
    using namespace resources;
    switch (msg) {
    case ui::WM_INITDIALOG:
        ui::SendDlgItemMessage(dialog, kCatalogueProgressBar, ui::PBM_SETRANGE, 0, ui::MakeLParam(0, 100));
        ui::SendDlgItemMessage(dialog, kCatalogueProgressBar, ui::PBM_SETSTEP, 1, 0);
        return 1;
    case ui::WM_CLOSE:
        // Hidden, not destroyed: the holder keeps the handle, and the next ShowProgressWindow
        // shows the same dialog.
        ui::ShowWindow(dialog, ui::SW_HIDE);
        return 1;
    case ui::WM_COMMAND:
        if ((wParam & 0xFFFF) == static_cast<uintptr_t>(kCatalogueProgressCancel)) {
            ui::SendMessage(ui::GetParent(dialog), kProgressCancelMessage, 0, 0);
            return 1;
        }
        return 0;
    case text::kProgressPercentMessage:
        // The holder was given the percentage as it came; the bar gets it within its range, so 130
        // shows as 100 and -5 as 0.
        ui::SendDlgItemMessage(dialog, kCatalogueProgressBar, ui::PBM_SETPOS,
                               static_cast<uintptr_t>(std::clamp<intptr_t>(lParam, 0, 100)), 0);
        return 1;
    case text::kProgressCaptionMessage:
        // A new caption starts a new stage, so the bar goes back to 0 with it. A caller that wants
        // both sends the caption before the percentage.
        ui::SendDlgItemMessage(dialog, kCatalogueProgressBar, ui::PBM_SETPOS, 0, 0);
        ui::SetDlgItemText(dialog, kCatalogueProgressText, lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
        return 1;
    case kCancelDisableMessage:
    case kCancelEnableMessage:
        ui::EnableWindow(ui::GetDlgItem(dialog, kCatalogueProgressCancel), msg == kCancelEnableMessage);
        return 1;
    default:
        return 0;
    }
}

} // namespace catalogue
