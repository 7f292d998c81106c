// The process-wide record of the open modal dialog: set from the dialog's WM_INITDIALOG on, the sheet's
// window for a property page, the outer dialog again after a nested one, and nothing once all are closed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace ui = platform::ui;

namespace {

constexpr uint32_t kOuter = 3101, kInner = 3102, kPageA = 3103, kPageB = 3104;

// The procedures add to dialogs and atInit together, so the same index in both means the same
// dialog.
struct Seen {
    std::vector<platform::WindowHandle> atInit; // CurrentDialogWindow during each WM_INITDIALOG
    std::vector<platform::WindowHandle> dialogs;
    platform::WindowHandle afterInner = 0;
};
// The dialog procedures report through this global, so each test clears it before opening
// anything.
Seen g_seen;

intptr_t InnerProc(platform::WindowHandle d, uint32_t msg, uintptr_t, intptr_t) {
    if (msg != ui::WM_INITDIALOG) return 0;
    g_seen.dialogs.push_back(d);
    g_seen.atInit.push_back(settings::CurrentDialogWindow());
    ui::EndDialog(d, 7);
    return 1;
}

intptr_t OuterProc(platform::WindowHandle d, uint32_t msg, uintptr_t, intptr_t) {
    if (msg != ui::WM_INITDIALOG) return 0;
    g_seen.dialogs.push_back(d);
    g_seen.atInit.push_back(settings::CurrentDialogWindow());
    // The inner dialog runs inside the outer one's WM_INITDIALOG and has closed when this returns,
    // so the next line sees the record after nesting. The results 7 and 3 differ, so a mix-up
    // would show.
    EXPECT_EQ(settings::ModalDialogBox(kInner, d, InnerProc, 0), 7);
    g_seen.afterInner = settings::CurrentDialogWindow();
    ui::EndDialog(d, 3);
    return 1;
}

// d is the page's own window, while the record should hold the sheet, hence the root ancestor is
// stored for comparison.
intptr_t PageProc(platform::WindowHandle d, uint32_t msg, uintptr_t, intptr_t) {
    if (msg != ui::WM_INITDIALOG) return 0;
    g_seen.dialogs.push_back(ui::GetAncestorRoot(d)); // the sheet
    g_seen.atInit.push_back(settings::CurrentDialogWindow());
    return 1;
}

void AddTemplate(uint32_t id, uint32_t style) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = u"テスト";
    t.cx = 120;
    t.cy = 60;
    t.style = style;
    t.controls.push_back(ui::DefPushButton(ui::IDOK, u"OK", 10, 40, 40, 14));
    ui::AddDialogTemplate(t);
}

TEST(DialogWindowTest, RecordsTheOpenDialogWhileItRuns) {
    AddTemplate(kOuter, ui::WS_POPUP | ui::WS_CAPTION | ui::DS_MODALFRAME);
    AddTemplate(kInner, ui::WS_POPUP | ui::WS_CAPTION | ui::DS_MODALFRAME);
    g_seen = {};
    // A record left by an earlier dialog would spoil the checks below, so the test stops here if
    // there is one.
    ASSERT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(settings::ModalDialogBox(kOuter, 0, OuterProc, 0), 3);
    ASSERT_EQ(g_seen.dialogs.size(), 2u);
    EXPECT_EQ(g_seen.atInit[0], g_seen.dialogs[0]);
    EXPECT_EQ(g_seen.atInit[1], g_seen.dialogs[1]);
    EXPECT_EQ(g_seen.afterInner, g_seen.dialogs[0]); // the outer dialog again
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
}

TEST(DialogWindowTest, RecordsThePropertySheetOfItsPages) {
    AddTemplate(kPageA, ui::WS_CHILD);
    AddTemplate(kPageB, ui::WS_CHILD);
    g_seen = {};
    ui::PropSheetHeader h;
    h.caption = u"シート";
    h.pages = {{kPageA, PageProc, 0, u"A"}, {kPageB, PageProc, 0, u"B"}};
    settings::ModalPropertySheet(h);
    ASSERT_FALSE(g_seen.dialogs.empty());
    // 0 stands for no dialog, so without this check two zeros would pass the comparison below.
    // Just the first page is examined, so the test doesn't depend on whether the second was ever
    // initialised.
    EXPECT_NE(g_seen.dialogs[0], 0u);
    EXPECT_EQ(g_seen.atInit[0], g_seen.dialogs[0]);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
}

} // namespace
