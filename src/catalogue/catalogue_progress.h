// The catalogue window's progress: one holder that long operations drive (caption, percentage, shown,
// Cancel enabled). It records what it was sent, so headless runs and tests see it, and forwards it to the
// progress dialog 1074 once the window has made one. pumpMessages dispatches the pending messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"
#include "text/progress_holder.h"

namespace catalogue {

inline constexpr uint32_t kCancelDisableMessage = 32849;
inline constexpr uint32_t kCancelEnableMessage = 32850;
inline constexpr uint32_t kProgressCancelMessage = 32851;

struct CatalogueProgress {
    text::ProgressHolder holder; // holder.dialogWindow: the dialog, 0 until made
    bool cancelEnabled = true;
    std::vector<bool> cancelStates; // every enable or disable sent
    std::function<void()> pumpMessages;
};

void SendCaption(CatalogueProgress* p, std::u16string_view caption);
void SendPercent(CatalogueProgress* p, int percent);
void ShowProgressWindow(CatalogueProgress* p, bool show);
void EnableCancel(CatalogueProgress* p, bool enabled);
void PumpMessages(CatalogueProgress* p);

// The progress dialog 1074 "進捗状況": made hidden for the owner (its Cancel sends the owner
// ProgressCancelMessage); closing it only hides it. False when no window was made.
bool CreateCatalogueProgressDialog(CatalogueProgress& progress, platform::WindowHandle owner);
void DestroyCatalogueProgressDialog(CatalogueProgress& progress);
intptr_t CatalogueProgressDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace catalogue
