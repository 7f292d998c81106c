/*
 * Runs the modal box in which the user types a page number or steps through them.
 * ShowGoToPageDialog keeps one GoToPageParams on its stack and passes its address as the creation
 * parameter; the dialog procedure stores that address in the window's user data and updates the
 * fields as the text changes. With parameters attached, OK ends the box only when ConfirmGoToPage
 * accepts them, and the view is changed only after the box has closed.
 */
#include "pageview/go_to_page_dialog.h"

#include <string>

#include "pageview/bookmarks.h"
#include "pageview/page_view.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/go_to_page_dialog.h"
#include "settings/dialog_window.h"

namespace pageview {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Null until WM_INITDIALOG has stored the pointer; dialog messages can arrive before that, so the
// callers test the result.
GoToPageParams* ParamsOf(platform::WindowHandle dialog) {
    return reinterpret_cast<GoToPageParams*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

std::u16string EditText(platform::WindowHandle dialog) {
    std::u16string text = ui::GetDlgItemText(dialog, kGoToPageEdit);
    if (text.size() > kGoToPageTextLimit) text.resize(kGoToPageTextLimit);
    return text;
}

void SelectEdit(platform::WindowHandle dialog) {
    const platform::WindowHandle edit = ui::GetDlgItem(dialog, kGoToPageEdit);
    ui::SetFocus(edit);
    ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
}

} // namespace

intptr_t GoToPageDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG: {
        settings::SetCurrentDialogWindow(dialog);
        // Stored before the edit is filled, because setting the text sends a change notification
        // back as WM_COMMAND, and its handler reads these parameters.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        const auto* p = reinterpret_cast<GoToPageParams*>(lParam);
        ui::SetDlgItemText(dialog, kGoToPageEdit, platform::ToU16(p ? p->value : 0));
        SelectEdit(dialog);
        return 0; // the focus stays where it was put
    }
    case ui::WM_NOTIFY: {
        const auto* n = reinterpret_cast<const ui::NmUpDown*>(lParam);
        GoToPageParams* p = ParamsOf(dialog);
        if (!p || !n || n->hdr.idFrom != static_cast<uintptr_t>(kGoToPageSpin) || n->hdr.code != ui::UDN_DELTAPOS)
            return 0;
        int32_t shown = 0;
        // The step starts from the text now in the edit, not from the last stored value; the edit
        // is rewritten only when StepGoToPage returns true.
        if (StepGoToPage(*p, EditText(dialog), n->delta, shown))
            ui::SetDlgItemText(dialog, kGoToPageEdit, platform::ToU16(shown));
        return 1;
    }
    case ui::WM_COMMAND: {
        GoToPageParams* p = ParamsOf(dialog);
        switch (ui::LoWord(wParam)) {
        case kGoToPageEdit:
            // The notification code is not tested, so value and invalid are refreshed on whatever
            // the edit reports, ahead of OK.
            if (p) {
                bool invalid = false;
                p->value = ParsePageNumberText(EditText(dialog), invalid);
                p->invalid = invalid ? 1 : 0;
            }
            return 1;
        case ui::IDOK:
            if (p && !ConfirmGoToPage(*p)) {
                platform::MessageBox(dialog, u"数値が正しく入力されていません。 ", u"RektaViewer",
                                     platform::kMbOk | platform::kMbIconWarning);
                SelectEdit(dialog);
            } else {
                ui::EndDialog(dialog, ui::IDOK);
            }
            return 1;
        case ui::IDCANCEL:
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

bool ShowGoToPageDialog(platform::WindowHandle owner, PageView& view, int32_t& scrollY) {
    GoToPageParams params = PrepareGoToPage(view);
    // Returns only once the box has ended, so the address of the local params stays valid while
    // the procedure uses it.
    const intptr_t r = ui::DialogBoxIndirectParam(GoToPageDialogTemplate(), owner, GoToPageDialogProc,
                                                  reinterpret_cast<intptr_t>(&params));
    settings::SetCurrentDialogWindow(0);
    return r == ui::IDOK && ApplyGoToPage(view, params.result, scrollY);
}

} // namespace pageview
