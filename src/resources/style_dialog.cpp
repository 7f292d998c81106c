/*
 * Builds the style dialog's template in a single function: a name row with its register button,
 * the list of styles, and the buttons that act on the list.
 */
#include "resources/style_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate StyleDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kStyleDialog;
    t.caption = u"スタイル登録";
    t.cx = 330;
    t.cy = 196;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    // The default button carries IDCANCEL and no control has IDOK, so Enter, unless another button
    // has the focus, and Esc both arrive as IDCANCEL. The list's columns and check boxes are not
    // part of a template; a list view gets them by messages at run time.
    t.controls = {
        ui::Label(-1, u"現在の画面設定をスタイル登録します。 スタイル名を入力して下さい。", 8, 8, 314, 8),
        ui::Label(-1, u"スタイル名(&S):", 8, 24, 56, 8),
        ui::EditBox(kStyleNameEdit, 66, 22, 196, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::PushButton(kStyleRegister, u"登録(&R)", 268, 21, 54, 14, ui::WS_TABSTOP),
        ui::Control(kStyleList, ui::kListViewClass, u"", 8, 42, 314, 126,
                    ui::LVS_REPORT | ui::LVS_EDITLABELS | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER |
                        ui::WS_TABSTOP),
        ui::PushButton(kStyleUpdate, u"更新(&U)", 150, 174, 54, 14, ui::WS_TABSTOP),
        ui::PushButton(kStyleDelete, u"削除(&D)", 209, 174, 54, 14, ui::WS_TABSTOP),
        ui::DefPushButton(ui::IDCANCEL, u"キャンセル", 268, 174, 54, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
