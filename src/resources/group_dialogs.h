// The two group dialogs every grouped tool window has, laid out alike (dialog units of "ＭＳ Ｐゴシック"
// 10): the editing dialog "グループ編集" (a name field with "登録(&R)", the list, "削除(&D)" and the default
// "キャンセル") and the question "グループチェック" (its text, the two answers and "キャンセル").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

platform::ui::DialogTemplate GroupEditTemplate(uint32_t id, int32_t nameEdit, int32_t registerButton,
                                               int32_t list, int32_t deleteButton);
// `lines` of text above the buttons; the first answer is `deleteText`, `deleteWidth` units wide.
platform::ui::DialogTemplate GroupQuestionTemplate(uint32_t id, const std::vector<std::u16string>& lines,
                                                   int32_t deleteId, std::u16string deleteText,
                                                   int16_t deleteWidth, int32_t moveId);
// The frame of the tool windows' dialogs: caption, size, the font, centred; `frame` adds the border style.
platform::ui::DialogTemplate ToolDialogFrame(uint32_t id, const char16_t* caption, int16_t cx, int16_t cy,
                                             uint32_t frame);
// A report list view with its usual styles.
platform::ui::ControlTemplate ReportListControl(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                                uint32_t extra = 0);

} // namespace resources
