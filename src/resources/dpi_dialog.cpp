/*
 * Builds the DPI dialog as a template, with a preset list above separate edits for the X and Y
 * directions; filling the list and keeping it in step with the edits is left to the window code.
 */
#include "resources/dpi_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate DpiDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kDpiDialog;
    t.caption = u"DPI設定";
    t.cx = 180;
    t.cy = 92;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    // Without UDS_AUTOBUDDY a spin has no buddy until the window code sets one. Until then it
    // stays at its own place, x = 136, right against the edit's end at 66 + 70.
    const uint32_t spin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS;
    t.controls = {
        ui::Label(-1, u"プリセット(&P):", 8, 10, 56, 8),
        ui::ComboBox(kDpiPresetList, 66, 8, 106, 80, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"Ｘ方向(&X):", 8, 30, 56, 8),
        ui::EditBox(kDpiXEdit, 66, 28, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Control(kDpiXSpin, ui::kUpDownClass, u"", 136, 28, 10, 12, spin),
        ui::Label(-1, u"Ｙ方向(&Y):", 8, 48, 56, 8),
        ui::EditBox(kDpiYEdit, 66, 46, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Control(kDpiYSpin, ui::kUpDownClass, u"", 136, 46, 10, 12, spin),
        ui::DefPushButton(1, u"OK", 68, 70, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 122, 70, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
