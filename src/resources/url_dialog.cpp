/*
 * Builds the template of the dialog that asks for an address, with a multi-line field so that a
 * long one can wrap.
 */
#include "resources/url_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate UrlDialogTemplate() {
    constexpr uint32_t kAutoVScroll = 0x40; // ES_AUTOVSCROLL
    ui::DialogTemplate t;
    t.id = kUrlDialog;
    t.caption = u"URLから開く";
    t.cx = 310;
    t.cy = 73;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ ゴシック";
    // The field has no ES_WANTRETURN, so Enter presses the default button instead of starting a
    // new line. The button ids 1 and 2 are the standard IDOK and IDCANCEL.
    t.controls = {ui::Label(-1, u"URL(&U):", 8, 18, 31, 8),
                  ui::EditBox(kUrlEdit, 41, 15, 262, 30, ui::ES_MULTILINE | kAutoVScroll | ui::WS_TABSTOP),
                  ui::DefPushButton(1, u"開く", 199, 52, 50, 14, ui::WS_TABSTOP),
                  ui::PushButton(2, u"キャンセル", 253, 52, 50, 14, ui::WS_TABSTOP)};
    return t;
}

} // namespace resources
