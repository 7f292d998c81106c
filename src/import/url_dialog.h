// Dialog 1088 "URLから開く": the user types an address; OK sends it to the main window as OpenUrlMessage
// (32827, lParam the address of the request, whose first field is the text) and leaves the dialog open,
// with the wait cursor, while the main window imports the page inside that send; the main window then
// closes the dialog. Cancel sets ImportCancelFlag (so a running load stops within about 100 ms) and
// ends the dialog; the close box only ends it. The dialog is the open dialog (CurrentDialogWindow) while
// it is up, so the load's message pump hands it its messages.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/handles.h"

namespace import {

inline constexpr uint32_t kOpenUrlMessage = 32827;
inline constexpr int kUrlUnits = 3000;

struct OpenUrlRequest {
    std::array<char16_t, kUrlUnits> url{}; // as typed, at most 2999 units
    platform::WindowHandle ownerWindow = 0;
};

// Runs the dialog modally over the owner; always true.
bool ShowOpenUrlDialog(platform::WindowHandle owner);
intptr_t UrlDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace import
