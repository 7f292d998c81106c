#include "catalogue/catalogue_progress.h"

#include "platform/ui/messages.h"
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

} // namespace catalogue
