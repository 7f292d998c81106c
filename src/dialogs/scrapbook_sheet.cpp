/*
 * Runs a four-page property sheet on a copy of the window settings and reports which kinds of
 * setting the user changed. The pages share one SettingsDialogBlock: three of them hand their
 * messages to common page procedures together with a table or record that ties control ids to
 * settings fields, and the page-number page handles its own. After OK, ScrapbookSheetResult
 * compares the live settings with the copy, and its value both decides whether the copy is taken
 * back and tells the caller what to refresh.
 */
#include "dialogs/scrapbook_sheet.h"

#include "dialogs/font_lists.h"
#include "dialogs/running_head_page.h"
#include "dialogs/settings_dialog_block.h"
#include "dialogs/settings_pages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/scrapbook_sheet.h"
#include "settings/app_settings.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;
using settings::WindowSettings;

namespace {

// Each field here is also compared in ScrapbookSheetResult. A box added only to this table would
// be lost when it is the sole change, because a result of 0 discards the copy.
constexpr CheckBoxField kOptionBoxes[] = {
    {kScrapRulerTopCheck, &WindowSettings::RulerTop},
    {kScrapRulerLeftCheck, &WindowSettings::RulerLeft},
    {kScrapReturnCheck, &WindowSettings::Return},
    {kScrapTabCheck, &WindowSettings::Tab},
    {kScrapPageFrameCheck, &WindowSettings::PageFrame},
    {kScrapAreaSeparatorCheck, &WindowSettings::AreaSeparator},
    {kScrapMouseWheelCheck, &WindowSettings::MouseWheel},
    {kScrapTPageNumberCheck, &WindowSettings::TPageNumber},
};

constexpr FaceSizeLists kFontLists[] = {
    {kScrapRulerFaceList, kScrapRulerSizeList, &WindowSettings::FaceNameRuler,
     &WindowSettings::FontSizeRuler},
    {kScrapPageNumberFaceList, kScrapPageNumberSizeList, &WindowSettings::FaceNamePageN,
     &WindowSettings::FontSizePageN},
};

// The two empty entries have id 0, so this page has no further boxes.
constexpr RunningHeadPage kSourceName{{kScrapHashiraCheck, kScrapHashiraXEdit, kScrapHashiraXSpin,
                                       kScrapHashiraYEdit, kScrapHashiraYSpin, kScrapPoleFaceList,
                                       kScrapPoleSizeList, kScrapPoleQualityList, kScrapPoleBoldCheck},
                                      {},
                                      {}};

// PageNumberPosition holds the index into this list, for example 3 for "ページ上中央", so reordering the
// entries would change the meaning of existing values.
constexpr const char16_t* kPositions[] = {u"ページ下中央",       u"ページ下左",         u"ページ下右",
                                          u"ページ上中央",       u"ページ上左",         u"ページ上右",
                                          u"奇数右上・偶数左上", u"奇数左上・偶数右上", u"源泉文書位置"};

// Leaves out the page-number check box, which has to stay usable to turn these two back on.
void EnablePageNumberControls(platform::WindowHandle page, bool on) {
    const int32_t ids[] = {kScrapTotalPageNumberCheck, kScrapPageNumberPositionList};
    EnableGroup(page, ids, on);
}

} // namespace

// The final true makes this page register the sheet as the current dialog window. It is listed
// first in the sheet, so that happens from the start; RunSettingsSheet clears the registration at
// the end.
intptr_t ScrapOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return CheckBoxPage(page, msg, wParam, lParam, kOptionBoxes, true);
}

intptr_t ScrapSourceNamePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam) {
    return RunningHeadPageMessage(page, msg, wParam, lParam, kSourceName, false);
}

intptr_t ScrapPageNumberPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        const WindowSettings ws = b->settings;
        FillIndexList(page, kScrapPageNumberPositionList, kPositions, ws.PageNumberPosition);
        SetCheckState(page, kScrapPageNumberCheck, ws.PageNumber);
        SetCheckState(page, kScrapTotalPageNumberCheck, ws.TotalPageNumber);
        EnablePageNumberControls(page, ws.PageNumber);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b) {
        switch (ui::LoWord(wParam)) {
        case kScrapPageNumberCheck:
            b->settings.PageNumber = CheckState(page, kScrapPageNumberCheck);
            // Uses the byte just stored, so the dependent controls follow the new state of the
            // box.
            EnablePageNumberControls(page, b->settings.PageNumber);
            return 1;
        case kScrapTotalPageNumberCheck:
            b->settings.TotalPageNumber = CheckState(page, kScrapTotalPageNumberCheck);
            return 1;
        case kScrapPageNumberPositionList: {
            const int i = SelectedIndex(page, kScrapPageNumberPositionList);
            // An index of -1 means no selection and leaves the stored position alone.
            if (i >= 0) b->settings.PageNumberPosition = static_cast<int16_t>(i);
            return 1;
        }
        default:
            return 0;
        }
    }
    // Nothing on this page can be out of range, so OK is accepted with answer 0.
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

intptr_t ScrapFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return FaceSizePage(page, msg, wParam, lParam, kFontLists, kShortFontSizes);
}

// The bits add up: a new ruler font together with a switched page count gives 4 + 128 = 132. The
// value 1 stands alone and is never added, so changing Tab and PageNumber gives 8, not 9.
int ScrapbookSheetResult(const WindowSettings& a, const WindowSettings& b) {
    using W = WindowSettings;
    int bits = 0;
    if (AnyChanged(a, b, &W::RulerTop, &W::RulerLeft)) bits |= 2;
    if (AnyChanged(a, b, &W::FaceNameRuler, &W::FontSizeRuler)) bits |= 4;
    if (AnyChanged(a, b, &W::PageNumber)) bits |= 8;
    if (AnyChanged(a, b, &W::PageNumberPosition)) bits |= 16;
    if (AnyChanged(a, b, &W::FaceNamePageN, &W::FontSizePageN)) bits |= 32;
    if (AnyChanged(a, b, &W::FaceNamePole, &W::FontSizePole, &W::AntiAliasingPole, &W::FacePoleBold))
        bits |= 64;
    if (AnyChanged(a, b, &W::TotalPageNumber)) bits |= 128;
    // Dropping the repaint-only changes here loses no setting, since a nonzero result takes the
    // whole copy back.
    if (bits) return bits;
    return AnyChanged(a, b, &W::Return, &W::Tab, &W::PageFrame, &W::AreaSeparator, &W::MouseWheel,
                      &W::TPageNumber, &W::Hashira, &W::HashiraHoseiX, &W::HashiraHoseiY)
               ? 1
               : 0;
}

// The block lives on this stack frame, which is enough because the sheet is modal and the pages
// keep only its address.
int ShowScrapbookDisplaySheet(settings::AppSettings& app, platform::WindowHandle owner) {
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    SetIniPath(block, settings::Text(app.iniPath));
    // 50 thousandths, so one arrow click on a running-head offset is a step of 0.05 cm.
    block.centimetreStep = 50;
    block.ownerWindow = owner;
    const SheetPage pages[] = {{kScrapOptionsPage, ScrapOptionsPageProc, u"オプション"},
                               {kScrapSourceNamePage, ScrapSourceNamePageProc, u"源泉ファイル名表示"},
                               {kScrapPageNumberPage, ScrapPageNumberPageProc, u"ページ番号"},
                               {kScrapFontPage, ScrapFontPageProc, u"フォント"}};
    return RunSheetOnWindowSettings(app.windowSettings, block, owner, u"表示設定", pages,
                                    ScrapbookSheetResult);
}

} // namespace dialogs
