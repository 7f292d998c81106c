/*
 * Builds the colour list dialog and the smaller dialog for editing one colour code. Both are plain
 * templates with fixed places in dialog units, returned together by value. The templates hold
 * captions and ids but no colours: list rows, code texts and swatches are left to the window code.
 */
#include "resources/color_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kDialogStyle =
    ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;

ui::DialogTemplate ColorDialog() {
    ui::DialogTemplate t;
    t.id = kColorDialog;
    t.caption = u"色設定";
    t.cx = 170;
    t.cy = 286;
    t.style = kDialogStyle;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    // With LBS_OWNERDRAWFIXED the dialog has to draw each row itself, while LBS_HASSTRINGS still
    // lets the list store the row texts. LBS_NOINTEGRALHEIGHT keeps the height as given instead of
    // cutting it to whole rows.
    t.controls = {
        ui::Label(-1, u"配色一覧", 8, 6, 100, 8),
        ui::ListBox(kColorList, 8, 16, 154, 226,
                    ui::LBS_OWNERDRAWFIXED | ui::LBS_HASSTRINGS | ui::LBS_NOTIFY | ui::LBS_NOINTEGRALHEIGHT |
                        ui::WS_BORDER | ui::WS_TABSTOP),
        ui::CheckBox(kColorPickerCheck, u"RGB(16進数)で指定する(&X)", 8, 248, 154, 10, ui::WS_TABSTOP),
        ui::PushButton(kColorRevert, u"元に戻す", 8, 266, 48, 14, ui::WS_TABSTOP),
        ui::DefPushButton(ui::IDOK, u"OK", 62, 266, 48, 14, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 114, 266, 48, 14, ui::WS_TABSTOP),
    };
    return t;
}

// The swatches are painted right of the two edits; the dialog leaves room for them.
ui::DialogTemplate ColorCodeDialog() {
    ui::DialogTemplate t;
    t.id = kColorCodeDialog;
    t.caption = u"カラーコード変更";
    t.cx = 176;
    t.cy = 84;
    // Same as kDialogStyle but without DS_CENTER, so the template does not centre this dialog.
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    // The # signs are labels outside the edits, so the edits hold the digits alone. Both edits end
    // at 48 + 56 = 104, which leaves 72 units of the width for the swatches. The top label starts
    // empty and has an id so that it can be filled.
    t.controls = {
        ui::Label(kColorCodeLabel, u"", 8, 6, 160, 8),
        ui::Label(-1, u"変更前", 8, 22, 30, 8),
        ui::Label(-1, u"#", 40, 22, 8, 8),
        ui::EditBox(kColorCodeBefore, 48, 20, 56, 12, ui::ES_READONLY | ui::ES_AUTOHSCROLL),
        ui::Label(-1, u"変更後", 8, 40, 30, 8),
        ui::Label(-1, u"#", 40, 40, 8, 8),
        ui::EditBox(kColorCodeAfter, 48, 38, 56, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::DefPushButton(ui::IDOK, u"OK", 64, 62, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 118, 62, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace

std::vector<ui::DialogTemplate> ColorDialogTemplates() {
    return {ColorDialog(), ColorCodeDialog()};
}

} // namespace resources
