/*
 * Runs a dialog page that edits one database entry at a time: for a key face, its own code-point
 * range and kFallbackRows rows of a fallback face with a range. WM_INITDIALOG keeps the sheet's
 * data block with the page, fills the face combos through a font enumeration and shows the main
 * face's entry; another choice in the key combo loads that face's entry. Register gathers the
 * controls into a new entry and saves it, and Delete removes the entry and resets the controls.
 * Both write to the store at once and set fallbackChanged in the shared block. The combo handles
 * must be in that block before an entry is shown, since the show functions write through them.
 */
#include "dialogs/font_fallback_page.h"

#include <optional>
#include <string>

#include "databases/font_fallback_store.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/other_settings_sheet.h"
#include "dialogs/settings_dialog_block.h"
#include "dialogs/settings_pages.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/other_settings_sheet.h"
#include "settings/app_settings.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;
using settings::FontFallbackEntry;

namespace {

// Represents an empty face in the fallback combos: SelectFace shows it for an empty stored name,
// and Register leaves the slot's face unset when it is chosen.
constexpr char16_t kNoFace[] = u"指定なし";
// Units taken from a range edit; longer text is cut before it is parsed.
constexpr int kRangeUnits = 14;

// Row 0 is the key's own range. The fallback rows start at 1, and their ids advance by three per
// row, so row 2 reads from kFallbackFromEdit1 + 3.
int32_t FromEdit(int k) {
    return k == 0 ? kKeyFromEdit : kFallbackFromEdit1 + 3 * (k - 1);
}
int32_t ToEdit(int k) {
    return k == 0 ? kKeyToEdit : kFallbackToEdit1 + 3 * (k - 1);
}

// The start index -1 makes the combo search from its first entry, ignoring case. A face that the
// list lacks gives CB_ERR, and index 0 is selected instead.
void SelectFace(platform::WindowHandle combo, std::u16string_view face) {
    const std::u16string text(face.empty() ? std::u16string_view(kNoFace) : face);
    intptr_t at = ui::SendMessage(combo, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                                  reinterpret_cast<intptr_t>(text.c_str()));
    ui::SendMessage(combo, ui::CB_SETCURSEL, at == ui::CB_ERR ? 0 : static_cast<uintptr_t>(at), 0);
}

// Gives an empty string when nothing is selected, as CB_GETCURSEL then answers a negative number.
// CB_GETLBTEXT is told no buffer size, so entries must stay below 64 units; a LOGFONT face name
// has at most 31.
std::u16string SelectedText(platform::WindowHandle combo) {
    const intptr_t at = ui::SendMessage(combo, ui::CB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char16_t text[64] = {};
    ui::SendMessage(combo, ui::CB_GETLBTEXT, static_cast<uintptr_t>(at), reinterpret_cast<intptr_t>(text));
    return text;
}

// Puts the full range 0 to 10FFFF into every row, row 0 included, so that a face without an entry
// can be registered without typing a range first.
void ShowNoEntry(platform::WindowHandle page, const OtherSettingsSheetData& d) {
    ui::SetDlgItemText(page, kFallbackState, u"未設定");
    for (platform::WindowHandle combo : d.fallbackFaceCombos)
        SelectFace(combo, {});
    for (int k = 0; k <= kFallbackRows; ++k) {
        ui::SetDlgItemText(page, FromEdit(k), u"0");
        ui::SetDlgItemText(page, ToEdit(k), u"10FFFF");
    }
}

// Rows count from 1 and slots from 0, so row k shows slots[k - 1]; the key's own range goes to row
// 0.
void ShowEntry(platform::WindowHandle page, const OtherSettingsSheetData& d, const FontFallbackEntry& e) {
    ui::SetDlgItemText(page, kFallbackState, u"設定済");
    ui::SetDlgItemText(page, kKeyFromEdit, FormatHexUpper(static_cast<uint32_t>(e.validFrom00)));
    ui::SetDlgItemText(page, kKeyToEdit, FormatHexUpper(static_cast<uint32_t>(e.validTo00)));
    for (int k = 1; k <= kFallbackRows; ++k) {
        const FontFallbackEntry::Slot& s = e.slots[k - 1];
        SelectFace(d.fallbackFaceCombos[static_cast<size_t>(k - 1)], platform::FixedView(s.fallbackFont));
        ui::SetDlgItemText(page, FromEdit(k), FormatHexUpper(static_cast<uint32_t>(s.validFrom)));
        ui::SetDlgItemText(page, ToEdit(k), FormatHexUpper(static_cast<uint32_t>(s.validTo)));
    }
}

// A nonzero result of the store leaves the controls as they were. After a successful load the row
// count decides: 0 shows the defaults, more shows the entry.
void LoadAndShow(platform::WindowHandle page, OtherSettingsSheetData& d, std::u16string_view key) {
    if (!d.fallbackStore) return;
    FontFallbackEntry e;
    int rows = 0;
    if (databases::LoadFontFallbackEntry(*d.fallbackStore, page, d.fallbackDbPath, key, e, rows) != 0) return;
    if (rows > 0) ShowEntry(page, d, e);
    else ShowNoEntry(page, d);
}

// Reads the ranges from the edits in order; the first bad one is refused with its focus.
std::optional<PageRefusal> ReadRanges(platform::WindowHandle page, FontFallbackEntry& e) {
    // The bound is inclusive because row 0, the key's range, comes on top of the kFallbackRows
    // fallback rows.
    for (int k = 0; k <= kFallbackRows; ++k) {
        uint32_t range[2] = {};
        const int32_t edits[2] = {FromEdit(k), ToEdit(k)};
        for (int i = 0; i < 2; ++i) {
            const std::u16string text = ui::GetDlgItemText(page, edits[i]).substr(0, kRangeUnits);
            bool bad = false;
            range[i] = ParseHex(text, bad);
            if (text.empty() || bad) return PageRefusal{u"0から10FFFFまでの16進数で入力してください。", edits[i]};
        }
        // Equal ends are accepted: 41 to 41 passes, while 5A to 41 is refused with the focus on
        // the from edit.
        if (range[1] < range[0]) return PageRefusal{u"FROM ≦ TOで入力してください。", edits[0]};
        if (k == 0) {
            e.validFrom00 = static_cast<int32_t>(range[0]);
            e.validTo00 = static_cast<int32_t>(range[1]);
        } else {
            e.slots[k - 1].validFrom = static_cast<int32_t>(range[0]);
            e.slots[k - 1].validTo = static_cast<int32_t>(range[1]);
        }
    }
    // Reached when all rows are stored in e. After a refusal e holds just the rows before the bad
    // one, so the caller must drop it.
    return std::nullopt;
}

void Inform(platform::WindowHandle page, const char16_t* text) {
    platform::MessageBox(page, text, u"RektaViewer", platform::kMbOk | platform::kMbIconInformation);
}

// Saves the controls under the selected key face. A refused range returns before the store is
// touched; `before`, filled in by the store, then chooses between the messages for a new and a
// changed entry.
void Register(platform::WindowHandle page, OtherSettingsSheetData& d) {
    const std::u16string key = SelectedText(d.keyFaceCombo);
    FontFallbackEntry e;
    for (int k = 1; k <= kFallbackRows; ++k) {
        const std::u16string face = SelectedText(d.fallbackFaceCombos[static_cast<size_t>(k - 1)]);
        if (face != kNoFace) platform::CopyToFixed(e.slots[k - 1].fallbackFont, face);
    }
    if (auto refusal = ReadRanges(page, e)) {
        WarnAndFocus(page, refusal->message, refusal->focus);
        return;
    }
    int before = 0;
    if (!d.fallbackStore ||
        databases::SaveFontFallbackEntry(*d.fallbackStore, page, d.fallbackDbPath, key, e, before) != 0)
        return;
    // Set after the save has returned 0, so a failed save changes neither the flag nor the state
    // text.
    d.fallbackChanged = 1;
    ui::SetDlgItemText(page, kFallbackState, u"設定済");
    Inform(page, before == 0 ? u"登録しました" : u"変更しました");
}

// After a successful delete the page shows the defaults directly, without another load; the key
// face stays selected.
void Delete(platform::WindowHandle page, OtherSettingsSheetData& d) {
    if (!d.fallbackStore ||
        databases::DeleteFontFallbackEntry(*d.fallbackStore, page, d.fallbackDbPath, SelectedText(d.keyFaceCombo)) !=
            0)
        return;
    d.fallbackChanged = 1;
    ShowNoEntry(page, d);
    Inform(page, u"解除しました");
}

} // namespace

intptr_t FontFallbackPageProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        OtherSettingsSheetData* d = KeepOtherSettings(page, lParam);
        if (!d) return 1;
        d->keyFaceCombo = ui::GetDlgItem(page, kKeyFaceList);
        // The enumeration callback is handed nothing but the block, so the combo handles have to
        // be stored in it before the enumeration starts.
        for (int k = 1; k <= kFallbackRows; ++k) {
            platform::WindowHandle combo = ui::GetDlgItem(page, kFallbackFaceList1 + 3 * (k - 1));
            d->fallbackFaceCombos[static_cast<size_t>(k - 1)] = combo;
            ui::SendMessage(combo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(kNoFace));
        }
        const platform::WindowHandle from = d->ownerWindow ? d->ownerWindow : page;
        platform::gfx::HDC dc = ui::GetDC(from);
        platform::LogFontW filter{};
        // With DEFAULT_CHARSET and an empty face name the call reports a face once per character
        // set, so the same name can arrive several times.
        filter.lfCharSet = platform::gfx::DEFAULT_CHARSET;
        platform::gfx::EnumFontFamiliesExW(dc, &filter, FontEnumAddFaceToCombos, reinterpret_cast<intptr_t>(d));
        if (dc) ui::ReleaseDC(from, dc);
        d->keyFaceIndex = 0;
        const intptr_t n = ui::SendMessage(d->keyFaceCombo, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            char16_t text[64] = {};
            ui::SendMessage(d->keyFaceCombo, ui::CB_GETLBTEXT, static_cast<uintptr_t>(i),
                            reinterpret_cast<intptr_t>(text));
            // This comparison is case-sensitive, unlike the combo's own search. Index 0 stands
            // when no entry equals the main face.
            if (std::u16string_view(text) == d->mainFace) d->keyFaceIndex = static_cast<int32_t>(i);
        }
        ui::SendMessage(d->keyFaceCombo, ui::CB_SETCURSEL, static_cast<uintptr_t>(d->keyFaceIndex), 0);
        // CB_SETCURSEL sends no selection notification, so the first entry has to be loaded here.
        LoadAndShow(page, *d, d->mainFace);
        return 1;
    }
    OtherSettingsSheetData* d = OtherSettingsOf(page);
    if (!d) return 0;
    if (msg == ui::WM_COMMAND) {
        switch (ui::LoWord(wParam)) {
        case kKeyFaceList: {
            const int i = SelectedIndex(page, kKeyFaceList);
            // The notification code is not looked at, so opening or closing the list also arrives
            // here. The comparison with keyFaceIndex keeps those from reloading the entry over
            // ranges being typed.
            if (i >= 0 && i != d->keyFaceIndex) {
                d->keyFaceIndex = i;
                LoadAndShow(page, *d, SelectedText(d->keyFaceCombo));
            }
            return 1;
        }
        case kFallbackRegister:
            Register(page, *d);
            return 1;
        case kFallbackDelete:
            Delete(page, *d);
            return 1;
        default:
            return 0;
        }
    }
    if (msg == ui::WM_NOTIFY) {
        switch (NotifyCode(lParam)) {
        case ui::PSN_KILLACTIVE:
        case ui::PSN_APPLY:
        case ui::PSN_SETACTIVE:
            return PageAnswer(page, 0);
        default:
            return 0;
        }
    }
    return 0;
}

} // namespace dialogs
