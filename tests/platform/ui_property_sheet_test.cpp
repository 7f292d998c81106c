// Property sheets: pages made on first show, leaving refused by a page, OK applying every page, Cancel.
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resource.h"
#include "support/ui_test_support.h"

using namespace platform::ui;

namespace {

// Runs a two-page property sheet from start to finish with a callback playing the user.
// PropertySheet blocks until the sheet closes, so the modal driver has to be installed before the
// call and does its clicking and typing inside it. Both pages report into one Block, whose address
// travels in each page's lParam, and the tests compare the recorded notifications and the return
// value afterwards.
constexpr int32_t kValue = 300;

// The pages hold a raw pointer to this, so it must outlive the PropertySheet call.
struct Block {
    std::vector<std::pair<int, int32_t>> events; // (page, notification) in order
    int inits[2] = {0, 0};
    std::u16string value;
};

// Each page gets its own instantiation, so the page number is known without asking the dialog. The
// user data is empty until WM_INITDIALOG stores the block, which is why notifications check the
// pointer first.
template <int Page> intptr_t PageProc(WindowHandle dlg, uint32_t msg, uintptr_t, intptr_t lParam) {
    auto* b = reinterpret_cast<Block*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
    if (msg == WM_INITDIALOG) {
        auto* page = reinterpret_cast<PropSheetPage*>(lParam);
        b = reinterpret_cast<Block*>(page->lParam);
        SetWindowLongPtr(dlg, GWLP_USERDATA, page->lParam);
        ++b->inits[Page];
        return 1;
    }
    if (msg == WM_NOTIFY && b) {
        auto* n = reinterpret_cast<PsNotify*>(lParam);
        b->events.push_back({Page, n->hdr.code});
        // The first page keeps the user until its value is filled in.
        bool empty = Page == 0 && GetDlgItemText(dlg, kValue).empty();
        // The real answer goes into DWLP_MSGRESULT; returning 1 only says the message was handled.
        // A 1 stored here keeps the user on the page, and only page 0 with an empty field stores
        // it.
        if (n->hdr.code == PSN_KILLACTIVE) SetWindowLongPtr(dlg, DWLP_MSGRESULT, empty ? 1 : 0);
        if (n->hdr.code == PSN_APPLY) {
            if (Page == 0) b->value = GetDlgItemText(dlg, kValue);
            SetWindowLongPtr(dlg, DWLP_MSGRESULT, PSNRET_NOERROR);
        }
        return 1;
    }
    return 0;
}

PropSheetHeader MakeSheet(Block& b) {
    DialogTemplate first;
    first.id = 1079;
    first.caption = u"オプション";
    first.cx = 200;
    first.cy = 120;
    first.controls = {EditBox(kValue, 10, 10, 80, 12)};
    // Copied from the first page, so each field that must differ is set again below, including the
    // emptied control list.
    DialogTemplate second = first;
    second.id = 1078;
    second.caption = u"外部プログラム設定";
    second.cy = 150;
    second.controls = {};
    AddDialogTemplate(first);
    AddDialogTemplate(second);
    PropSheetHeader h;
    h.flags = PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
    h.caption = u"その他設定";
    h.pages = {{1079, PageProc<0>, reinterpret_cast<intptr_t>(&b), u""},
               {1078, PageProc<1>, reinterpret_cast<intptr_t>(&b), u""}};
    return h;
}

// The sheet leaves its answer in DWLP_MSGRESULT and not in the SendMessage result, so it is read
// straight after the message.
WindowHandle CurrentPage(WindowHandle sheet) {
    SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    return static_cast<WindowHandle>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
}

class UiPropertySheet : public ::testing::Test {
protected:
    // The drivers capture locals of the test by reference and must not stay installed once those
    // are gone.
    void TearDown() override { SetModalDriver(nullptr); }
};

TEST_F(UiPropertySheet, PageRefusesToBeLeftUntilFilledThenOkAppliesEveryPage) {
    Block b;
    PropSheetHeader h = MakeSheet(b);
    SetModalDriver([&](WindowHandle sheet) {
        EXPECT_EQ(GetWindowText(sheet), u"その他設定");
        EXPECT_EQ(GetDlgItem(sheet, kApplyButtonId), 0u); // PSH_NOAPPLYNOW
        SendMessage(sheet, PSM_GETTABCONTROL, 0, 0);
        auto tab = static_cast<WindowHandle>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
        EXPECT_EQ(b.inits[1], 0); // made when first shown
        // The field is still empty, so page 0 refuses; after the typing below the same switch
        // succeeds.
        EXPECT_FALSE(UserSelectTab(tab, 1));
        WindowHandle first = CurrentPage(sheet);
        UserType(GetDlgItem(first, kValue), u"12.5");
        EXPECT_TRUE(UserSelectTab(tab, 1));
        EXPECT_NE(CurrentPage(sheet), first);
        EXPECT_FALSE(IsWindowVisible(first));
        UserClick(GetDlgItem(sheet, IDOK));
    });
    EXPECT_EQ(PropertySheet(h), 1);
    EXPECT_EQ(b.value, u"12.5");
    EXPECT_EQ(b.inits[0], 1);
    EXPECT_EQ(b.inits[1], 1);
    // Page 0 is asked to leave twice, once refusing and once agreeing. OK then asks only the
    // current page 1 to leave, and applies both pages in order.
    std::vector<std::pair<int, int32_t>> expected = {
        {0, PSN_SETACTIVE},  {0, PSN_KILLACTIVE}, {0, PSN_KILLACTIVE}, {1, PSN_SETACTIVE},
        {1, PSN_KILLACTIVE}, {0, PSN_APPLY},      {1, PSN_APPLY}};
    EXPECT_EQ(b.events, expected);
}

TEST_F(UiPropertySheet, CancelResetsThePagesMadeAndMissingTemplateFails) {
    Block b;
    PropSheetHeader h = MakeSheet(b);
    SetModalDriver([&](WindowHandle sheet) { SendMessage(sheet, WM_CLOSE, 0, 0); });
    EXPECT_EQ(PropertySheet(h), 0);
    ASSERT_FALSE(b.events.empty());
    // Page 1 was never shown and so never made; the reset therefore ends with page 0.
    EXPECT_EQ(b.events.back(), std::make_pair(0, PSN_RESET));
    // No template is registered under 4242, and one such page fails the whole sheet with -1,
    // unlike the 0 of a cancel.
    h.pages.push_back({4242, PageProc<1>, 0, u""});
    EXPECT_EQ(PropertySheet(h), -1);
}

} // namespace
