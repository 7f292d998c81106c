/*
 * Runs the modal dialog that asks for an address and hands it to the owner window.
 * ShowOpenUrlDialog keeps the request on its stack and passes its address through the dialog's
 * user data; UrlDialogProc fills in the text as it is edited and sends the same request on OK.
 * g_busyCursor and ImportCancelFlag are shared state, reset each time the dialog is shown.
 */
#include "import/url_dialog.h"

#include "import/import_state.h"
#include "platform/base/strings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/url_dialog.h"
#include "settings/dialog_window.h"

namespace import {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kHitClient = 1; // HTCLIENT
bool g_busyCursor = false;

// Null until WM_INITDIALOG has stored the pointer, hence the tests before its use.
OpenUrlRequest* RequestOf(platform::WindowHandle dialog) {
    return reinterpret_cast<OpenUrlRequest*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

} // namespace

intptr_t UrlDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        settings::SetCurrentDialogWindow(dialog);
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        g_busyCursor = false;
        return 1;
    case ui::WM_COMMAND: {
        OpenUrlRequest* request = RequestOf(dialog);
        switch (ui::LoWord(wParam)) {
        case resources::kUrlEdit:
            // Copies on each notification of the edit field, so the request already holds the
            // current text when OK is pressed.
            if (request) platform::CopyToFixed(request->url, ui::GetDlgItemText(dialog, resources::kUrlEdit));
            return 1;
        case ui::IDOK:
            // Disabled before the send, so that a second press cannot start another import while
            // messages are handled during the first.
            ui::EnableWindow(ui::GetDlgItem(dialog, ui::IDOK), false);
            ImportCancelFlag = false;
            ui::SetCursor(ui::IDC_WAIT);
            g_busyCursor = true;
            if (request)
                ui::SendMessage(request->ownerWindow, kOpenUrlMessage, 0,
                                reinterpret_cast<intptr_t>(request));
            return 1;
        case ui::IDCANCEL:
            ImportCancelFlag = true;
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_SETCURSOR:
        if (ui::LoWord(static_cast<uintptr_t>(lParam)) == kHitClient) {
            // Windows asks for the cursor again on mouse moves; without this answer the wait
            // cursor would be lost.
            ui::SetCursor(g_busyCursor ? ui::IDC_WAIT : ui::IDC_ARROW);
            return 1;
        }
        return ui::DefWindowProc(dialog, msg, wParam, lParam);
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

bool ShowOpenUrlDialog(platform::WindowHandle owner) {
    OpenUrlRequest request;
    request.ownerWindow = owner;
    ImportCancelFlag = false;
    // Blocks until the dialog ends, which keeps the local request alive for as long as its address
    // is in use.
    ui::DialogBoxParam(resources::kUrlDialog, owner, UrlDialogProc, reinterpret_cast<intptr_t>(&request));
    settings::SetCurrentDialogWindow(0);
    g_busyCursor = false;
    ui::SetCursor(ui::IDC_ARROW);
    return true;
}

} // namespace import
