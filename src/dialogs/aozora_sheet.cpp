/*
 * Runs the four-page settings sheet for Aozora Bunko texts: options, ruby with dots and lines,
 * other fonts, and the running head. All pages edit one SettingsDialogBlock holding a copy of the
 * window settings. Tables tie control ids to settings members, so the same rows fill the controls
 * at WM_INITDIALOG and store them at WM_COMMAND. The Aozora switch on the first page also governs
 * controls on the second and third, which catch up with it when they become active.
 * AozoraSheetResult turns the differences between two settings into a bit mask.
 */
#include "dialogs/aozora_sheet.h"

#include "dialogs/font_lists.h"
#include "dialogs/running_head_page.h"
#include "dialogs/settings_dialog_block.h"
#include "dialogs/settings_pages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/aozora_sheet.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;
using settings::WindowSettings;
using W = WindowSettings;

namespace {

// The Aozora box has to stay first: AozoraOptionsPageProc treats every row after it as dependent
// on that box.
constexpr CheckBoxField kOptionBoxes[] = {{kAozoraCheck, &W::Aozora},
                                          {kTitleCheck, &W::Title},
                                          {kPictureCheck, &W::Picture},
                                          {kWarichuCheck, &W::DisableWarichu},
                                          {kCaptionCheck, &W::DisableCaption},
                                          {kTeihonCheck, &W::TeihonOff},
                                          {kCoverCheck, &W::AozoraCover},
                                          {kPictScalingCheck, &W::PictScaling},
                                          {kAozoraCommentCheck, &W::AozoraComment},
                                          {kIgnoredNoteCheck, &W::IgnoredNote}};

// The texts name the limits 30 to 100 and -100 to 100 that the field rows below hold as numbers,
// so a changed limit has to be changed in both.
const char16_t* const kSizeRange = u"30から100の範囲で入力して下さい。";
const char16_t* const kOffsetRange = u"-100から100の範囲で入力して下さい。";
// invalidNumber: ruby size, ruby offset, dot size, dot offset, line offset, small-character size.
const NumberField kRubyFields[] = {
    {kRubySizeEdit, kRubySizeSpin, &W::Font3Rate, 0, 10, 300, 1000, 4, 1, 30, 100, kSizeRange},
    {kRubyOffsetEdit, kRubyOffsetSpin, &W::RubiAdjust, 1, 10, -1000, 1000, 4, 1, -100, 100, kOffsetRange},
    {kDotSizeEdit, kDotSizeSpin, &W::Font2Rate, 2, 10, 300, 1000, 4, 1, 30, 100, kSizeRange},
    {kDotOffsetEdit, kDotOffsetSpin, &W::DotmarkAdjust, 3, 10, -1000, 1000, 4, 1, -100, 100, kOffsetRange},
    {kLineOffsetEdit, kLineOffsetSpin, &W::LinemarkAdjust, 4, 10, -1000, 1000, 4, 1, -100, 100, kOffsetRange},
};
// Index 5 continues the numbering of kRubyFields (0 to 4), which keeps this field's slot apart
// from theirs although it is on another page.
const NumberField kSmallSize[] = {
    {kSmallSizeEdit, kSmallSizeSpin, &W::Font5Rate, 5, 10, 300, 1000, 4, 1, 30, 100, kSizeRange}};

// The check box that governs a group is not part of it; otherwise switching the group off would
// disable the box needed to switch it on again.
constexpr int32_t kRubyGroup[] = {kRubySizeEdit, kRubySizeSpin, kRubyOffsetEdit, kRubyOffsetSpin,
                                  kRubyPlacementList};
constexpr int32_t kDotGroup[] = {kDotSizeEdit,   kDotSizeSpin, kDotOffsetEdit,
                                 kDotOffsetSpin, kDotFaceList, kDotBoldCheck};
constexpr int32_t kLineGroup[] = {kLineOffsetEdit, kLineOffsetSpin};
// The dash controls are absent on purpose of the switch they obey: DashReplace governs them, so
// this group's dependence on Aozora does not touch them.
constexpr int32_t kAozoraFontGroup[] = {kGothicFaceList,  kGothicQualityList,  kGothicBoldCheck,
                                        kOdoriziFaceList, kOdoriziQualityList, kOdoriziBoldCheck,
                                        kSmallSizeEdit,   kSmallSizeSpin};
constexpr int32_t kDashGroup[] = {kDashFaceList, kDashQualityList, kDashBoldCheck};

// The position in this list is the value stored in RubiCentering, so reordering the entries would
// change what stored settings mean.
constexpr const char16_t* kPlacements[] = {u"デフォルト", u"センタリング", u"肩付き", u"中付き"};

// A face list with its quality list and bold box on page 1071.
struct FaceQualityBold {
    // Control ids of one row; OtherFontsPageProc compares them with the id of an incoming
    // WM_COMMAND.
    int32_t face, quality, bold;
    // The array holds 32 units, which is why StoreFieldText gets 31: one is left for the
    // terminating zero.
    char16_t (W::*faceField)[32];
    int16_t W::*qualityField;
    uint8_t W::*boldField;
};
// Both the filling and the storing in OtherFontsPageProc loop over these rows, so another font of
// this kind needs a row here and its members in the change lists of AozoraSheetResult.
constexpr FaceQualityBold kOtherFonts[] = {
    {kGothicFaceList, kGothicQualityList, kGothicBoldCheck, &W::FaceNameSub, &W::AntiAliasingSub,
     &W::FaceSubBold},
    {kOdoriziFaceList, kOdoriziQualityList, kOdoriziBoldCheck, &W::FaceNameOdorizi, &W::AntiAliasingOdorizi,
     &W::FaceOdoriziBold},
    {kDashFaceList, kDashQualityList, kDashBoldCheck, &W::FaceNameDash, &W::AntiAliasingDash,
     &W::FaceDashBold},
};

// The ids in the first braces are matched by position, so their order matters; the two rows after
// them are check boxes tied to settings of this page.
constexpr RunningHeadPage kHashira{{kHashiraCheck, kHashiraXEdit, kHashiraXSpin, kHashiraYEdit, kHashiraYSpin,
                                    kPoleFaceList, kPoleSizeList, kPoleQualityList, kPoleBoldCheck},
                                   {kHeadingPriorityCheck, &W::HeadingPriority},
                                   {kTitleFlagCheck, &W::TitleFlag}};

// Windows marks the vertical variant of a font with a leading '@' in the face name, so the main
// font's name tells the writing direction when the face lists are filled.
bool VerticalMain(const W& ws) {
    return ws.FaceNameMain[0] == u'@';
}

// Works on two levels: the three check boxes need Aozora, and each group needs Aozora and its own
// box. With Aozora off and Rubi on, everything is greyed but Rubi keeps its value, so turning
// Aozora on again brings the ruby group back.
void EnableRubyDotLine(platform::WindowHandle page, const W& ws) {
    const bool on = ws.Aozora != 0;
    for (int32_t id : {kRubiCheck, kDotmarkCheck, kLinemarkCheck})
        ui::EnableWindow(ui::GetDlgItem(page, id), on);
    EnableGroup(page, kRubyGroup, on && ws.Rubi);
    EnableGroup(page, kDotGroup, on && ws.Dotmark);
    EnableGroup(page, kLineGroup, on && ws.Linemark);
}

// The arrows and the checks of a page's number fields.
intptr_t NumberNotify(platform::WindowHandle page, SettingsDialogBlock& b, intptr_t lParam,
                      std::span<const NumberField> fields) {
    // Handles only the notifications number fields need; PSN_SETACTIVE has to be dealt with by the
    // page before calling this, since it would get 0 here.
    switch (NotifyCode(lParam)) {
    case ui::UDN_DELTAPOS: {
        const auto* n = reinterpret_cast<const ui::NmUpDown*>(lParam);
        // Only the sign of the arrow's delta is used, for the direction; the size of the step is
        // the block's percentStep.
        StepNumberField(page, b, fields, static_cast<int32_t>(n->hdr.idFrom), n->delta < 0, b.percentStep);
        return 1;
    }
    // Leaving the page and applying the sheet go through the same check, so a number is tested
    // whichever way the user finishes with the page.
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        return CheckNumberFields(page, b, fields);
    default:
        return 0;
    }
}

} // namespace

intptr_t AozoraOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Skips row 0, the Aozora box, which must stay enabled itself.
    const std::span<const CheckBoxField> others(kOptionBoxes + 1, std::size(kOptionBoxes) - 1);
    auto enableOthers = [&](bool on) {
        for (const CheckBoxField& f : others)
            ui::EnableWindow(ui::GetDlgItem(page, f.id), on);
    };
    if (msg == ui::WM_INITDIALOG) {
        // The block arrives with lParam of WM_INITDIALOG only; it is kept with the page here and
        // fetched by BlockOf for every later message.
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        settings::SetCurrentDialogWindow(ui::GetParent(page));
        if (!b) return 1;
        SetCheckBoxes(page, b->settings, kOptionBoxes);
        enableOthers(b->settings.Aozora);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    // Messages can reach the page before WM_INITDIALOG has given it a block, so a missing one has
    // to be expected.
    if (msg == ui::WM_COMMAND && b) {
        if (!StoreCheckBox(page, b->settings, kOptionBoxes, static_cast<int32_t>(ui::LoWord(wParam))))
            return 0;
        // StoreCheckBox has already written the new state, so the dependent boxes follow it at
        // once. The other pages see it at their next PSN_SETACTIVE.
        if (ui::LoWord(wParam) == static_cast<uint32_t>(kAozoraCheck)) enableOthers(b->settings.Aozora);
        return 1;
    }
    // There are no number fields on this page to check, so applying is answered with 0, the
    // property sheet's value for no error.
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

intptr_t RubyDotLinePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    static constexpr CheckBoxField kBoxes[] = {{kRubiCheck, &W::Rubi},
                                               {kDotmarkCheck, &W::Dotmark},
                                               {kLinemarkCheck, &W::Linemark},
                                               {kDotBoldCheck, &W::FaceDotmarkBold}};
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        // A copy, since setting controls can send WM_COMMAND back into this procedure, which
        // stores into the block. The controls still to be filled keep getting the values from
        // before.
        const W ws = b->settings;
        WriteNumberFields(page, ws, kRubyFields);
        FillIndexList(page, kRubyPlacementList, kPlacements, ws.RubiCentering);
        FillFaceList(page, kDotFaceList, *b, settings::Text(ws.FaceNameDotmark), VerticalMain(ws));
        SetCheckBoxes(page, ws, kBoxes);
        // Only each group's own switch counts here; Aozora is added by EnableRubyDotLine at
        // PSN_SETACTIVE, which the sheet sends after WM_INITDIALOG when it shows the page.
        EnableGroup(page, kRubyGroup, ws.Rubi);
        EnableGroup(page, kDotGroup, ws.Dotmark);
        EnableGroup(page, kLineGroup, ws.Linemark);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (!b) return 0;
    W& ws = b->settings;
    if (msg == ui::WM_COMMAND) {
        // The notification code in the high word is not looked at: whatever a control reports, its
        // present content is read and stored.
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == kRubyPlacementList) {
            const int i = SelectedIndex(page, id);
            // Without a selection the index is negative and the stored placement stays; a cast to
            // uint8_t would turn -1 into 255.
            if (i >= 0) ws.RubiCentering = static_cast<uint8_t>(i);
        } else if (id == kDotFaceList) {
            StoreFieldText(ws.FaceNameDotmark, ui::GetDlgItemText(page, id), 31);
        } else if (StoreCheckBox(page, ws, kBoxes, id)) {
            // Any of the four boxes leads here, after its new state was stored, so the groups are
            // enabled from the current settings.
            EnableRubyDotLine(page, ws);
        } else if (!ReadNumberField(page, *b, kRubyFields, id)) {
            // Reached when no table of this page knows the control, so the message is reported as
            // not handled.
            return 0;
        }
        return 1;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    if (NotifyCode(lParam) == ui::PSN_SETACTIVE) {
        // Aozora may have been switched on the first page since this one was last shown.
        EnableRubyDotLine(page, ws);
        return PageAnswer(page, 0);
    }
    return NumberNotify(page, *b, lParam, kRubyFields);
}

// Two independent switches act on this page: DashReplace on the dash group, at once, and Aozora on
// the other fonts and the small size, when the page becomes active.
intptr_t OtherFontsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        // A copy for the same reason as in RubyDotLinePageProc: storing triggered by the filling
        // must not change what is still to be shown.
        const W ws = b->settings;
        WriteNumberFields(page, ws, kSmallSize);
        for (const FaceQualityBold& f : kOtherFonts) {
            FillFaceList(page, f.face, *b, settings::Text(ws.*f.faceField), VerticalMain(ws));
            FillIndexList(page, f.quality, kFontQualities, ws.*f.qualityField);
            SetCheckState(page, f.bold, ws.*f.boldField);
        }
        SetCheckState(page, kDashReplaceCheck, ws.DashReplace);
        EnableGroup(page, kDashGroup, ws.DashReplace);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (!b) return 0;
    W& ws = b->settings;
    if (msg == ui::WM_COMMAND) {
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == kDashReplaceCheck) {
            ws.DashReplace = CheckState(page, id);
            // Uses the value just stored, so the group and the setting cannot disagree.
            EnableGroup(page, kDashGroup, ws.DashReplace);
            return 1;
        }
        for (const FaceQualityBold& f : kOtherFonts) {
            if (id == f.face) {
                StoreFieldText(ws.*f.faceField, ui::GetDlgItemText(page, id), 31);
                return 1;
            }
            if (id == f.quality) {
                const int i = SelectedIndex(page, id);
                // A list without a selection gives a negative index, and the stored quality is
                // then kept.
                if (i >= 0) ws.*f.qualityField = static_cast<int16_t>(i);
                return 1;
            }
            if (id == f.bold) {
                ws.*f.boldField = CheckState(page, id);
                return 1;
            }
        }
        // No font row matched, so the small-size field is the last candidate; any other control is
        // reported as not handled.
        return ReadNumberField(page, *b, kSmallSize, id) ? 1 : 0;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    if (NotifyCode(lParam) == ui::PSN_SETACTIVE) {
        // The group's controls are greyed but keep their values in the settings, so they come back
        // unchanged when Aozora is switched on.
        EnableGroup(page, kAozoraFontGroup, ws.Aozora);
        return PageAnswer(page, 0);
    }
    return NumberNotify(page, *b, lParam, kSmallSize);
}

// Hands every message to the shared running-head procedure; this sheet's differences lie in
// kHashira alone.
intptr_t HashiraPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return RunningHeadPageMessage(page, msg, wParam, lParam, kHashira, true);
}

// Returns 0 when none of the listed members differ. The lists overlap and the bits add up: a new
// Title gives 1 | 8 = 9, a new FaceNameSub 2 | 16 = 18 and a new FaceNamePole 1 | 32 = 33. A
// setting added to a page goes unnoticed here until it is named in a list.
int AozoraSheetResult(const W& a, const W& b) {
    int bits = 0;
    if (AnyChanged(a, b, &W::Rubi, &W::Dotmark, &W::Linemark, &W::Font2Rate, &W::RubiAdjust,
                   &W::RubiCentering, &W::Font3Rate, &W::DotmarkAdjust, &W::LinemarkAdjust,
                   &W::FaceNameDotmark, &W::FaceDotmarkBold, &W::TeihonOff, &W::Hashira, &W::HashiraHoseiX,
                   &W::HashiraHoseiY, &W::FaceNamePole, &W::FontSizePole, &W::AntiAliasingPole,
                   &W::FacePoleBold, &W::Title, &W::TitleFlag))
        bits |= 1;
    if (AnyChanged(a, b, &W::Aozora, &W::Picture, &W::DisableWarichu, &W::DisableCaption, &W::AozoraCover,
                   &W::FaceNameSub, &W::FaceSubBold, &W::AntiAliasingSub, &W::Font5Rate, &W::HeadingPriority,
                   &W::AozoraComment, &W::IgnoredNote, &W::PictScaling))
        bits |= 2;
    // Font5Rate is in the list for bit 2 as well, so a change of it gives 66 from either place.
    if (AnyChanged(a, b, &W::Font5Rate)) bits |= 2 | 64;
    if (AnyChanged(a, b, &W::FaceNameDotmark, &W::Font2Rate, &W::Font3Rate, &W::FaceNameOdorizi,
                   &W::AntiAliasingOdorizi, &W::FaceDotmarkBold, &W::FaceOdoriziBold, &W::FaceNameDash,
                   &W::AntiAliasingDash, &W::FaceDashBold, &W::DashReplace))
        bits |= 4;
    if (AnyChanged(a, b, &W::Aozora, &W::Title)) bits |= 8;
    if (AnyChanged(a, b, &W::FaceNameSub, &W::AntiAliasingSub, &W::FaceSubBold)) bits |= 16;
    if (AnyChanged(a, b, &W::FaceNamePole, &W::FontSizePole, &W::AntiAliasingPole, &W::FacePoleBold))
        bits |= 32;
    return bits;
}

// The block is a local that the pages reach through a pointer, so the sheet must be finished with
// it when RunSheetOnWindowSettings returns.
int ShowAozoraSettingsSheet(settings::AppSettings& app, platform::WindowHandle owner) {
    SettingsDialogBlock block;
    // The pages write into this copy, which leaves app.windowSettings as the state from before to
    // compare with.
    block.settings = app.windowSettings;
    // The step NumberNotify passes on for each click on an arrow of a number field.
    block.percentStep = 5;
    block.centimetreStep = 50;
    block.ownerWindow = owner;
    const SheetPage pages[] = {{kAozoraOptionsPage, AozoraOptionsPageProc, u"オプション"},
                               {kRubyDotLinePage, RubyDotLinePageProc, u"ルビ・傍点・傍線"},
                               {kOtherFontsPage, OtherFontsPageProc, u"その他フォント"},
                               {kHashiraPage, HashiraPageProc, u"柱"}};
    return RunSheetOnWindowSettings(app.windowSettings, block, owner, u"青空文庫設定", pages,
                                    AozoraSheetResult);
}

} // namespace dialogs
