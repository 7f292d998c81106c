/*
 * Shows a modal property sheet of four pages that edit one copy of a window's settings.
 * ShowDisplaySettingsSheet puts the copy in a SettingsDialogBlock and hands its address to each
 * page; a page keeps it at WM_INITDIALOG and finds it again through BlockOf for later messages.
 * Controls write to the copy as soon as they report a command, so PSN_APPLY has nothing left to
 * store, and only the line-breaking page can refuse it. After OK the copy is compared with the
 * window's settings and replaces them only when a compared field differs.
 */
#include "dialogs/display_sheet.h"

#include "dialogs/font_lists.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/display_sheet.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;
using settings::WindowSettings;

namespace {

// The 128-unit list fields keep one unit for the closing null.
constexpr int kListUnits = 127;

// Ties a check box to the settings byte it edits, so one loop loads the boxes and another stores
// them. A row added here also needs its field in DisplaySheetResult, or a change of that field
// alone is dropped after OK.
struct OptionBox {
    int32_t id;
    uint8_t WindowSettings::*field;
};
constexpr OptionBox kOptionBoxes[] = {
    {kRulerTopCheck, &WindowSettings::RulerTop},
    {kRulerLeftCheck, &WindowSettings::RulerLeft},
    {kReturnCheck, &WindowSettings::Return},
    {kTabCheck, &WindowSettings::Tab},
    {kPageFrameCheck, &WindowSettings::PageFrame},
    {kAreaSeparatorCheck, &WindowSettings::AreaSeparator},
    {kWordwrapCheck, &WindowSettings::Wordwrap},
    {kCacheCheck, &WindowSettings::Cache},
    {kSeparateCheck, &WindowSettings::Separate},
    {kMouseWheelCheck, &WindowSettings::MouseWheel},
    {kVScrollBarCheck, &WindowSettings::VScrollBar},
    {kTPageNumberCheck, &WindowSettings::TPageNumber},
    {kDisableHyperlinkCheck, &WindowSettings::DisableHyperlink},
};

// The array size is part of the member pointer's type, so only fields of exactly 128 units can be
// listed.
struct ListEdit {
    int32_t id;
    char16_t (WindowSettings::*field)[128];
};
constexpr ListEdit kListEdits[] = {{kKinsokuTEdit, &WindowSettings::KinsokuT},
                                   {kKinsokuHEdit, &WindowSettings::KinsokuH},
                                   {kKinsokuBEdit, &WindowSettings::KinsokuB},
                                   {kYokofontEdit, &WindowSettings::Yokofont}};

// Cuts the text to the smaller of maxUnits and N - 1, clears the whole field and then copies. With
// N = 32 and maxUnits = 31, a text of 40 units keeps its first 31 and field[31] stays null. The
// clearing comes before the copy, so text must not be a view into the field itself.
template <size_t N> void StoreText(char16_t (&field)[N], std::u16string_view text, size_t maxUnits) {
    text = text.substr(0, std::min(maxUnits, N - 1));
    std::fill(std::begin(field), std::end(field), u'\0');
    text.copy(field, text.size());
}

void EnableRules(platform::WindowHandle page, bool on) {
    for (int32_t id : {kKinsokuTEdit, kKinsokuHEdit, kKinsokuBEdit, kOikomiCheck})
        ui::EnableWindow(ui::GetDlgItem(page, id), on);
}

// Both messages appear, one after the other, when both fault bits are set. The answer 1 keeps the
// page active for PSN_KILLACTIVE and the sheet open for PSN_APPLY; 0 lets either go on.
intptr_t CheckHanging(platform::WindowHandle page, const WindowSettings& ws) {
    const int faults = HangingCharacterFaults(settings::Text(ws.KinsokuT), settings::Text(ws.KinsokuH),
                                              settings::Text(ws.KinsokuB));
    const uint32_t flags = platform::kMbOk | platform::kMbIconWarning;
    if (faults & kHangingMissing)
        platform::MessageBox(page, u"ぶら下げ文字は行頭禁則文字にも指定して下さい。", u"RektaViewer", flags);
    if (faults & kHangingClash)
        platform::MessageBox(page, u"ぶら下げ文字は行末禁則文字に指定できません。", u"RektaViewer", flags);
    if (!faults) return PageAnswer(page, 0);
    ui::SetFocus(ui::GetDlgItem(page, kKinsokuHEdit));
    return PageAnswer(page, 1);
}

int NotifyCode(intptr_t lParam) {
    const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    return h ? h->code : 0;
}

} // namespace

// Looks up each hanging character in both lists and gathers the faults as bits. With lineStart 、。,
// hanging 。「 and lineEnd 「, the 。 passes, while 「 is missing from the first list (1) and present
// in the last (2), so the result is 3. An empty hanging text gives 0.
int HangingCharacterFaults(std::u16string_view lineStart, std::u16string_view hanging,
                           std::u16string_view lineEnd) {
    int faults = 0;
    for (char16_t c : hanging) {
        if (lineStart.find(c) == std::u16string_view::npos) faults |= kHangingMissing;
        if (lineEnd.find(c) != std::u16string_view::npos) faults |= kHangingClash;
    }
    return faults;
}

intptr_t DisplayOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        // The page's parent is the sheet itself. It is registered here because this first page is
        // created as the sheet opens, the others only when first shown.
        settings::SetCurrentDialogWindow(ui::GetParent(page));
        if (b)
            for (const OptionBox& o : kOptionBoxes)
                SetCheckState(page, o.id, b->settings.*o.field);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b) {
        for (const OptionBox& o : kOptionBoxes)
            if (static_cast<int32_t>(ui::LoWord(wParam)) == o.id) {
                b->settings.*o.field = CheckState(page, o.id);
                return 1;
            }
        return 0;
    }
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

intptr_t KinsokuPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        // Copies first: writing an edit reports a change, which stores its text.
        const WindowSettings ws = b->settings;
        SetCheckState(page, kKinsokuCheck, ws.KinsokuCheck);
        SetCheckState(page, kOikomiCheck, ws.Oikomigumi);
        for (const ListEdit& e : kListEdits)
            ui::SetDlgItemText(page, e.id, settings::Text(ws.*e.field));
        EnableRules(page, ws.KinsokuCheck);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (!b) return 0;
    WindowSettings& ws = b->settings;
    if (msg == ui::WM_COMMAND) {
        const int32_t id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == kKinsokuCheck) {
            ws.KinsokuCheck = CheckState(page, kKinsokuCheck);
            EnableRules(page, ws.KinsokuCheck);
            return 1;
        }
        if (id == kOikomiCheck) {
            ws.Oikomigumi = CheckState(page, kOikomiCheck);
            // The warning leaves the choice as it is: Oikomigumi stays set even while StyleRun is
            // not 3.
            if (ws.Oikomigumi && ws.StyleRun != 3)
                platform::MessageBox(
                    page, u"追い込み組みを有効にするには、段落の配置を両端揃えにする必要があります。",
                    u"RektaViewer", platform::kMbOk | platform::kMbIconWarning);
            return 1;
        }
        for (const ListEdit& e : kListEdits)
            if (id == e.id) {
                StoreText(ws.*e.field, ui::GetDlgItemText(page, id), kListUnits);
                return 1;
            }
        return 0;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    switch (NotifyCode(lParam)) {
    // Wordwrap belongs to the options page and may have changed since this page was last shown, so
    // the enabling is worked out again at each activation. With Wordwrap 0 and KinsokuCheck 1
    // everything but the kYokofontEdit field is greyed, yet KinsokuCheck keeps its 1 and takes
    // effect again once wrapping is back on.
    case ui::PSN_SETACTIVE: {
        const bool wrap = ws.Wordwrap != 0;
        ui::EnableWindow(ui::GetDlgItem(page, kKinsokuCheck), wrap);
        EnableRules(page, wrap && ws.KinsokuCheck);
        return PageAnswer(page, 0);
    }
    // Checked on leaving the page as well as on OK, so a fault is reported while the edits
    // concerned are still in view.
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        return CheckHanging(page, ws);
    default:
        return 0;
    }
}

intptr_t DisplayFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    struct FaceAndSize {
        int32_t face, size;
        char16_t (WindowSettings::*faceField)[32];
        double WindowSettings::*sizeField;
    };
    static constexpr FaceAndSize kLists[] = {
        {kRulerFaceList, kRulerSizeList, &WindowSettings::FaceNameRuler, &WindowSettings::FontSizeRuler},
        {kPageNumberFaceList, kPageNumberSizeList, &WindowSettings::FaceNamePageN,
         &WindowSettings::FontSizePageN},
    };
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        // A copy again, so that a command raised while one list is filled cannot alter the values
        // used for the next.
        const WindowSettings ws = b->settings;
        for (const FaceAndSize& l : kLists) {
            FillFaceList(page, l.face, *b, settings::Text(ws.*l.faceField));
            FillSizeList(page, l.size, kShortFontSizes, ws.*l.sizeField);
        }
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b) {
        const int32_t id = static_cast<int32_t>(ui::LoWord(wParam));
        for (const FaceAndSize& l : kLists) {
            if (id == l.face) {
                StoreText(b->settings.*l.faceField, ui::GetDlgItemText(page, id), 31);
                return 1;
            }
            if (id == l.size) {
                b->settings.*l.sizeField = ReadSizeText(ui::GetDlgItemText(page, id));
                return 1;
            }
        }
        return 0;
    }
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

intptr_t AutoTateChuYokoPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        const WindowSettings ws = b->settings;
        SetCheckState(page, kAutoTateCheck, ws.AutoTate);
        ui::EnableWindow(ui::GetDlgItem(page, kAutoTateCharsList), ws.AutoTate);
        for (const char16_t* n : {u"1", u"2", u"3", u"4", u"5"})
            ui::SendDlgItemMessage(page, kAutoTateCharsList, ui::CB_ADDSTRING, 0,
                                   reinterpret_cast<intptr_t>(n));
        // The entries 1 to 5 sit at the indexes 0 to 4, so a setting of 3 selects index 2. A
        // setting of 0 gives -1, which clears the selection; the inner cast widens the sign first,
        // so that the message receives a full-width -1.
        ui::SendDlgItemMessage(page, kAutoTateCharsList, ui::CB_SETCURSEL,
                               static_cast<uintptr_t>(static_cast<intptr_t>(ws.AutoTateChars) - 1), 0);
        SetCheckState(page, kTateReplaceCheck, ws.TateReplace);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (msg == ui::WM_COMMAND && b) {
        switch (ui::LoWord(wParam)) {
        case kAutoTateCheck:
            b->settings.AutoTate = CheckState(page, kAutoTateCheck);
            ui::EnableWindow(ui::GetDlgItem(page, kAutoTateCharsList), b->settings.AutoTate);
            return 1;
        case kAutoTateCharsList:
            // The entry's text is the number itself, so the index offset used when selecting is
            // not needed here.
            b->settings.AutoTateChars =
                static_cast<int16_t>(ReadSizeText(ui::GetDlgItemText(page, kAutoTateCharsList)));
            return 1;
        case kTateReplaceCheck:
            b->settings.TateReplace = CheckState(page, kTateReplaceCheck);
            return 1;
        default:
            return 0;
        }
    }
    if (msg == ui::WM_NOTIFY && NotifyCode(lParam) == ui::PSN_APPLY) return PageAnswer(page, 0);
    return 0;
}

// The layout group is tested first and wins: a change of both RulerTop and Tab gives 2, a change
// of Tab alone 1. A 0 makes the caller discard the copy, so each field the pages edit has to stand
// in one of the two groups.
int DisplaySheetResult(const WindowSettings& a, const WindowSettings& b) {
    using W = WindowSettings;
    if (AnyChanged(a, b, &W::RulerTop, &W::RulerLeft, &W::Wordwrap, &W::Cache, &W::Separate, &W::KinsokuCheck,
                   &W::Oikomigumi, &W::VScrollBar, &W::DisableHyperlink, &W::KinsokuT, &W::KinsokuH,
                   &W::KinsokuB, &W::Yokofont, &W::FaceNameRuler, &W::FontSizeRuler, &W::FaceNamePageN,
                   &W::FontSizePageN, &W::AutoTate, &W::AutoTateChars, &W::TateReplace))
        return 2;
    if (AnyChanged(a, b, &W::Return, &W::Tab, &W::PageFrame, &W::AreaSeparator, &W::MouseWheel,
                   &W::TPageNumber))
        return 1;
    return 0;
}

int ShowDisplaySettingsSheet(settings::AppSettings& app, platform::WindowHandle owner) {
    // The pages hold this local block's address, which stays valid because the sheet is modal and
    // ends before the function returns.
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    SetIniPath(block, settings::Text(app.iniPath));
    block.ownerWindow = owner;
    ui::PropSheetHeader h;
    // Without an Apply button the pages are applied only by OK, so one comparison after the sheet
    // closes is enough.
    h.flags = ui::PSH_NOAPPLYNOW | ui::PSH_NOCONTEXTHELP;
    h.parent = owner;
    h.caption = u"表示設定";
    const auto param = reinterpret_cast<intptr_t>(&block);
    h.pages = {{kDisplayOptionsPage, DisplayOptionsPageProc, param, u"オプション"},
               {kKinsokuPage, KinsokuPageProc, param, u"禁則処理・横組み文字"},
               {kDisplayFontPage, DisplayFontPageProc, param, u"フォント"},
               {kAutoTatePage, AutoTateChuYokoPageProc, param, u"自動縦中横"}};
    const intptr_t ok = settings::ModalPropertySheet(h);
    // Clears what the options page registered, on OK and Cancel alike, since the sheet's window no
    // longer exists.
    settings::SetCurrentDialogWindow(0);
    if (ok <= 0) return 0;
    const int result = DisplaySheetResult(app.windowSettings, block.settings);
    if (result) app.windowSettings = block.settings;
    return result;
}

} // namespace dialogs
