/*
 * Builds the two pages of the font settings sheet, the font itself and the DirectWrite details.
 * Each page starts from SettingsPage, sets its own size and then appends its controls in tab
 * order; the details page uses AddTrackRow for its three sliders. FontSheetTemplates returns both
 * pages together. Values, slider ranges and list contents are not set here, so the code behind the
 * pages must fill them in through the ids.
 */
#include "resources/font_sheet.h"

#include "platform/ui/controls.h"
#include "resources/scrapbook_sheet.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
constexpr uint32_t kEdit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP;
// LBS_NOTIFY makes a list box report selection changes and double clicks to its parent. Without it
// the page would not hear of a new face or size being picked.
constexpr uint32_t kBox = ui::WS_VSCROLL | ui::WS_TABSTOP | ui::LBS_NOTIFY;

ui::DialogTemplate FontPage() {
    // SettingsPage supplies the basic page; the size is then set to 320 by 230, the same as on the
    // details page.
    ui::DialogTemplate t = SettingsPage(kFontPage, u"フォント");
    t.cx = 320;
    t.cy = 230;
    auto& c = t.controls;
    c.push_back(ui::GroupBox(-1, u"文字方向", 6, 4, 120, 26));
    // WS_GROUP starts the radio group here, and the second button belongs to it because it has no
    // WS_GROUP of its own. The arrow keys then move between the two directions.
    c.push_back(ui::RadioButton(kHorizontalRadio, u"横書き", 14, 15, 50, 10, ui::WS_TABSTOP | ui::WS_GROUP));
    c.push_back(ui::RadioButton(kVerticalRadio, u"縦書き", 68, 15, 50, 10));
    c.push_back(ui::Label(-1, u"文字セット(&C):", 136, 6, 70, 8));
    c.push_back(ui::ComboBox(kCharsetList, 136, 16, 120, 120, kList));
    c.push_back(ui::Label(-1, u"フォント名(&F):", 6, 36, 120, 8));
    c.push_back(ui::EditBox(kFaceEdit, 6, 46, 150, 12, kEdit));
    // Only the face list is sorted. A list box sorts its entries as text, which would put a size
    // such as 10 before 8, so the size list keeps the order in which it is filled.
    c.push_back(ui::ListBox(kFaceList, 6, 60, 150, 84, kBox | ui::LBS_SORT));
    c.push_back(ui::Label(-1, u"サイズ(&S):", 164, 36, 50, 8));
    c.push_back(ui::EditBox(kSizeEdit, 164, 46, 40, 12, kEdit));
    c.push_back(ui::ListBox(kSizeList, 164, 60, 40, 84, kBox));
    c.push_back(ui::GroupBox(-1, u"サンプル", 212, 36, 102, 108));
    // The rich edit class is registered by its library, which has to be loaded before this page is
    // created, or Windows cannot create the control.
    c.push_back(ui::Control(kSampleEdit, ui::kRichEditClass, u"", 218, 48, 90, 90,
                            ui::ES_MULTILINE | ui::ES_READONLY));
    c.push_back(ui::CheckBox(kKerningCheck, u"カーニング実施(&K)", 6, 150, 90, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"カーニング範囲(&T):", 100, 151, 76, 8));
    c.push_back(ui::ComboBox(kKerningScopeList, 180, 149, 124, 60, kList));
    c.push_back(ui::Label(-1, u"文字間隔(&U):", 6, 168, 56, 8));
    c.push_back(ui::EditBox(kSpacingEdit, 64, 166, 36, 12, kEdit));
    // UDS_AUTOBUDDY takes the control just before the spin as its partner, so the spin has to stay
    // directly after the spacing edit. UDS_SETBUDDYINT is not set, so the spin does not write the
    // number into the edit by itself.
    c.push_back(ui::Control(kSpacingSpin, ui::kUpDownClass, u"", 100, 166, 10, 12,
                            ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS | ui::UDS_AUTOBUDDY));
    c.push_back(ui::Label(-1, u"文字品質(&Q):", 120, 168, 58, 8));
    c.push_back(ui::ComboBox(kQualityList, 180, 166, 124, 80, kList));
    c.push_back(ui::CheckBox(kBoldCheck, u"太字(&B)", 6, 186, 60, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kDirectWriteCheck, u"DirectWrite有効", 6, 202, 90, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kColorEmojiCheck, u"カラー絵文字有効", 100, 202, 90, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kLigatureCheck, u"合字有効", 194, 202, 80, 10, ui::WS_TABSTOP));
    return t;
}

// Appends one row: label, slider, edit and the text of the allowed range. y is the top of the
// slider, and the lower controls are shifted to line up with it: for y = 34 the edit is at 36 and
// both labels at 38. The range is only displayed; it puts no limit on the slider or the edit.
void AddTrackRow(ui::DialogTemplate& t, int16_t y, const char16_t* label, const char16_t* range, int32_t track,
                 int32_t edit) {
    auto& c = t.controls;
    c.push_back(ui::Label(-1, label, 8, static_cast<int16_t>(y + 4), 76, 8));
    c.push_back(ui::Control(track, ui::kTrackBarClass, u"", 86, y, 140, 16, ui::WS_TABSTOP));
    c.push_back(ui::EditBox(edit, 230, static_cast<int16_t>(y + 2), 36, 12, kEdit));
    c.push_back(ui::Label(-1, range, 270, static_cast<int16_t>(y + 4), 44, 8));
}

ui::DialogTemplate DetailPage() {
    ui::DialogTemplate t = SettingsPage(kDirectWriteDetailPage, u"DirectWrite詳細");
    t.cx = 320;
    t.cy = 230;
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"Rendering Mode(&R):", 8, 12, 76, 8));
    c.push_back(ui::ComboBox(kRenderingModeList, 86, 10, 140, 100, kList));
    // The sliders hold whole numbers, so a range with decimals such as 1.00 to 3.00 needs a scale
    // chosen by the code that reads and sets them.
    AddTrackRow(t, 34, u"ガンマ(&G):", u"1.00～3.00", kGammaTrack, kGammaEdit);
    AddTrackRow(t, 58, u"コントラスト(&C):", u"0～10", kContrastTrack, kContrastEdit);
    AddTrackRow(t, 82, u"ClearTypeレベル(&L):", u"0～1.00", kClearTypeTrack, kClearTypeEdit);
    c.push_back(ui::Label(-1, u"Pixel Geometry(&G):", 8, 110, 76, 8));
    c.push_back(ui::ComboBox(kPixelGeometryList, 86, 108, 80, 60, kList));
    c.push_back(ui::PushButton(kDirectWriteDefaults, u"デフォルト値に戻す", 86, 134, 90, 14, ui::WS_TABSTOP));
    return t;
}

} // namespace

// The order of the vector is the order of the pages: the font first, the details second.
std::vector<ui::DialogTemplate> FontSheetTemplates() {
    return {FontPage(), DetailPage()};
}

} // namespace resources
