/*
 * Lays out the two group dialogs, with the ids passed in so that several tool windows can share
 * one layout. Both start from the common frame, which has no controls yet, and then add their own;
 * the list helper supplies the edit dialog's list view. Nothing is kept between calls.
 */
#include "resources/group_dialogs.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate ToolDialogFrame(uint32_t id, const char16_t* caption, int16_t cx, int16_t cy,
                                   uint32_t frame) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | frame | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    return t;
}

ui::ControlTemplate ReportListControl(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                      uint32_t extra) {
    // LVS_SHOWSELALWAYS keeps the selected row visible when the focus moves to a button; `extra`
    // is added to the usual styles and can't remove any.
    return ui::Control(id, ui::kListViewClass, u"", x, y, cx, cy,
                       ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP | extra);
}

ui::DialogTemplate GroupEditTemplate(uint32_t id, int32_t nameEdit, int32_t registerButton, int32_t list,
                                     int32_t deleteButton) {
    // Id 2 is IDCANCEL, which Escape and the close box also send.
    ui::DialogTemplate t = ToolDialogFrame(id, u"グループ編集", 223, 198, ui::DS_MODALFRAME);
    t.controls = {
        ui::Label(-1, u"グループ名(&G):", 11, 14, 54, 8),
        ui::EditBox(nameEdit, 67, 12, 95, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::PushButton(registerButton, u"登録(&R)", 166, 11, 50, 14, ui::WS_TABSTOP),
        ui::Label(-1, u"グループ一覧", 11, 32, 60, 8),
        ReportListControl(list, 7, 44, 209, 126, ui::LVS_EDITLABELS),
        ui::PushButton(deleteButton, u"削除(&D)", 108, 177, 52, 14, ui::WS_TABSTOP),
        ui::DefPushButton(2, u"キャンセル", 166, 177, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

ui::DialogTemplate GroupQuestionTemplate(uint32_t id, const std::vector<std::u16string>& lines,
                                         int32_t deleteId, std::u16string deleteText, int16_t deleteWidth,
                                         int32_t moveId) {
    ui::DialogTemplate t = ToolDialogFrame(id, u"グループチェック", 309, 66, ui::DS_MODALFRAME);
    // A single line sits at y 14; with more, the first moves up to 10 and the rest follow 12
    // apart, so two lines are at 10 and 22. A third at 34 ends at 42, where the buttons begin, so
    // three is the most that fits.
    const auto top = static_cast<int16_t>(lines.size() > 1 ? 10 : 14);
    for (size_t i = 0; i < lines.size(); ++i)
        t.controls.push_back(ui::Label(-1, lines[i], 14, static_cast<int16_t>(top + 12 * i), 285, 8));
    // The right edge stays at 147, 6 units before the next button, and the width grows to the
    // left: a width of 100 gives x 47. It must stay below 147 to remain inside the dialog.
    t.controls.push_back(ui::PushButton(deleteId, std::move(deleteText),
                                        static_cast<int16_t>(147 - deleteWidth), 42, deleteWidth, 14,
                                        ui::WS_TABSTOP));
    t.controls.push_back(ui::PushButton(moveId, u"デフォルトに変更", 153, 42, 70, 14, ui::WS_TABSTOP));
    t.controls.push_back(ui::DefPushButton(2, u"キャンセル", 229, 42, 70, 14, ui::WS_TABSTOP));
    return t;
}

} // namespace resources
