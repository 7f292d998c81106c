/*
 * Lays out the key assignment dialog in one of two forms. The common controls come first, and the
 * flag decides only whether a second row of capture buttons is appended, so the other controls
 * keep their places and ids in both forms.
 */
#include "resources/key_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate KeyBindingDialogTemplate(bool tiltButtons) {
    ui::DialogTemplate t;
    t.id = kKeyBindingDialog;
    t.caption = u"キー割り当て";
    t.cx = 340;
    t.cy = 200;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    // LBS_NOTIFY makes a list box report selection changes and double clicks to the dialog.
    const uint32_t list = ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
    t.controls = {
        ui::Label(-1, u"機能一覧", 14, 10, 60, 10),
        ui::ListBox(kKeyCommandList, 14, 22, 150, 150, list),
        ui::Label(-1, u"割り当てキー", 174, 10, 63, 10),
        ui::ListBox(kKeyAssignedList, 174, 22, 150, 66, list),
        ui::EditBox(kKeyCaptureEdit, 174, 92, 150, 14, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"マウスボタン：", 176, 114, 56, 8),
        ui::PushButton(kKeyMouseLeft, u"左", 234, 111, 18, 14),
        ui::PushButton(kKeyMouseMiddle, u"中", 256, 111, 18, 14),
        ui::PushButton(kKeyMouseRight, u"右", 278, 111, 18, 14),
        ui::PushButton(kKeyRegister, u"登録", 176, 154, 44, 14, ui::WS_TABSTOP),
        ui::PushButton(kKeyRemove, u"解除", 228, 154, 44, 14, ui::WS_TABSTOP),
        ui::DefPushButton(ui::IDOK, u"OK", 20, 180, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 79, 180, 50, 14, ui::WS_TABSTOP),
    };
    // Fills the gap between the mouse row at y 111 and the buttons at y 154; without the flag it
    // stays blank. The ids 40553 and 40554 also occur in the file search dialog, which does no
    // harm because ids need to be unique only within one dialog.
    if (tiltButtons) {
        t.controls.push_back(ui::Label(-1, u"チルトボタン：", 176, 134, 56, 8));
        t.controls.push_back(ui::PushButton(kKeyTiltLeft, u"左", 234, 131, 18, 14));
        t.controls.push_back(ui::PushButton(kKeyTiltRight, u"右", 278, 131, 18, 14));
    }
    return t;
}

} // namespace resources
