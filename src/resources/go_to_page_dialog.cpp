/*
 * Builds the small dialog that asks for a page number: an edit with arrows beside it, a move
 * button and a cancel button. The move button is the default with IDOK, so Enter accepts the
 * number, while Esc sends IDCANCEL.
 */
#include "resources/go_to_page_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate GoToPageDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kGoToPageDialog;
    t.caption = u"指定ページへ移動";
    // The edit starts at x 72 and is 66 wide, so the arrows at 138 touch its right edge.
    t.cx = 166;
    t.cy = 101;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    // The procedure writes the number itself: the arrows have no numeric buddy.
    t.controls = {
        ui::Label(-1, u"ページ番号(&P):", 14, 24, 56, 10),
        ui::EditBox(kGoToPageEdit, 72, 22, 66, 14, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Control(kGoToPageSpin, ui::kUpDownClass, u"", 138, 22, 11, 14, ui::UDS_ARROWKEYS),
        ui::DefPushButton(ui::IDOK, u"移動", 24, 72, 54, 16, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 88, 72, 54, 16, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
