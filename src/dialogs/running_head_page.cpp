/*
 * Drives a running-head property page for whichever set of control ids the caller passes in.
 * Opening the page fills its controls from the settings copy in the sheet's block; after that, a
 * command from one of them writes its new state straight into that copy. Leaving the page or
 * pressing OK sends the two offsets through CheckNumberFields, which can refuse. The tables of
 * offsets, boxes and grouped controls are built from the ids on demand.
 */
#include "dialogs/running_head_page.h"

#include <vector>

#include "dialogs/font_lists.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"

namespace dialogs {
namespace ui = platform::ui;
using settings::WindowSettings;

namespace {

// Slots in the block's invalidNumber array, the last two of its eight.
constexpr int kHorizontalFlag = 6, kVerticalFlag = 7;

// The limits stand here three times and must change together: scaled for the arrows (-30000 / 1000
// = -30 cm), plain for the check, and as text in the message.
std::vector<NumberField> Offsets(const RunningHeadPage& p) {
    const char16_t* range = u"-30から30の範囲で入力して下さい。";
    return {{p.ids.xEdit, p.ids.xSpin, &WindowSettings::HashiraHoseiX, kHorizontalFlag, 1000, -30000, 30000,
             5, 3, -30, 30, range},
            {p.ids.yEdit, p.ids.ySpin, &WindowSettings::HashiraHoseiY, kVerticalFlag, 1000, -30000, 30000, 5,
             3, -30, 30, range}};
}

// The switch itself is left out: disabled along with the group, it could not be ticked again.
std::vector<int32_t> Group(const RunningHeadPage& p) {
    std::vector<int32_t> ids{p.ids.xEdit, p.ids.xSpin, p.ids.yEdit,   p.ids.ySpin,
                             p.ids.face,  p.ids.size,  p.ids.quality, p.ids.bold};
    if (p.groupBox.id) ids.push_back(p.groupBox.id);
    return ids;
}

// An entry with id 0 also has a null member pointer, so it must not reach SetCheckBoxes, which
// reads through it.
std::vector<CheckBoxField> Boxes(const RunningHeadPage& p) {
    std::vector<CheckBoxField> boxes{{p.ids.bold, &WindowSettings::FacePoleBold}};
    if (p.groupBox.id) boxes.push_back(p.groupBox);
    if (p.freeBox.id) boxes.push_back(p.freeBox);
    return boxes;
}

} // namespace

intptr_t RunningHeadPageMessage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                                const RunningHeadPage& p, bool followsAozora) {
    const std::vector<NumberField> offsets = Offsets(p);
    if (msg == ui::WM_INITDIALOG) {
        SettingsDialogBlock* b = KeepPageBlock(page, lParam);
        if (!b) return 1;
        if (b->settings.Hashira) b->settings.Hashira = 1;
        // A snapshot, because writing the edits raises commands that re-enter this procedure and
        // store into b->settings while the page is still being filled.
        const WindowSettings ws = b->settings;
        SetCheckState(page, p.ids.check, ws.Hashira);
        WriteNumberFields(page, ws, offsets);
        FillFaceList(page, p.ids.face, *b, settings::Text(ws.FaceNamePole));
        FillSizeList(page, p.ids.size, kLongFontSizes, ws.FontSizePole);
        FillIndexList(page, p.ids.quality, kFontQualities, ws.AntiAliasingPole);
        SetCheckBoxes(page, ws, Boxes(p));
        EnableGroup(page, Group(p), ws.Hashira);
        return 1;
    }
    SettingsDialogBlock* b = BlockOf(page);
    if (!b) return 0;
    WindowSettings& ws = b->settings;
    if (msg == ui::WM_COMMAND) {
        const auto id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == p.ids.check) {
            ws.Hashira = CheckState(page, id);
            EnableGroup(page, Group(p), ws.Hashira);
        } else if (id == p.ids.face) {
            StoreFieldText(ws.FaceNamePole, ui::GetDlgItemText(page, id), 31);
        } else if (id == p.ids.size) {
            ws.FontSizePole = ReadSizeText(ui::GetDlgItemText(page, id));
        } else if (id == p.ids.quality) {
            const int i = SelectedIndex(page, id);
            // With nothing selected the index is -1 and the stored quality stays.
            if (i >= 0) ws.AntiAliasingPole = static_cast<int16_t>(i);
        } else if (!StoreCheckBox(page, ws, Boxes(p), id) && !ReadNumberField(page, *b, offsets, id)) {
            return 0;
        }
        return 1;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    switch (NotifyCode(lParam)) {
    case ui::UDN_DELTAPOS: {
        const auto* n = reinterpret_cast<const ui::NmUpDown*>(lParam);
        StepNumberField(page, *b, offsets, static_cast<int32_t>(n->hdr.idFrom), n->delta < 0,
                        b->centimetreStep);
        return 1;
    }
    case ui::PSN_SETACTIVE:
        // Decided at each activation, since ws.Aozora is not set by this page. While it is off the
        // switch is disabled too, so no click can enable the group.
        if (followsAozora) {
            ui::EnableWindow(ui::GetDlgItem(page, p.ids.check), ws.Aozora);
            EnableGroup(page, Group(p), ws.Aozora && ws.Hashira);
        }
        return PageAnswer(page, 0);
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        return CheckNumberFields(page, *b, offsets);
    default:
        return 0;
    }
}

} // namespace dialogs
