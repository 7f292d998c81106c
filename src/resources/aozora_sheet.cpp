/*
 * Builds the four pages of the 青空文庫設定 property sheet as templates. Each builder starts from a
 * SettingsPage frame, appends controls at fixed places in dialog units and returns the template by
 * value. The ids from the header are what window code finds the controls by. The order of
 * appending matters as much as the places: it sets the tab order, sends a label's mnemonic on to
 * the control after it and pairs a spin with its edit.
 */
#include "resources/aozora_sheet.h"

#include "platform/ui/controls.h"
#include "resources/scrapbook_sheet.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
// UDS_AUTOBUDDY makes an up-down control take the control just before it as its buddy, so an edit
// must be pushed directly ahead of its spin. UDS_SETBUDDYINT is not set, so the spin does not
// write its number into the edit by itself.
constexpr uint32_t kSpin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS | ui::UDS_AUTOBUDDY;

// Adds one row of label, edit, spin and percent sign. The two labels share the id -1, so only the
// edit and the spin can be found later. With x = 20 the edit lands at 124, the spin at 164 and the
// sign at 178.
void Percent(std::vector<ui::ControlTemplate>& c, const char16_t* label, int32_t edit, int32_t spin,
             int16_t x, int16_t y) {
    c.push_back(ui::Label(-1, label, x, static_cast<int16_t>(y + 2), 100, 8));
    c.push_back(
        ui::EditBox(edit, static_cast<int16_t>(x + 104), y, 40, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    c.push_back(ui::Control(spin, ui::kUpDownClass, u"", static_cast<int16_t>(x + 144), y, 10, 12, kSpin));
    c.push_back(ui::Label(-1, u"%", static_cast<int16_t>(x + 158), static_cast<int16_t>(y + 2), 10, 8));
}

ui::DialogTemplate Options() {
    ui::DialogTemplate t = SettingsPage(kAozoraOptionsPage, u"オプション");
    // The ids are not consecutive (40142 is followed by 40308), so code that reads these boxes has
    // to name each id and cannot step through a range.
    const CheckBoxLabel boxes[] = {{kAozoraCheck, u"青空文庫表示有効(&A)"},
                                   {kTitleCheck, u"ファイル名の代わりにタイトルを表示(&T)"},
                                   {kPictureCheck, u"挿絵を表示(&P)"},
                                   {kWarichuCheck, u"割り注無効(&W)"},
                                   {kCaptionCheck, u"キャプション無効(&C)"},
                                   {kTeihonCheck, u"「底本では注記」非表示(&O)"},
                                   {kCoverCheck, u"表紙分離(&B)"},
                                   {kPictScalingCheck, u"挿絵スケーリング(&S)"},
                                   {kAozoraCommentCheck, u"区切り線内コメント表示(&K)"},
                                   {kIgnoredNoteCheck, u"解析できない注記を表示(&I)"}};
    AddCheckBoxColumn(t, boxes, 22, 8, 14, 10);
    return t;
}

ui::DialogTemplate RubyDotLine() {
    ui::DialogTemplate t = SettingsPage(kRubyDotLinePage, u"ルビ・傍点・傍線");
    auto& c = t.controls;
    c.push_back(ui::CheckBox(kRubiCheck, u"ルビ表示(&R)", 8, 6, 100, 10, ui::WS_TABSTOP));
    Percent(c, u"フォントサイズ割合(&1):", kRubySizeEdit, kRubySizeSpin, 20, 20);
    Percent(c, u"表示位置調整(&2):", kRubyOffsetEdit, kRubyOffsetSpin, 20, 36);
    c.push_back(ui::Label(-1, u"配置オプション(&C):", 20, 54, 100, 8));
    // x = 124 is where Percent puts its edits for x = 20, so the column stays straight only if
    // both change together. The height of 80 covers the dropped list, not the closed box.
    c.push_back(ui::ComboBox(kRubyPlacementList, 124, 52, 80, 80, kList));
    c.push_back(ui::CheckBox(kDotmarkCheck, u"傍点表示(&D)", 8, 72, 100, 10, ui::WS_TABSTOP));
    Percent(c, u"フォントサイズ割合(&3):", kDotSizeEdit, kDotSizeSpin, 20, 86);
    Percent(c, u"表示位置調整(&4):", kDotOffsetEdit, kDotOffsetSpin, 20, 102);
    c.push_back(ui::Label(-1, u"傍点フォント(&B):", 20, 120, 100, 8));
    // CBS_SORT makes an entry's index depend on which names are present, so a font is to be picked
    // by its text. The placement list above is unsorted and keeps the order in which it is filled.
    c.push_back(ui::ComboBox(kDotFaceList, 124, 118, 90, 120, kList | ui::CBS_SORT));
    c.push_back(ui::CheckBox(kDotBoldCheck, u"太字(&1)", 124, 136, 60, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kLinemarkCheck, u"傍線表示(&L)", 8, 152, 100, 10, ui::WS_TABSTOP));
    Percent(c, u"表示位置調整(&5):", kLineOffsetEdit, kLineOffsetSpin, 20, 166);
    return t;
}

ui::DialogTemplate OtherFonts() {
    ui::DialogTemplate t = SettingsPage(kOtherFontsPage, u"その他フォント");
    auto& c = t.controls;
    // Adds a font block of two rows, the second 16 units below the first. The bold box ends at 196
    // + 46 = 242, the same right edge as the face list at 100 + 142.
    auto face = [&](const char16_t* label, int32_t list, const char16_t* quality, int32_t qualityList,
                    const char16_t* bold, int32_t boldBox, int16_t y) {
        c.push_back(ui::Label(-1, label, 8, static_cast<int16_t>(y + 2), 90, 8));
        c.push_back(ui::ComboBox(list, 100, y, 142, 120, kList | ui::CBS_SORT));
        c.push_back(ui::Label(-1, quality, 20, static_cast<int16_t>(y + 18), 78, 8));
        c.push_back(ui::ComboBox(qualityList, 100, static_cast<int16_t>(y + 16), 90, 120, kList));
        c.push_back(ui::CheckBox(boldBox, bold, 196, static_cast<int16_t>(y + 18), 46, 10, ui::WS_TABSTOP));
    };
    face(u"ゴシック体フォント(&G):", kGothicFaceList, u"文字品質(&Q):", kGothicQualityList, u"太字(&2)",
         kGothicBoldCheck, 6);
    face(u"踊り字フォント(&O):", kOdoriziFaceList, u"文字品質(&H):", kOdoriziQualityList, u"太字(&3)",
         kOdoriziBoldCheck, 42);
    c.push_back(ui::Label(-1, u"訓点・小書き文字フォントサイズ割合(&S):", 8, 82, 150, 8));
    // Percent cannot make this row, since it fixes the label at 100 units and this one is 150
    // wide. The edit still has to come directly before the spin.
    c.push_back(ui::EditBox(kSmallSizeEdit, 160, 80, 40, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    c.push_back(ui::Control(kSmallSizeSpin, ui::kUpDownClass, u"", 200, 80, 10, 12, kSpin));
    c.push_back(ui::Label(-1, u"%", 214, 82, 10, 8));
    c.push_back(ui::CheckBox(kDashReplaceCheck, u"ダッシュ置き換え(&R)", 8, 102, 150, 10, ui::WS_TABSTOP));
    face(u"ダッシュフォント(&D):", kDashFaceList, u"文字品質(&J):", kDashQualityList, u"太字(&4)",
         kDashBoldCheck, 118);
    return t;
}

ui::DialogTemplate Hashira() {
    ui::DialogTemplate t = SettingsPage(kHashiraPage, u"柱");
    // The ids are matched by position and share one type, so two swapped ids still compile and
    // connect the wrong controls.
    AddRunningHeadControls(t,
                           {kHashiraCheck, kHashiraXEdit, kHashiraXSpin, kHashiraYEdit, kHashiraYSpin,
                            kPoleFaceList, kPoleSizeList, kPoleQualityList, kPoleBoldCheck},
                           u"柱を表示(&P)", u"柱フォント(&F):", u"サイズ(&S):", u"文字品質(&T):",
                           u"太字(&4)");
    t.controls.push_back(
        ui::CheckBox(kHeadingPriorityCheck, u"見出し優先順位変更(&M)", 20, 146, 150, 10, ui::WS_TABSTOP));
    t.controls.push_back(
        ui::CheckBox(kTitleFlagCheck, u"ページ内タイトル表示(&T)", 10, 164, 150, 10, ui::WS_TABSTOP));
    return t;
}

} // namespace

// Builds all four pages anew on each call, in the order of their ids from 1069 to 1072.
std::vector<ui::DialogTemplate> AozoraSheetTemplates() {
    return {Options(), RubyDotLine(), OtherFonts(), Hashira()};
}

} // namespace resources
