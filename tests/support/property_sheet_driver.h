// A property sheet as a headless test drives it: its pages by tab, the current page, and OK.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// A check box of a sheet's page and the switch of Record it stores.
template <class Record> struct SheetBox {
    int page;
    int32_t id;
    uint8_t Record::*field;
};

// With every switch of the rows set but one, only that one's box is shown cleared, and ticking it sets its
// switch and leaves every other set. run shows the sheet, drives it with the steps given and checks how it
// ended.
template <class Record>
void ExpectEachBoxShowsAndStoresItsOwnSwitch(
    Record& record, std::span<const SheetBox<std::type_identity_t<Record>>> rows,
    const std::function<void(const std::function<void(Sheet&)>&)>& run) {
    namespace ui = platform::ui;
    for (size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(testing::Message() << "page " << rows[row].page << " box " << rows[row].id);
        for (const auto& r : rows)
            record.*r.field = 1;
        record.*rows[row].field = 0;
        std::vector<size_t> cleared;
        run([&](Sheet& s) {
            for (size_t i = 0; i < rows.size(); ++i)
                if (ui::IsDlgButtonChecked(s.Page(rows[i].page), rows[i].id) != ui::BST_CHECKED)
                    cleared.push_back(i);
            s.Click(s.Page(rows[row].page), rows[row].id);
            s.Ok();
        });
        EXPECT_EQ(cleared, std::vector<size_t>{row});
        for (const auto& r : rows)
            EXPECT_EQ(record.*r.field, 1) << r.id;
    }
}

} // namespace test_support
