// The strip of the text save dialogs: the encoding list, the line-end list and the byte-order-mark box,
// the save dialog record they sit in and the count report of an export. The viewer's exports and the
// search program's export of its result list both use it.
#include "frame/export_strip.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "settings/numbers.h"
#include "text/encoding.h"

namespace frame {
namespace ui = platform::ui;
using namespace resources;

namespace {

constexpr int kEncodingCount = kExportEncodingCount;
constexpr const char16_t* kLineEndNames[4] = {u"変換なし", u"CR+LF", u"LF", u"CR"};

// The box and the stored mark change together, so an encoding without a mark can't keep one set
// earlier. Leaving such an encoding only enables the box again: going from index 4 with a mark to
// index 0 and back to 4 ends with the box enabled but unchecked.
void SetMarkBox(ui::WindowHandle dialog, ExportChoice& c) {
    const ui::WindowHandle box = ui::GetDlgItem(dialog, kExportMarkBox);
    if (ExportEncodingTakesNoMark(c.encoding)) {
        c.byteOrderMark = 0;
        ui::CheckDlgButton(dialog, kExportMarkBox, ui::BST_UNCHECKED);
        ui::EnableWindow(box, false);
    } else {
        ui::EnableWindow(box, true);
    }
}

} // namespace

bool ExportEncodingTakesNoMark(int16_t encoding) {
    return encoding == 0 || encoding == 1 || encoding == 2 || encoding == 7 || encoding == 8;
}

// Only the encoding and the mark are replaced; the line end of the previous choice carries over.
// Several codes share one list entry and differ in the mark alone: code 1 reads row 0 and gives
// index 4 with a mark, code 3 reads row 2 and gives index 4 without one.
ExportChoice ExportChoiceForEncoding(text::EncodingCode code, ExportChoice previous) {
    struct Row {
        int16_t encoding;
        uint8_t mark;
    };
    // Indexed by EncodingCode 1 to 19.
    static constexpr Row kRows[] = {{4, 1}, {5, 1},  {4, 0},  {5, 0},  {0, 0}, {3, 1}, {3, 0},
                                    {1, 0}, {2, 0},  {7, 0},  {6, 1},  {6, 0}, {8, 0}, {9, 1},
                                    {9, 0}, {10, 1}, {11, 1}, {10, 0}, {11, 0}};
    // Codes count from 1 and rows from 0; code 0 or 20 would index outside the table.
    if (code < 1 || code > 19) return previous;
    previous.encoding = kRows[code - 1].encoding;
    previous.byteOrderMark = kRows[code - 1].mark;
    return previous;
}

// Name numbers run from 1 and the stored choice from 0, so name 1 must land at position 0: both
// lists depend on the order of adding.
void InitExportEncodingControls(ui::WindowHandle dialog, ExportChoice& c) {
    for (int16_t k = 1; k <= kEncodingCount; ++k)
        ui::SendDlgItemMessage(dialog, kExportEncodingList, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(std::u16string(text::CharSelectName(k)).c_str()));
    ui::SendDlgItemMessage(dialog, kExportEncodingList, ui::CB_SETCURSEL, uintptr_t(c.encoding), 0);
    for (const char16_t* name : kLineEndNames)
        ui::SendDlgItemMessage(dialog, kExportLineEndList, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(name));
    ui::SendDlgItemMessage(dialog, kExportLineEndList, ui::CB_SETCURSEL, uintptr_t(c.lineEnd), 0);
    // The box first shows the stored mark; SetMarkBox then clears and disables it if the encoding
    // takes none.
    ui::CheckDlgButton(dialog, kExportMarkBox, c.byteOrderMark ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    SetMarkBox(dialog, c);
}

bool OnExportEncodingCommand(ui::WindowHandle dialog, int32_t id, ExportChoice& c) {
    switch (id) {
    case kExportMarkBox:
        c.byteOrderMark = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED;
        return true;
    case kExportEncodingList: {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        // Without a selection the list answers -1, and the old encoding stays. The box is updated
        // afterwards because it depends on the new encoding.
        if (sel >= 0 && sel < kEncodingCount) c.encoding = int16_t(sel);
        SetMarkBox(dialog, c);
        return true;
    }
    case kExportLineEndList: {
        const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < 4) c.lineEnd = int16_t(sel);
        return true;
    }
    default:
        return false;
    }
}

ui::OpenFileName TextSaveDialogRecord(ui::WindowHandle owner, std::u16string title, uint32_t templateId,
                                      ui::DialogProc hook, intptr_t custData) {
    ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.filters = {{u"TXTファイル(*.txt)", u"*.txt"}, {u"すべてのファイル(*.*)", u"*.*"}};
    ofn.title = std::move(title);
    ofn.defExt = u"txt";
    ofn.templateId = templateId;
    ofn.hook = hook;
    ofn.custData = custData;
    // The hook and the template are ignored unless their enable flags are set, and a hooked
    // Explorer-style dialog can be resized only with OFN_ENABLESIZING.
    ofn.flags = ui::OFN_EXPLORER | ui::OFN_ENABLESIZING | ui::OFN_ENABLEHOOK | ui::OFN_ENABLETEMPLATE |
                ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST | ui::OFN_SHOWHELP;
    return ofn;
}

std::u16string ExportCountText(int32_t count) {
    return settings::FormatIntThousands(count, 13) + u" 件出力しました。";
}

} // namespace frame
