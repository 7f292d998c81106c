/*
 * Builds the six pages of one settings sheet as templates. Each page function takes the common
 * frame from Page(), adds its controls and returns the result by value; the exported function at
 * the end collects them in sheet order. The external programs are split over two pages: 1 to 3, 6
 * and 7 share a row helper, while 4 and 5 stand on the selection mode page, which starts them. The
 * functions share only the style constants.
 */
#include "resources/other_settings_sheet.h"

#include <string>

#include "platform/ui/controls.h"
#include "resources/scrapbook_sheet.h"

namespace resources {
namespace ui = platform::ui;

namespace {

// Choice from the list only; pages add CBS_SORT where the entries should stand in alphabetical
// order.
constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
// UDS_AUTOBUDDY ties the arrows to the control created just before them, so each up-down must
// directly follow its edit in the list. UDS_SETBUDDYINT is not set, so the arrows don't write the
// number into the edit by themselves.
constexpr uint32_t kSpin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS | ui::UDS_AUTOBUDDY;
constexpr uint32_t kEdit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP;

// The pages of this sheet are wider than the display sheets': the program rows need four edits.
ui::DialogTemplate Page(uint32_t id, const char16_t* caption) {
    // SettingsPage supplies the shared frame; its size is then replaced, so this must come before
    // the two assignments.
    ui::DialogTemplate t = SettingsPage(id, caption);
    t.cx = 430; // room for the six tabs
    t.cy = 224;
    return t;
}

ui::DialogTemplate Options() {
    ui::DialogTemplate t = Page(kOtherOptionsPage, u"オプション");
    auto& c = t.controls;
    c.push_back(ui::CheckBox(kStartupFileCheck, u"最後に開いたファイルを起動時に開く(&S)", 10, 8, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kVendaloreCheck, u"青空ヴェンダロアを使用する(&C)", 10, 22, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kSingleWindowCheck, u"シングルウィンドウ動作(&W)", 10, 36, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kEnableBackgroundCheck, u"背景画像を表示(&B)", 10, 50, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"画像ファイル名(&F):", 22, 66, 80, 8));
    // With CBS_SORT an entry's index is its alphabetical place and not the order of adding, so
    // look entries up by text or by the index returned on adding.
    c.push_back(ui::ComboBox(kBackgroundImageList, 104, 64, 150, 120, kList | ui::CBS_SORT));
    c.push_back(ui::CheckBox(kLinkProgramCheck, u"リンクを全てRektaViewerで開く(&L)", 10, 84, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kMouseButtonFunctionCheck, u"マウスボタン割当機能変更(&M)", 10, 98, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kNextPrevFunctionCheck, u"次の（前の）話へ自動ジャンプ(&J)", 10, 112, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kAutoRemoveCheck, u"アクセス履歴自動削除(&D)", 10, 126, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"保持件数(&N)：", 22, 142, 60, 8));
    c.push_back(ui::EditBox(kAutoRemoveCountEdit, 84, 140, 50, 12, kEdit));
    // Must stay right after the edit above, which it takes as its buddy.
    c.push_back(ui::Control(kAutoRemoveCountSpin, ui::kUpDownClass, u"", 134, 140, 10, 12, kSpin));
    c.push_back(ui::CheckBox(kAutoRemoveFavoriteCheck, u"お気に入り・連番ファイルは残す(&K)", 22, 158, 280, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kHideMouseCursorCheck, u"マウスポインタ自動非表示(&X)", 10, 176, 290, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kActivateWindowCheck, u"ウィンドウアクティベート時、ページ送りしない(&A)", 10, 190, 290, 10, ui::WS_TABSTOP));
    return t;
}

// One row of a program table: the edits at the columns' places; id 0 leaves the place empty.
void AddProgramRow(ui::DialogTemplate& t, int16_t y, std::u16string number, int32_t id, int32_t path,
                   int32_t param, int32_t zparam) {
    auto& c = t.controls;
    // The label is 8 units high and the edits 12, so 2 units down centres it on the row.
    c.push_back(ui::Label(-1, std::move(number), 6, static_cast<int16_t>(y + 2), 10, 8));
    c.push_back(ui::EditBox(id, 18, y, 60, 12, kEdit));
    c.push_back(ui::EditBox(path, 80, y, 190, 12, kEdit));
    c.push_back(ui::EditBox(param, 272, y, 70, 12, kEdit));
    // Only zparam is tested for 0; the other three ids each make an edit, so they must be real
    // ids.
    if (zparam) c.push_back(ui::EditBox(zparam, 344, y, 70, 12, kEdit));
}

ui::DialogTemplate ExternalPrograms() {
    ui::DialogTemplate t = Page(kExternalProgramsPage, u"外部プログラム設定");
    // `c` refers to the same vector that AddProgramRow appends to through `t`, so direct additions
    // and whole rows form one sequence, which is also the tab order.
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"識別子", 18, 8, 60, 8));
    c.push_back(ui::Label(-1, u"プログラム指定", 80, 8, 190, 8));
    c.push_back(ui::Label(-1, u"パラメータ", 272, 8, 70, 8));
    c.push_back(ui::Label(-1, u"追加パラメータ", 344, 4, 70, 8));
    c.push_back(ui::Label(-1, u"（ZIPファイル）", 344, 13, 70, 8));
    AddProgramRow(t, 24, u"1", kProgram1Id, kProgram1Path, kProgram1Param, kProgram1Zparam);
    AddProgramRow(t, 40, u"2", kProgram2Id, kProgram2Path, kProgram2Param, kProgram2Zparam);
    AddProgramRow(t, 56, u"3", kProgram3Id, kProgram3Path, kProgram3Param, kProgram3Zparam);
    c.push_back(ui::Label(-1, u"<音声合成プログラム指定>", 18, 80, 200, 8));
    // The speech programs pass 0 for the ZIP parameter and so have three edits, not four.
    AddProgramRow(t, 92, u"6", kProgram6Id, kProgram6Path, kProgram6Param, 0);
    AddProgramRow(t, 108, u"7", kProgram7Id, kProgram7Path, kProgram7Param, 0);
    c.push_back(ui::Label(-1, u"%f, %F … ファイルパス", 18, 136, 200, 8));
    c.push_back(ui::Label(-1, u"%l, %L … 行番号", 18, 148, 200, 8));
    c.push_back(ui::Label(-1, u"%v, %V … 音声ファイルパス", 18, 160, 200, 8));
    return t;
}

ui::DialogTemplate SelectionMode() {
    ui::DialogTemplate t = Page(kSelectionModePage, u"選択モード設定");
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"選択モード時のコピー機能(&C):", 10, 10, 110, 8));
    c.push_back(ui::ComboBox(kCopyInSelectModeList, 122, 8, 170, 80, kList));
    c.push_back(ui::GroupBox(-1, u"選択モード時の左マウスボタンアップ機能定義", 6, 26, 308, 54));
    c.push_back(ui::CheckBox(kLeftMouseUpCopyCheck, u"選択文字列をクリップボードにコピーする(&S)", 14, 38, 280, 10,
                             ui::WS_TABSTOP));
    c.push_back(ui::GroupBox(-1, u"外部プログラム起動", 14, 52, 200, 24));
    // WS_GROUP on the first button opens the group that the next two belong to, so the arrow keys
    // move among the three while Tab stops there once. Keep it first.
    c.push_back(ui::RadioButton(kLeftMouseUpProgram4Radio, u"４(&X)", 22, 62, 40, 10, ui::WS_TABSTOP | ui::WS_GROUP));
    c.push_back(ui::RadioButton(kLeftMouseUpProgram5Radio, u"５(&Y)", 70, 62, 40, 10));
    c.push_back(ui::RadioButton(kLeftMouseUpNoneRadio, u"起動なし(&Z)", 118, 62, 80, 10));
    c.push_back(ui::Label(-1, u"識別子", 18, 88, 60, 8));
    c.push_back(ui::Label(-1, u"プログラム指定又はURL", 80, 88, 190, 8));
    c.push_back(ui::Label(-1, u"パラメータ", 272, 88, 70, 8));
    // Uses the column positions of AddProgramRow without the ZIP column: program 4 is at y 100 and
    // program 5 at y 116.
    for (int16_t row = 0; row < 2; ++row) {
        const int16_t y = static_cast<int16_t>(100 + 16 * row);
        c.push_back(ui::Label(-1, row == 0 ? u"4" : u"5", 6, static_cast<int16_t>(y + 2), 10, 8));
        c.push_back(ui::EditBox(row == 0 ? kProgram4Id : kProgram5Id, 18, y, 60, 12, kEdit));
        c.push_back(ui::EditBox(row == 0 ? kProgram4Path : kProgram5Path, 80, y, 190, 12, kEdit));
        c.push_back(ui::EditBox(row == 0 ? kProgram4Param : kProgram5Param, 272, y, 70, 12, kEdit));
    }
    c.push_back(ui::Label(-1, u"%s, %S … 選択文字列", 18, 136, 200, 8));
    c.push_back(ui::Label(-1, u"%c, %C … クリップボード文字列", 18, 148, 200, 8));
    c.push_back(ui::Label(-1, u"最大展開文字数(&M):", 10, 170, 80, 8));
    c.push_back(ui::EditBox(kMaxExtractEdit, 92, 168, 40, 12, kEdit));
    c.push_back(ui::Control(kMaxExtractSpin, ui::kUpDownClass, u"", 132, 168, 10, 12, kSpin));
    return t;
}

ui::DialogTemplate FindOptions() {
    ui::DialogTemplate t = Page(kFindOptionsPage, u"検索オプション");
    // Assigns the whole list instead of appending, so anything added to the controls before this
    // line would be lost.
    t.controls = {
        ui::CheckBox(kFindGaijiCheck, u"検索バッファに外字を展開する(&G)", 10, 10, 290, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFindAccentCheck, u"検索バッファにアクセント付き文字を展開する(&A)", 10, 26, 290, 10, ui::WS_TABSTOP),
    };
    return t;
}

ui::DialogTemplate FontFallback() {
    ui::DialogTemplate t = Page(kFontFallbackPage, u"フォントフォールバック設定");
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"（キーフォント）", 10, 6, 120, 8));
    c.push_back(ui::ComboBox(kKeyFaceList, 10, 16, 130, 120, kList | ui::CBS_SORT));
    c.push_back(ui::Label(-1, u"(FROM)", 150, 6, 50, 8));
    c.push_back(ui::EditBox(kKeyFromEdit, 150, 16, 50, 12, kEdit));
    c.push_back(ui::Label(-1, u"(TO)", 204, 6, 50, 8));
    c.push_back(ui::EditBox(kKeyToEdit, 204, 16, 50, 12, kEdit));
    c.push_back(ui::Label(kFallbackState, u"未設定", 262, 18, 50, 8));
    c.push_back(ui::Label(-1, u"(FROM)", 22, 36, 50, 8));
    c.push_back(ui::Label(-1, u"(TO)", 76, 36, 50, 8));
    c.push_back(ui::Label(-1, u"(フォールバックフォント)", 130, 36, 130, 8));
    // `k` counts from 0 while the rows are numbered from 1. The last row, k = 8, is at y 46 + 15 *
    // 8 = 166 and ends at 178, just above the buttons at 186.
    for (int k = 0; k < kFallbackRows; ++k) {
        const auto y = static_cast<int16_t>(46 + 15 * k);
        // Each row uses three consecutive ids, so the third row (k = 2, step 6) has its face list
        // at 40498, FROM at 40499 and TO at 40500. The ninth ends at 40518; a tenth would take
        // 40519 to 40521, the ids of the state label and the two buttons.
        const int32_t step = 3 * k;
        // Adding k to the character '1' works only for single digits, so it covers rows 1 to 9.
        c.push_back(ui::Label(-1, std::u16string(1, static_cast<char16_t>(u'1' + k)) + u".", 8,
                              static_cast<int16_t>(y + 2), 12, 8));
        c.push_back(ui::EditBox(kFallbackFromEdit1 + step, 22, y, 50, 12, kEdit));
        c.push_back(ui::EditBox(kFallbackToEdit1 + step, 76, y, 50, 12, kEdit));
        // Unlike the key font list above, this one is not sorted, so its entries stay in the order
        // in which they are added.
        c.push_back(ui::ComboBox(kFallbackFaceList1 + step, 130, y, 130, 120, kList));
    }
    c.push_back(ui::PushButton(kFallbackRegister, u"登録/変更(&R)", 160, 186, 70, 14, ui::WS_TABSTOP));
    c.push_back(ui::PushButton(kFallbackDelete, u"解除(&D)", 236, 186, 70, 14, ui::WS_TABSTOP));
    return t;
}

ui::DialogTemplate ColorFont() {
    ui::DialogTemplate t = Page(kColorFontPage, u"カラーフォント設定");
    t.controls = {
        ui::Label(-1, u"（カラー絵文字フォント）", 10, 10, 150, 8),
        ui::ComboBox(kColorFontList, 10, 22, 160, 120, kList | ui::CBS_SORT),
    };
    return t;
}

} // namespace

// The order of this list is the order of the pages, and it doesn't follow the ids: 1079 and 1078
// come first, in that order. Code that picks a page by index depends on it.
std::vector<ui::DialogTemplate> OtherSettingsSheetTemplates() {
    return {Options(), ExternalPrograms(), SelectionMode(), FindOptions(), FontFallback(), ColorFont()};
}

} // namespace resources
