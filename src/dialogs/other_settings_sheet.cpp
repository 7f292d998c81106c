/*
 * Shows the six-page sheet of miscellaneous settings and applies the result to the application
 * settings. ShowOtherSettingsSheet fills one record on its stack and passes its address to the
 * pages; each page keeps that address at WM_INITDIALOG and reads it back for later messages.
 * Controls write into the record as they notify, and a page's check can refuse when the page is
 * left or OK is pressed, so pages see each other's unsaved edits. The application settings change
 * only after OK, when the old and new values are compared, stored and saved. The return value
 * tells the caller which kind of setting changed.
 */
#include "dialogs/other_settings_sheet.h"

#include <algorithm>
#include <span>

#include "dialogs/dialog_numbers.h"
#include "dialogs/font_fallback_page.h"
#include "dialogs/font_lists.h"
#include "dialogs/settings_dialog_block.h"
#include "dialogs/settings_pages.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/other_settings_sheet.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/font_fallback.h"
#include "settings/ini_writers.h"

namespace dialogs {
namespace ui = platform::ui;
namespace gfx = platform::gfx;
using namespace resources;
using settings::SharedSettings;

namespace {

// Limits handed to ReadIntField with the edit's text. Four units are just enough for the highest
// extract length, 4096.
constexpr int kCountUnits = 8, kMaxExtractUnits = 4;
constexpr int32_t kCountStep = 50;
// The accepted range of the extract length, shared by the spin control and by CheckSelectionMode,
// so that both agree on the bounds.
constexpr int16_t kMaxExtractLow = 1, kMaxExtractHigh = 4096;

// An edit and the text field of the shared settings it holds (read up to the field's capacity - 1).
struct TextField {
    int32_t edit;
    // A function rather than a member pointer, because the text arrays may differ in length and so
    // in type. The span carries each array's capacity to the code that reads or fills it.
    std::span<char16_t> (*field)(SharedSettings&);
};
#define REKTA_FIELD(id, f) {id, [](SharedSettings& s) { return std::span<char16_t>(s.f); }}

// Programs 1, 2, 3, 6 and 7, which the external programs page edits. Programs 6 and 7 have no
// Zparam edit. The table drives both the filling of the edits and the storing of their text, so
// one row connects a control in both directions.
constexpr TextField kProgramEdits[] = {
    REKTA_FIELD(kProgram1Id, Id1),         REKTA_FIELD(kProgram1Path, ProgramPath1),
    REKTA_FIELD(kProgram1Param, Param1),   REKTA_FIELD(kProgram1Zparam, Zparam1),
    REKTA_FIELD(kProgram2Id, Id2),         REKTA_FIELD(kProgram2Path, ProgramPath2),
    REKTA_FIELD(kProgram2Param, Param2),   REKTA_FIELD(kProgram2Zparam, Zparam2),
    REKTA_FIELD(kProgram3Id, Id3),         REKTA_FIELD(kProgram3Path, ProgramPath3),
    REKTA_FIELD(kProgram3Param, Param3),   REKTA_FIELD(kProgram3Zparam, Zparam3),
    REKTA_FIELD(kProgram6Id, Id6),         REKTA_FIELD(kProgram6Path, ProgramPath6),
    REKTA_FIELD(kProgram6Param, Param6),   REKTA_FIELD(kProgram7Id, Id7),
    REKTA_FIELD(kProgram7Path, ProgramPath7), REKTA_FIELD(kProgram7Param, Param7),
};
// Programs 4 and 5 live on the selection mode page, although their identifiers must also differ
// from those on the external programs page.
constexpr TextField kSelectionEdits[] = {
    REKTA_FIELD(kProgram4Id, Id4),       REKTA_FIELD(kProgram4Path, ProgramPath4),
    REKTA_FIELD(kProgram4Param, Param4), REKTA_FIELD(kProgram5Id, Id5),
    REKTA_FIELD(kProgram5Path, ProgramPath5), REKTA_FIELD(kProgram5Param, Param5),
};
#undef REKTA_FIELD

// A check box and its byte of the shared settings.
struct Box {
    int32_t id;
    // Only byte fields fit this pointer type; LeftMouseupAction and CopyinSelectmode are int16_t
    // and are handled by hand in the page procedure.
    uint8_t SharedSettings::*field;
};
// A row here makes the page load and store the box. The field must also be named in
// OtherSettingsResult, or a change to it alone is taken as no change and not saved.
constexpr Box kOptionBoxes[] = {
    {kStartupFileCheck, &SharedSettings::StartupFile},
    {kVendaloreCheck, &SharedSettings::Vendalore},
    {kSingleWindowCheck, &SharedSettings::SingleWindow},
    {kEnableBackgroundCheck, &SharedSettings::EnableBackground},
    {kLinkProgramCheck, &SharedSettings::LinkProgram},
    {kMouseButtonFunctionCheck, &SharedSettings::MouseButtonFunction},
    {kNextPrevFunctionCheck, &SharedSettings::NextPrevFunction},
    {kAutoRemoveCheck, &SharedSettings::AutoRemoveF},
    {kAutoRemoveFavoriteCheck, &SharedSettings::AutoRemoveFavoriteF},
    {kHideMouseCursorCheck, &SharedSettings::HideMouseCursor},
    {kActivateWindowCheck, &SharedSettings::ActivateWindow},
};
constexpr Box kSelectionBoxes[] = {{kLeftMouseUpCopyCheck, &SharedSettings::LeftMouseupClipboardCopy}};
constexpr Box kFindBoxes[] = {{kFindGaijiCheck, &SharedSettings::FindOptionGaiji},
                              {kFindAccentCheck, &SharedSettings::FindOptionAccent}};

// The controls that are usable only while AutoRemoveF is set; the page enables or disables them
// together.
constexpr int32_t kAutoRemoveGroup[] = {kAutoRemoveCountEdit, kAutoRemoveCountSpin, kAutoRemoveFavoriteCheck};
// The position in this array is the stored LeftMouseupAction: 0 runs to the program 4 radio, 1 to
// program 5 and 2 to none. Reordering it changes the meaning of saved settings.
constexpr int32_t kLeftMouseUpRadios[] = {kLeftMouseUpProgram4Radio, kLeftMouseUpProgram5Radio,
                                          kLeftMouseUpNoneRadio};
// The position of a text is the stored CopyinSelectmode value, so new modes belong at the end.
constexpr const char16_t* kCopyModes[] = {u"選択文字列をクリップボードにコピーする", u"標準モード時と同じ",
                                          u"処理なし"};

void SetBoxes(platform::WindowHandle page, const SharedSettings& s, std::span<const Box> boxes) {
    for (const Box& b : boxes)
        SetCheckState(page, b.id, s.*b.field);
}

// Stores the box with this id and returns true. False means that the id is not in the table, which
// lets the caller try another table or leave the message unhandled.
bool StoreBox(platform::WindowHandle page, SharedSettings& s, std::span<const Box> boxes, int32_t id) {
    for (const Box& b : boxes)
        if (b.id == id) {
            s.*b.field = CheckState(page, id);
            return true;
        }
    return false;
}

// Setting the text makes the edit notify the page at once, so StoreEdit runs inside this loop and
// writes the same text back into the field.
void WriteEdits(platform::WindowHandle page, SharedSettings& s, std::span<const TextField> edits) {
    for (const TextField& e : edits) {
        const std::span<char16_t> f = e.field(s);
        ui::SetDlgItemText(page, e.edit, platform::FixedView(f));
    }
}

// Matches by control id only, so any notification from the edit stores its present text; repeating
// that gives the same field.
bool StoreEdit(platform::WindowHandle page, SharedSettings& s, std::span<const TextField> edits, int32_t id) {
    for (const TextField& e : edits)
        if (e.edit == id) {
            platform::CopyToFixed(e.field(s), ui::GetDlgItemText(page, id));
            return true;
        }
    return false;
}

// The notifications every page of the sheet answers alike; the check runs on leaving and on OK.
intptr_t AnswerNotify(platform::WindowHandle page, intptr_t lParam, bool (*check)(platform::WindowHandle,
                                                                                   OtherSettingsSheetData&)) {
    OtherSettingsSheetData* d = OtherSettingsOf(page);
    switch (NotifyCode(lParam)) {
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        // For PSN_KILLACTIVE an answer of 1 keeps the page active; for PSN_APPLY it is
        // PSNRET_INVALID, which stops the OK and returns to the page. Without a record or a check
        // the answer is 0 and the page lets go.
        return PageAnswer(page, d && check && !check(page, *d) ? 1 : 0);
    case ui::PSN_SETACTIVE:
        return PageAnswer(page, 0);
    default:
        return 0;
    }
}

// Turns a refusal into the result the page checks use: true when there is none, otherwise the
// message is shown, the named control gets the focus and the result is false.
bool Refuse(platform::WindowHandle page, const std::optional<PageRefusal>& refusal) {
    if (!refusal) return true;
    WarnAndFocus(page, refusal->message, refusal->focus);
    return false;
}

// The count as the page reads it: a number of at least 0; a negative count would delete every
// non-favourite history row at the next close, so it is refused like a malformed one.
void ReadCount(platform::WindowHandle page, OtherSettingsSheetData& d) {
    int32_t v = 0;
    const bool ok = ReadIntField(ui::GetDlgItemText(page, kAutoRemoveCountEdit), kCountUnits, v);
    // The number is stored even when it is refused, so autoRemoveCountBad and not the count tells
    // whether the edit is valid. With -5 the record holds -5 and the flag is 1.
    d.shared.AutoRemoveCount = v;
    d.autoRemoveCountBad = ok && v >= 0 ? 0 : 1;
}

void ReadMaxExtract(platform::WindowHandle page, OtherSettingsSheetData& d) {
    int32_t v = 0;
    const bool ok = ReadIntField(ui::GetDlgItemText(page, kMaxExtractEdit), kMaxExtractUnits, v);
    // Clamping before the cast keeps a large number from wrapping into the accepted range, as
    // 65537 would become 1. The range of 1 to 4096 is left to CheckSelectionMode, since a number
    // being typed may pass through values outside it.
    d.shared.MaxExtract = static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    d.maxExtractBad = ok ? 0 : 1;
}

// Lists the usable images of the image folder and selects the stored one. The search goes over the
// combo's own texts, so it holds whether or not the combo sorts its entries.
void FillBackgroundList(platform::WindowHandle page, const OtherSettingsSheetData& d) {
    // A folder that cannot be listed leaves the list empty without a message.
    if (auto entries = platform::ListDirectory(d.imageFolder, u"*.*")) {
        for (const platform::DirEntry& e : *entries)
            if (!e.isDirectory && IsListedBackgroundImage(e.name))
                ui::SendDlgItemMessage(page, kBackgroundImageList, ui::CB_ADDSTRING, 0,
                                       reinterpret_cast<intptr_t>(e.name.c_str()));
    }
    const std::u16string_view stored = settings::Text(d.shared.BackgroundImage);
    const intptr_t n = ui::SendDlgItemMessage(page, kBackgroundImageList, ui::CB_GETCOUNT, 0, 0);
    for (intptr_t i = 0; i < n; ++i) {
        // IsListedBackgroundImage admits at most 31 units, so a listed name and its terminator fit
        // in this buffer.
        char16_t text[64] = {};
        ui::SendDlgItemMessage(page, kBackgroundImageList, ui::CB_GETLBTEXT, static_cast<uintptr_t>(i),
                               reinterpret_cast<intptr_t>(text));
        // Compared without case, as Windows file names are. When no entry matches, nothing is
        // selected here and the stored name stays in the record.
        if (platform::EqualsNoCase(text, stored)) {
            ui::SendDlgItemMessage(page, kBackgroundImageList, ui::CB_SETCURSEL, static_cast<uintptr_t>(i), 0);
            break;
        }
    }
}

// Relies on the flag left by the last ReadCount instead of reading the edit again, so every path
// that changes the edit has to end in ReadCount.
bool CheckOptions(platform::WindowHandle page, OtherSettingsSheetData& d) {
    if (!d.autoRemoveCountBad) return true;
    WarnAndFocus(page, u"数値が正しく入力されていません。 ", kAutoRemoveCountEdit);
    return false;
}

bool CheckPrograms(platform::WindowHandle page, OtherSettingsSheetData& d) {
    return Refuse(page, CheckExternalPrograms(d.shared));
}

bool CheckSelection(platform::WindowHandle page, OtherSettingsSheetData& d) {
    return Refuse(page, CheckSelectionMode(d));
}

// Programs as the entry rule and the duplicate checks see them.
struct Program {
    // Views into the settings record, not copies; a Program must not outlive the SharedSettings it
    // was made from.
    std::u16string_view id, path, param, zparam;
    int32_t idEdit, pathEdit, paramEdit, zparamEdit; // 0: no such edit
};

// Gathers the numbered fields of one program so that the rules can be written once. Programs 4 to
// 7 get an empty zparam and the edit id 0. Any number outside 1 to 6 yields program 7, so callers
// must pass 1 to 7.
Program ProgramOf(const SharedSettings& s, int n) {
    using settings::Text;
    switch (n) {
    case 1:
        return {Text(s.Id1), Text(s.ProgramPath1), Text(s.Param1), Text(s.Zparam1), kProgram1Id, kProgram1Path,
                kProgram1Param, kProgram1Zparam};
    case 2:
        return {Text(s.Id2), Text(s.ProgramPath2), Text(s.Param2), Text(s.Zparam2), kProgram2Id, kProgram2Path,
                kProgram2Param, kProgram2Zparam};
    case 3:
        return {Text(s.Id3), Text(s.ProgramPath3), Text(s.Param3), Text(s.Zparam3), kProgram3Id, kProgram3Path,
                kProgram3Param, kProgram3Zparam};
    case 4:
        return {Text(s.Id4), Text(s.ProgramPath4), Text(s.Param4), {}, kProgram4Id, kProgram4Path, kProgram4Param, 0};
    case 5:
        return {Text(s.Id5), Text(s.ProgramPath5), Text(s.Param5), {}, kProgram5Id, kProgram5Path, kProgram5Param, 0};
    case 6:
        return {Text(s.Id6), Text(s.ProgramPath6), Text(s.Param6), {}, kProgram6Id, kProgram6Path, kProgram6Param, 0};
    default:
        return {Text(s.Id7), Text(s.ProgramPath7), Text(s.Param7), {}, kProgram7Id, kProgram7Path, kProgram7Param, 0};
    }
}

// A program is either named or wholly empty: an identifier needs a path, and without an identifier
// no other text may remain. The first broken rule is returned with the edit to correct; nullopt
// means accepted. An empty identifier with a filled path is refused at the path edit, before the
// parameters are looked at.
std::optional<PageRefusal> EntryRule(const Program& p) {
    if (!p.id.empty()) {
        if (p.path.empty()) return PageRefusal{u"プログラムパスは必須です", p.pathEdit};
        return std::nullopt;
    }
    if (!p.path.empty()) return PageRefusal{u"識別子が未指定の場合、プログラムパスは指定できません", p.pathEdit};
    if (!p.param.empty()) return PageRefusal{u"識別子が未指定の場合、パラメータは指定できません", p.paramEdit};
    // The edit id 0 marks a program without this edit, for which there would be no control to give
    // the focus to.
    if (p.zparamEdit && !p.zparam.empty())
        return PageRefusal{u"識別子が未指定の場合、追加パラメータは指定できません", p.zparamEdit};
    return std::nullopt;
}

// Identifier pairs compared in order (exactly, both not empty), with the control that gets the focus;
// focus 0 means the identifier edit of the second program.
struct Pair {
    int a, b;
    int32_t focus;
};

// The first matching pair ends the search, so the order of the pairs decides which clash is
// reported. Empty identifiers never clash. If programs 1 and 2 are both named "A", the pair {1, 2,
// 0} has no focus of its own and the identifier edit of program 2 is used; "A" and "a" count as
// different.
std::optional<PageRefusal> Duplicates(const SharedSettings& s, std::span<const Pair> pairs) {
    for (const Pair& p : pairs) {
        const Program a = ProgramOf(s, p.a), b = ProgramOf(s, p.b);
        if (!a.id.empty() && !b.id.empty() && a.id == b.id)
            return PageRefusal{u"識別子が重複しています", p.focus ? p.focus : b.idEdit};
    }
    return std::nullopt;
}

// Has to come before the controls are filled: filling them causes notifications, and those find
// the record only through the pointer kept here. The pointer handed back may be null.
intptr_t PageStart(platform::WindowHandle page, intptr_t lParam, OtherSettingsSheetData*& d) {
    d = KeepOtherSettings(page, lParam);
    return 1;
}

} // namespace

// Null until WM_INITDIALOG has stored the pointer. A dialog gets some messages earlier than that,
// which is why the page procedures return 0 when there is no record.
OtherSettingsSheetData* OtherSettingsOf(platform::WindowHandle page) {
    return reinterpret_cast<OtherSettingsSheetData*>(ui::GetWindowLongPtr(page, ui::GWLP_USERDATA));
}

// For a property sheet page the lParam of WM_INITDIALOG is its page structure, whose own lParam
// carries the record's address. The page keeps only this address and does not own the record.
OtherSettingsSheetData* KeepOtherSettings(platform::WindowHandle page, intptr_t lParam) {
    const auto* p = reinterpret_cast<const ui::PropSheetPage*>(lParam);
    ui::SetWindowLongPtr(page, ui::GWLP_USERDATA, p ? p->lParam : 0);
    return OtherSettingsOf(page);
}

// The focus is set after the message box has closed, because the box holds it while open.
// Selecting the whole text lets the user type straight over the rejected value.
void WarnAndFocus(platform::WindowHandle page, std::u16string_view text, int32_t focus) {
    platform::MessageBox(page, std::u16string(text), u"RektaViewer", platform::kMbOk | platform::kMbIconWarning);
    const platform::WindowHandle control = ui::GetDlgItem(page, focus);
    ui::SetFocus(control);
    ui::SendMessage(control, ui::EM_SETSEL, 0, -1);
}

bool IsListedBackgroundImage(std::u16string_view name) {
    // Longer names are left out, which also keeps list entries within the fixed buffers that read
    // them back from the combo.
    if (name.size() >= 32) return false;
    for (std::u16string_view ending : {u"PNG", u"GIF", u"BMP", u"JPG", u"JPEG"})
        if (platform::EndsWithNoCase(name, ending)) return true;
    return false;
}

// Applies the entry rule to the programs edited on this page only; programs 4 and 5 are left to
// CheckSelectionMode. Their identifiers still take part in the duplicate search, because the
// record holds them whether or not their page has been opened.
std::optional<PageRefusal> CheckExternalPrograms(const SharedSettings& s) {
    for (int n : {1, 2, 3, 6, 7})
        if (auto r = EntryRule(ProgramOf(s, n))) return r;
    // The focus must name a control on the external programs page. Hence a clash of programs 4 and
    // 2 points at program 2, even though program 4 comes first in the pair.
    static constexpr Pair kPairs[] = {
        {1, 2, 0}, {1, 3, 0}, {2, 3, 0},
        {4, 1, kProgram1Id}, {4, 2, kProgram2Id}, {4, 3, kProgram3Id},
        {5, 1, kProgram1Id}, {5, 2, kProgram2Id}, {5, 3, kProgram3Id},
        {6, 1, kProgram6Id}, {6, 2, kProgram6Id}, {6, 3, kProgram6Id}, {6, 4, kProgram6Id}, {6, 5, kProgram6Id},
        {7, 1, kProgram7Id}, {7, 2, kProgram7Id}, {7, 3, kProgram7Id}, {7, 4, kProgram7Id}, {7, 5, kProgram7Id},
        {7, 6, kProgram7Id},
    };
    return Duplicates(s, kPairs);
}

// The counterpart of CheckExternalPrograms for programs 4 and 5, with every focus on this page.
// Clashes among programs 1, 2, 3, 6 and 7 are not looked for here, since this page could not
// correct them.
std::optional<PageRefusal> CheckSelectionMode(const OtherSettingsSheetData& d) {
    for (int n : {4, 5})
        if (auto r = EntryRule(ProgramOf(d.shared, n))) return r;
    static constexpr Pair kPairs[] = {
        {4, 1, kProgram4Id}, {4, 2, kProgram4Id}, {4, 3, kProgram4Id}, {4, 6, kProgram4Id}, {4, 7, kProgram4Id},
        {5, 1, kProgram5Id}, {5, 2, kProgram5Id}, {5, 3, kProgram5Id}, {5, 6, kProgram5Id}, {5, 7, kProgram5Id},
        {4, 5, kProgram4Id},
    };
    if (auto r = Duplicates(d.shared, kPairs)) return r;
    // Tested before the range, because the stored number means nothing when the text could not be
    // read.
    if (d.maxExtractBad) return PageRefusal{u"数値が正しく入力されていません。 ", kMaxExtractEdit};
    if (d.shared.MaxExtract < kMaxExtractLow || d.shared.MaxExtract > kMaxExtractHigh)
        return PageRefusal{u"1から4096の範囲で入力して下さい。", kMaxExtractEdit};
    return std::nullopt;
}

intptr_t OtherOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    OtherSettingsSheetData* d = nullptr;
    if (msg == ui::WM_INITDIALOG) {
        PageStart(page, lParam, d);
        // The parent of a page is the sheet window itself, so the sheet and not this page is
        // registered as the current dialog.
        settings::SetCurrentDialogWindow(ui::GetParent(page));
        if (!d) return 1;
        SetBoxes(page, d->shared, kOptionBoxes);
        ui::EnableWindow(ui::GetDlgItem(page, kBackgroundImageList), d->shared.EnableBackground != 0);
        EnableGroup(page, kAutoRemoveGroup, d->shared.AutoRemoveF != 0);
        FillBackgroundList(page, *d);
        // The edit's change notification leads to ReadCount, so the flag already matches the
        // stored count when the page appears.
        ui::SetDlgItemText(page, kAutoRemoveCountEdit, settings::FormatIniInt(d->shared.AutoRemoveCount));
        return 1;
    }
    d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND) {
        // Only the control id is examined, not the notification code; each branch therefore stores
        // the control's present state, which may happen more than once for one user action.
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == kBackgroundImageList) {
            const intptr_t at = ui::SendDlgItemMessage(page, id, ui::CB_GETCURSEL, 0, 0);
            // A negative index means that nothing is selected; the stored image name is then kept.
            if (at >= 0) {
                char16_t text[64] = {};
                ui::SendDlgItemMessage(page, id, ui::CB_GETLBTEXT, static_cast<uintptr_t>(at),
                                       reinterpret_cast<intptr_t>(text));
                settings::SetText(d->shared.BackgroundImage, text);
            }
            return 1;
        }
        if (id == kAutoRemoveCountEdit) {
            ReadCount(page, *d);
            return 1;
        }
        if (!StoreBox(page, d->shared, kOptionBoxes, id)) return 0;
        // The enabled states are taken from the record, so they must follow StoreBox, which has
        // just put the box's new state there.
        if (id == kEnableBackgroundCheck)
            ui::EnableWindow(ui::GetDlgItem(page, kBackgroundImageList), d->shared.EnableBackground != 0);
        if (id == kAutoRemoveCheck) {
            EnableGroup(page, kAutoRemoveGroup, d->shared.AutoRemoveF != 0);
            ReadCount(page, *d);
        }
        return 1;
    }
    if (msg == ui::WM_NOTIFY) {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (h && h->code == ui::UDN_DELTAPOS && h->idFrom == static_cast<uintptr_t>(kAutoRemoveCountSpin)) {
            int32_t v = 0;
            // Text that is not a number is left as it is; the spin control has no value to step
            // from.
            if (ReadIntField(ui::GetDlgItemText(page, kAutoRemoveCountEdit), kCountUnits, v)) {
                const bool up = reinterpret_cast<const ui::NmUpDown*>(lParam)->delta < 0;
                v = static_cast<int32_t>(StepScaledValue(v, 1, kCountStep, up, true));
                // The edit reports the change, which stores the count and clears the flag.
                ui::SetDlgItemText(page, kAutoRemoveCountEdit, settings::FormatIniInt(v));
            }
            // A nonzero answer to UDN_DELTAPOS stops the spin control from moving its own
            // position. The edit alone holds the value, so the control never reaches an end of its
            // range.
            return PageAnswer(page, 1);
        }
        return AnswerNotify(page, lParam, CheckOptions);
    }
    return 0;
}

// Stores texts as they are typed without judging them. The rules span several edits, so they can
// be applied only when the page is left or OK is pressed.
intptr_t ExternalProgramsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam) {
    OtherSettingsSheetData* d = nullptr;
    if (msg == ui::WM_INITDIALOG) {
        PageStart(page, lParam, d);
        if (d) WriteEdits(page, d->shared, kProgramEdits);
        return 1;
    }
    d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND)
        return StoreEdit(page, d->shared, kProgramEdits, static_cast<int32_t>(ui::LoWord(wParam))) ? 1 : 0;
    if (msg == ui::WM_NOTIFY) return AnswerNotify(page, lParam, CheckPrograms);
    return 0;
}

intptr_t SelectionModePageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    OtherSettingsSheetData* d = nullptr;
    if (msg == ui::WM_INITDIALOG) {
        PageStart(page, lParam, d);
        if (!d) return 1;
        FillIndexList(page, kCopyInSelectModeList, kCopyModes, d->shared.CopyinSelectmode);
        SetBoxes(page, d->shared, kSelectionBoxes);
        // Checks the radio whose position equals the stored action; a value outside 0 to 2 leaves
        // all three unchecked.
        for (int i = 0; i < 3; ++i)
            SetCheckState(page, kLeftMouseUpRadios[i], d->shared.LeftMouseupAction == i);
        WriteEdits(page, d->shared, kSelectionEdits);
        ui::SetDlgItemText(page, kMaxExtractEdit, settings::FormatIniInt(d->shared.MaxExtract));
        return 1;
    }
    d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND) {
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == kCopyInSelectModeList) {
            const int i = SelectedIndex(page, id);
            // With no selection the index is negative and the earlier mode stays.
            if (i >= 0) d->shared.CopyinSelectmode = static_cast<int16_t>(i);
            return 1;
        }
        for (int i = 0; i < 3; ++i)
            if (id == kLeftMouseUpRadios[i]) {
                // Only a checked radio writes its position; a notification from an unchecked one
                // must not replace the choice made with another.
                if (CheckState(page, id)) d->shared.LeftMouseupAction = static_cast<int16_t>(i);
                return 1;
            }
        if (id == kMaxExtractEdit) {
            ReadMaxExtract(page, *d);
            return 1;
        }
        // The remaining ids are looked up in the box table and then in the edit table. An id in
        // neither gives 0, the answer for a message not handled.
        return StoreBox(page, d->shared, kSelectionBoxes, id) || StoreEdit(page, d->shared, kSelectionEdits, id)
                   ? 1
                   : 0;
    }
    if (msg == ui::WM_NOTIFY) {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (h && h->code == ui::UDN_DELTAPOS && h->idFrom == static_cast<uintptr_t>(kMaxExtractSpin)) {
            int32_t v = 0;
            if (ReadIntField(ui::GetDlgItemText(page, kMaxExtractEdit), kMaxExtractUnits, v)) {
                const bool up = reinterpret_cast<const ui::NmUpDown*>(lParam)->delta < 0;
                // Steps by one and stops at the bounds: 4096 stays 4096 going up and 1 stays 1
                // going down.
                v = up ? std::min<int32_t>(v + 1, kMaxExtractHigh) : std::max<int32_t>(v - 1, kMaxExtractLow);
                // The edit's change notification runs ReadMaxExtract, which stores the new number
                // and clears the flag; nothing is written to the record here.
                ui::SetDlgItemText(page, kMaxExtractEdit, settings::FormatIniInt(v));
            }
            return PageAnswer(page, 1);
        }
        return AnswerNotify(page, lParam, CheckSelection);
    }
    return 0;
}

// Two independent boxes cannot form an invalid state, so the page passes no check and never
// refuses to be left.
intptr_t FindOptionsPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    OtherSettingsSheetData* d = nullptr;
    if (msg == ui::WM_INITDIALOG) {
        PageStart(page, lParam, d);
        if (d) SetBoxes(page, d->shared, kFindBoxes);
        return 1;
    }
    d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND)
        return StoreBox(page, d->shared, kFindBoxes, static_cast<int32_t>(ui::LoWord(wParam))) ? 1 : 0;
    if (msg == ui::WM_NOTIFY) return AnswerNotify(page, lParam, nullptr);
    return 0;
}

// Enumeration over all character sets reports a face once for each set it supports, so a face is
// added only if the combo lacks it. Names starting with "$" or "@" are skipped; "@" marks the
// vertical variant of a face. The result is 1 on every path, because 0 would end the enumeration.
int FontEnumAddFaceOnce(const gfx::EnumLogFontExW* font, const gfx::TextMetricW*, uint32_t, intptr_t lParam) {
    const auto* d = reinterpret_cast<const OtherSettingsSheetData*>(lParam);
    if (!font || !d) return 1;
    const std::u16string face(platform::FixedView(font->elfLogFont.lfFaceName));
    if (face.empty() || face[0] == u'$' || face[0] == u'@') return 1;
    if (ui::SendMessage(d->colorFontCombo, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                        reinterpret_cast<intptr_t>(face.c_str())) == ui::CB_ERR)
        ui::SendMessage(d->colorFontCombo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(face.c_str()));
    return 1;
}

// Only keyFaceCombo is searched for duplicates, and a face new to it is added to every combo. The
// combos must therefore start with the same contents, or the others would get repeated or missing
// faces.
int FontEnumAddFaceToCombos(const gfx::EnumLogFontExW* font, const gfx::TextMetricW*, uint32_t,
                            intptr_t lParam) {
    const auto* d = reinterpret_cast<const OtherSettingsSheetData*>(lParam);
    if (!font || !d) return 1;
    const std::u16string face(platform::FixedView(font->elfLogFont.lfFaceName));
    if (face.empty() || face[0] == u'$' || face[0] == u'@') return 1;
    if (ui::SendMessage(d->keyFaceCombo, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                        reinterpret_cast<intptr_t>(face.c_str())) != ui::CB_ERR)
        return 1;
    ui::SendMessage(d->keyFaceCombo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(face.c_str()));
    for (platform::WindowHandle combo : d->fallbackFaceCombos)
        ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(face.c_str()));
    return 1;
}

// Runs the enumeration with the record as the callback's value. The callback is called before this
// function returns, so the combo handles it uses must already be in the record.
void EnumerateOwnerFonts(OtherSettingsSheetData& d, platform::WindowHandle page, gfx::FontEnumProc proc) {
    const platform::WindowHandle from = d.ownerWindow ? d.ownerWindow : page;
    gfx::HDC dc = ui::GetDC(from);
    platform::LogFontW filter{};
    // DEFAULT_CHARSET together with the empty face name asks for every face in every character
    // set. The zero left by the initialisation would mean ANSI_CHARSET and narrow the list.
    filter.lfCharSet = gfx::DEFAULT_CHARSET;
    gfx::EnumFontFamiliesExW(dc, &filter, proc, reinterpret_cast<intptr_t>(&d));
    // A device context must be released with the window it was obtained from, hence the one
    // variable for both calls.
    if (dc) ui::ReleaseDC(from, dc);
}

intptr_t ColorFontPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    OtherSettingsSheetData* d = nullptr;
    if (msg == ui::WM_INITDIALOG) {
        PageStart(page, lParam, d);
        if (!d) return 1;
        // Must precede the enumeration, whose callback adds the faces to this handle.
        d->colorFontCombo = ui::GetDlgItem(page, kColorFontList);
        EnumerateOwnerFonts(*d, page, FontEnumAddFaceOnce);
        d->colorFontIndex = 0;
        const intptr_t n = ui::SendMessage(d->colorFontCombo, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            // A LOGFONTW face name has at most 31 units and a terminator, so each entry fits.
            char16_t text[64] = {};
            ui::SendMessage(d->colorFontCombo, ui::CB_GETLBTEXT, static_cast<uintptr_t>(i),
                            reinterpret_cast<intptr_t>(text));
            if (std::u16string_view(text) == settings::Text(d->emojiFont)) d->colorFontIndex = static_cast<int32_t>(i);
        }
        ui::SendMessage(d->colorFontCombo, ui::CB_SETCURSEL, static_cast<uintptr_t>(d->colorFontIndex), 0);
        return 1;
    }
    d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND && ui::LoWord(wParam) == kColorFontList) {
        const int i = SelectedIndex(page, kColorFontList);
        // The remembered index filters out the combo's notifications that bring no new selection,
        // such as opening the list.
        if (i >= 0 && i != d->colorFontIndex) {
            char16_t text[64] = {};
            ui::SendDlgItemMessage(page, kColorFontList, ui::CB_GETLBTEXT, static_cast<uintptr_t>(i),
                                   reinterpret_cast<intptr_t>(text));
            settings::SetText(d->emojiFont, text);
            d->colorFontIndex = i;
        }
        return 1;
    }
    if (msg == ui::WM_NOTIFY) return AnswerNotify(page, lParam, nullptr);
    return 0;
}

// Classifies the difference between two settings records: 2 when a find option differs, 1 when
// only other fields do, 0 when none does. A change of both kinds gives 2, so 2 does not mean that
// the programs and options are unchanged.
int OtherSettingsResult(const SharedSettings& a, const SharedSettings& b) {
    using S = SharedSettings;
    // Expands to one FieldDiffers call per member pointer, joined by "or" and stopping at the
    // first difference; this lets fields of different types share one list.
    auto differ = [&](auto... fields) { return (FieldDiffers(a.*fields, b.*fields) || ...); };
    if (differ(&S::FindOptionGaiji, &S::FindOptionAccent)) return 2;
    const bool programs =
        differ(&S::Id1, &S::ProgramPath1, &S::Param1, &S::Zparam1, &S::Id2, &S::ProgramPath2, &S::Param2,
               &S::Zparam2, &S::Id3, &S::ProgramPath3, &S::Param3, &S::Zparam3, &S::Id4, &S::ProgramPath4,
               &S::Param4, &S::Id5, &S::ProgramPath5, &S::Param5, &S::Id6, &S::ProgramPath6, &S::Param6, &S::Id7,
               &S::ProgramPath7, &S::Param7);
    const bool options =
        differ(&S::StartupFile, &S::Vendalore, &S::SingleWindow, &S::EnableBackground, &S::BackgroundImage,
               &S::CopyinSelectmode, &S::LeftMouseupClipboardCopy, &S::LeftMouseupAction, &S::MaxExtract,
               &S::LinkProgram, &S::MouseButtonFunction, &S::NextPrevFunction, &S::AutoRemoveF,
               &S::AutoRemoveCount, &S::AutoRemoveFavoriteF, &S::HideMouseCursor, &S::ActivateWindow);
    return programs || options ? 1 : 0;
}

int ShowOtherSettingsSheet(settings::AppSettings& app, platform::WindowHandle owner, uint8_t& fallbackChanged) {
    OtherSettingsSheetData d;
    // The pages work on this copy, so leaving the sheet without OK keeps the application's shared
    // settings as they were.
    d.shared = app.sharedSettings;
    d.imageFolder = std::u16string(settings::Text(app.imageFolder));
    d.ownerWindow = owner;
    d.fallbackDbPath = std::u16string(settings::Text(app.fontFallbackDbPath));
    std::u16string_view main = settings::Text(app.windowSettings.FaceNameMain);
    // The "@" of a vertical face is dropped, so the page gets the plain face name: "@Arial"
    // becomes "Arial".
    if (main.starts_with(u'@')) main.remove_prefix(1);
    d.mainFace = std::u16string(main);
    d.fallbackStore = static_cast<databases::FontFallbackStore*>(app.fontFallbackStore);
    settings::SetText(d.emojiFont, settings::Text(app.emojiFace));
    fallbackChanged = 0;

    const SheetPage pages[] = {{kOtherOptionsPage, OtherOptionsPageProc, u"オプション"},
                               {kExternalProgramsPage, ExternalProgramsPageProc, u"外部プログラム設定"},
                               {kSelectionModePage, SelectionModePageProc, u"選択モード設定"},
                               {kFindOptionsPage, FindOptionsPageProc, u"検索オプション"},
                               {kFontFallbackPage, FontFallbackPageProc, u"フォントフォールバック設定"},
                               {kColorFontPage, ColorFontPageProc, u"カラーフォント設定"}};
    // The pages hold the address of the local record, so the sheet has to be gone before this
    // function returns.
    const bool ok = RunSettingsSheet(reinterpret_cast<intptr_t>(&d), owner, u"その他設定", pages);
    // Read before the test for OK, so the caller also learns of fallback changes when the sheet
    // was cancelled.
    fallbackChanged = d.fallbackChanged;
    if (!ok) return 0;

    const bool emojiChanged = settings::Text(d.emojiFont) != settings::Text(app.emojiFace);
    int result = OtherSettingsResult(app.sharedSettings, d.shared);
    if (result == 0 && !emojiChanged) return 0;
    // A change of the emoji font alone counts as 1 here, so that it ends as 11 once the 10 is
    // added below.
    if (result == 0) result = 1;
    app.sharedSettings = d.shared;
    if (!platform::EnsureIniFile(settings::Text(app.iniPath))) {
        settings::ShowErrorBox(owner, u"構成ファイルが開けません", 2133, platform::GetLastError());
        return 0;
    }
    if (emojiChanged) {
        // The calls that follow receive only the application settings, so the new face has to be
        // there before them.
        settings::SetText(app.emojiFace, settings::Text(d.emojiFont));
        settings::SaveEmojiFont(app, owner);
        settings::LoadMainFontFallback(app, owner);
        settings::LoadSubFontFallback(app, owner);
        settings::LoadPoleFontFallback(app, owner);
        // The tens digit reports the emoji font and the units digit the other settings: 11 or 12
        // with a new emoji font, 1 or 2 without.
        result += 10;
    }
    settings::SaveOtherSettings(app, owner);
    return result;
}

} // namespace dialogs
