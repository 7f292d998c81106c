// A property sheet as a headless test drives it: its pages by tab, the current page, and OK.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"

namespace test_support {

struct Sheet {
    platform::WindowHandle sheet;
    // Shows the page of the tab (its page is made when first shown) and returns it.
    platform::WindowHandle Page(int index) {
        namespace ui = platform::ui;
        ui::SendMessage(sheet, ui::PSM_GETTABCONTROL, 0, 0);
        auto tab = static_cast<platform::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
        ui::UserSelectTab(tab, index);
        return Current();
    }
    platform::WindowHandle Current() {
        namespace ui = platform::ui;
        ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0);
        return static_cast<platform::WindowHandle>(ui::GetWindowLongPtr(sheet, ui::DWLP_MSGRESULT));
    }
    std::u16string Text(platform::WindowHandle page, int32_t id) {
        return platform::ui::GetDlgItemText(page, id);
    }
    void Type(platform::WindowHandle page, int32_t id, std::u16string_view text) {
        platform::ui::UserType(platform::ui::GetDlgItem(page, id), text);
    }
    void Spin(platform::WindowHandle page, int32_t id, bool up) {
        platform::ui::UserSpin(platform::ui::GetDlgItem(page, id), up);
    }
    void Click(platform::WindowHandle page, int32_t id) {
        platform::ui::UserClick(platform::ui::GetDlgItem(page, id));
    }
    void Ok() { platform::ui::UserClick(platform::ui::GetDlgItem(sheet, platform::ui::IDOK)); }
    void Cancel() { platform::ui::UserClick(platform::ui::GetDlgItem(sheet, platform::ui::IDCANCEL)); }
    // An ended sheet is hidden.
    bool Open() { return platform::ui::IsWindow(sheet) && platform::ui::IsWindowVisible(sheet); }
};

} // namespace test_support
