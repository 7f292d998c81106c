/*
 * Lays out one window with two report lists side by side: headings on the left, bookmarks with
 * their buttons and options on the right. The template is built anew on each call and holds no
 * list contents.
 */
#include "resources/headings_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate HeadingsDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kHeadingsDialog;
    t.caption = u"見出し＆しおり一覧";
    t.cx = 345;
    t.cy = 217;
    // WS_THICKFRAME makes the window resizable, so these positions are only the starting layout.
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    // Styles common to both lists; the bookmarks list alone adds LVS_EDITLABELS, which lets its
    // labels be edited in place.
    const uint32_t list = ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP;
    t.controls = {
        ui::Label(-1, u"見出し一覧", 7, 6, 80, 9),
        ui::Control(kHeadingsList, ui::kListViewClass, u"", 7, 17, 196, 193, list),
        ui::Label(kBookmarksLabel, u"しおり一覧", 210, 6, 80, 9),
        ui::Control(kBookmarksList, ui::kListViewClass, u"", 210, 17, 128, 110, list | ui::LVS_EDITLABELS),
        ui::DefPushButton(kHeadingsJump, u"移動(&M)", 210, 134, 62, 14, ui::WS_TABSTOP),
        ui::PushButton(kBookmarksDelete, u"削除(&D)", 276, 134, 62, 14, ui::WS_TABSTOP),
        ui::CheckBox(kHeadingsAutoClose, u"自動的にダイアログを閉じる(&L)", 210, 156, 128, 10, ui::WS_TABSTOP),
        ui::CheckBox(kHeadingsTrace, u"見出し追尾(&T)", 210, 170, 128, 10, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 276, 196, 62, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
