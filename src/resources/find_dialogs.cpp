/*
 * Builds the text search dialog and the column search dialog as templates. The first is a fixed
 * list of controls; the second is generated in loops, because its rows repeat and code that reads
 * them finds each control by arithmetic on the row number. The ids computed here must therefore
 * agree with the row scheme described in the header. Controls are appended in tab order, row by
 * row from left to right.
 */
#include "resources/find_dialogs.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate FindDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kFindDialog;
    t.caption = u"検索";
    t.cx = 333;
    t.cy = 78;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ ゴシック";
    t.controls = {
        ui::Label(-1, u"検索文字列(&N):", 10, 11, 57, 8),
        ui::ComboBox(kFindText, 70, 9, 190, 12, ui::CBS_DROPDOWN | ui::CBS_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::CheckBox(kFindWordUnit, u"単語単位(&W)", 11, 31, 64, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFindUppercase, u"大文字と小文字を区別する(&C)", 11, 45, 123, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFindRegularExpression, u"正規表現(&E)", 11, 59, 59, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFindAutoClose, u"自動的にダイアログを閉じる(&L)", 137, 31, 131, 10, ui::WS_TABSTOP),
        ui::Label(kFindVersion, u"", 74, 60, 168, 10),
        ui::DefPushButton(kFindUp, u"上検索(&U)", 275, 10, 50, 14, ui::WS_TABSTOP),
        ui::DefPushButton(kFindDown, u"下検索(&D)", 275, 30, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 275, 49, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

// The left half holds ten pattern rows, the right half six number rows above four text rows. The
// id ranges lie one behind the other, so adding a row to one block would run into the next unless
// the first ids are moved as well.
ui::DialogTemplate ColumnSearchDialogTemplate() {
    constexpr uint32_t kEdit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_BORDER;
    constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL;
    ui::DialogTemplate t;
    t.id = kColumnSearchDialog;
    t.caption = u"カラム指定検索";
    t.cx = 538;
    t.cy = 308;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    auto& c = t.controls;
    c.push_back(ui::GroupBox(-1, u"正規表現検索", 12, 22, 253, 247));
    c.push_back(ui::Label(-1, u"桁位置", 57, 39, 30, 8));
    c.push_back(ui::Label(-1, u"検索文字列", 102, 39, 60, 8));
    for (int16_t i = 0; i < 10; ++i) {
        const int16_t y = static_cast<int16_t>(52 + 20 * i);
        // Each row takes three ids: check box, column, pattern. The last row, i = 9, starts at
        // 40144 + 27 = 40171 and ends at 40173, just before the first number id 40174; its y is 52
        // + 180 = 232.
        const int32_t id = kColumnRegexFirst + 3 * i;
        c.push_back(ui::CheckBox(id, u"", 35, y, 10, 10, ui::WS_TABSTOP));
        c.push_back(ui::EditBox(id + 1, 56, y, 30, 12, kEdit));
        c.push_back(ui::EditBox(id + 2, 99, y, 150, 12, kEdit));
    }
    // A table instead of a formula, because the last row is at 153 and not at the 152 that steps
    // of 20 would give.
    const int16_t numberY[6] = {52, 72, 92, 112, 132, 153};
    // Appends rows of five controls with consecutive ids: check box, column, length, value,
    // operator. The caller supplies y as a function of the row, so both blocks can share this
    // code. Number row 5 starts at 40174 + 25 = 40199 and ends at 40203, right before the text
    // block.
    auto fieldRows = [&](int32_t first, int rows, auto y) {
        for (int i = 0; i < rows; ++i) {
            const int32_t id = first + 5 * i;
            const int16_t at = y(i);
            c.push_back(ui::CheckBox(id, u"", 281, at, 10, 10, ui::WS_TABSTOP));
            c.push_back(ui::EditBox(id + 1, 301, at, 30, 12, kEdit));
            c.push_back(ui::EditBox(id + 2, 341, at, 30, 12, kEdit));
            c.push_back(ui::EditBox(id + 3, 381, at, 70, 12, kEdit));
            c.push_back(ui::ComboBox(id + 4, 462, at, 48, 30, kList));
        }
    };
    c.push_back(ui::GroupBox(-1, u"数値検索", 273, 24, 248, 148));
    c.push_back(ui::GroupBox(-1, u"文字列検索", 273, 176, 248, 105));
    // Both blocks have the same column headings, so only their y differs: 39 for numbers and 187
    // for texts, each above its first row.
    for (int16_t y : {int16_t{39}, int16_t{187}}) {
        c.push_back(ui::Label(-1, u"桁位置", 303, y, 28, 8));
        c.push_back(ui::Label(-1, u"レングス", 339, y, 34, 8));
        c.push_back(ui::Label(-1, u"検索値", 395, y, 30, 8));
        c.push_back(ui::Label(-1, u"条件", 475, y, 20, 8));
    }
    fieldRows(kColumnNumberFirst, 6, [&](int i) { return numberY[i]; });
    // Four rows at y 201, 221, 241 and 261. The last ends at 273, inside the group box, whose
    // lower edge is 176 + 105 = 281.
    fieldRows(kColumnTextFirst, 4, [](int i) { return static_cast<int16_t>(201 + 20 * i); });
    c.push_back(ui::Label(kColumnVersion, u"", 51, 253, 166, 9));
    c.push_back(ui::DefPushButton(1, u"OK", 411, 287, 50, 14, ui::WS_TABSTOP));
    c.push_back(ui::PushButton(2, u"キャンセル", 472, 287, 50, 14, ui::WS_TABSTOP));
    return t;
}

} // namespace resources
