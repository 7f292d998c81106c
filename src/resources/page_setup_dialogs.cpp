/*
 * Builds the four pages of the page setup sheet as templates. Each page gets its frame from Page()
 * and then its controls, with Number() adding each numeric field as an edit and its arrows. Page
 * functions return by value and share only the style constants, and the exported function gathers
 * the pages in sheet order. The order in which controls are added matters, because it sets the tab
 * order and the extent of the radio groups.
 */
#include "resources/page_setup_dialogs.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
// Without UDS_AUTOBUDDY the arrows don't attach themselves to the edit before them; the link has
// to be made at run time, for example with UDM_SETBUDDY.
constexpr uint32_t kSpin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS;
// ES_NUMBER is not among the styles, so a decimal point can be typed, as lengths in centimetres
// need.
constexpr uint32_t kNumber = ui::WS_TABSTOP;

// WS_CHILD lets the template serve as a page inside a sheet, where the caption becomes the title
// of the tab.
ui::DialogTemplate Page(uint32_t id, std::u16string caption, int16_t cx, int16_t cy) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    t.cx = cx;
    t.cy = cy;
    t.style = ui::WS_CHILD | ui::WS_CAPTION;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    return t;
}

// An edit with its up-down at its right.
void Number(std::vector<ui::ControlTemplate>& c, int32_t edit, int32_t spin, int16_t x, int16_t y,
            int16_t cx) {
    c.push_back(ui::EditBox(edit, x, y, cx, 12, kNumber));
    // Starts where the edit ends: the width field at x 172 with 56 units puts its arrows at 228,
    // and they end at 238. Callers must leave these 10 extra units free.
    c.push_back(ui::Control(spin, ui::kUpDownClass, u"", static_cast<int16_t>(x + cx), y, 10, 12, kSpin));
}

ui::DialogTemplate PageSetup() {
    ui::DialogTemplate t = Page(kPageSetupPage, u"ページ設定", 262, 236);
    auto& c = t.controls;
    // This assignment replaces the whole list, so it has to come before the additions below. The
    // eight paper buttons form one radio group, opened by WS_GROUP on kPaperA3 and ended by the
    // WS_GROUP on kPortrait, which opens the two-button orientation group. A radio button inserted
    // between them joins the group before it.
    c = {ui::Label(-1, u"ページ単位(&U):", 7, 9, 56, 8),
         ui::ComboBox(kUnitList, 64, 7, 68, 60, kList),
         ui::Label(-1, u"文字方向(&W):", 138, 9, 50, 8),
         ui::ComboBox(kDirectionList, 190, 7, 62, 60, kList),
         ui::GroupBox(-1, u"用紙", 7, 24, 122, 86),
         ui::RadioButton(kPaperA3, u"A3 (&3)", 14, 36, 48, 10, ui::WS_GROUP | ui::WS_TABSTOP),
         ui::RadioButton(kPaperB4, u"B4 (&E)", 14, 50, 48, 10),
         ui::RadioButton(kPaperA4, u"A4 (&4)", 14, 64, 48, 10),
         ui::RadioButton(kPaperB5, u"B5 (&F)", 14, 78, 48, 10),
         ui::RadioButton(kPaperA5, u"A5 (&5)", 14, 92, 48, 10),
         ui::RadioButton(kSpreadPaperButton, u"見開き(&J)", 66, 36, 58, 10),
         ui::RadioButton(kScreenPaperButton, u"画面サイズ(&K)", 66, 50, 58, 10),
         ui::RadioButton(kCustomPaperButton, u"任意サイズ(&L)", 66, 64, 58, 10),
         ui::GroupBox(-1, u"ページ方向", 136, 24, 118, 30),
         ui::RadioButton(kPortrait, u"縦(&1)", 144, 37, 48, 10, ui::WS_GROUP | ui::WS_TABSTOP),
         ui::RadioButton(kLandscape, u"横(&2)", 196, 37, 48, 10),
         ui::Label(-1, u"幅(&W):", 138, 66, 30, 8),
         ui::Label(-1, u"高さ(&H):", 138, 84, 30, 8)};
    Number(c, kWidthEdit, kWidthSpin, 172, 64, 56);
    Number(c, kHeightEdit, kHeightSpin, 172, 82, 56);
    c.push_back(ui::GroupBox(-1, u"ページ余白", 7, 114, 247, 46));
    c.push_back(ui::Label(-1, u"上(&T)", 14, 128, 20, 8));
    // The four margins are added as top, left, right, bottom, and Tab visits them in that order.
    Number(c, kTopEdit, kTopSpin, 34, 126, 40);
    c.push_back(ui::Label(-1, u"左(&L)", 92, 128, 20, 8));
    Number(c, kLeftEdit, kLeftSpin, 112, 126, 40);
    c.push_back(ui::Label(-1, u"右(&R)", 170, 128, 20, 8));
    Number(c, kRightEdit, kRightSpin, 190, 126, 40);
    c.push_back(ui::Label(-1, u"下(&B)", 14, 144, 20, 8));
    Number(c, kBottomEdit, kBottomSpin, 34, 142, 40);
    c.push_back(ui::CheckBox(kMarginSwapCheck, u"偶数ページ余白交換(&S)", 92, 143, 140, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"段組指定(&D):", 7, 168, 52, 8));
    c.push_back(ui::ComboBox(kPatternList, 60, 166, 150, 100, kList));
    c.push_back(ui::Label(-1, u"列余白(&X):", 7, 186, 52, 8));
    Number(c, kIntervalXEdit, kIntervalXSpin, 60, 184, 40);
    c.push_back(ui::Label(-1, u"行余白(&Y):", 124, 186, 44, 8));
    Number(c, kIntervalYEdit, kIntervalYSpin, 170, 184, 40);
    c.push_back(ui::CheckBox(kPageNumberCheck, u"ページ番号表示(&N)", 7, 203, 90, 10, ui::WS_TABSTOP));
    c.push_back(ui::CheckBox(kTotalPageCheck, u"総ページ数表示(&P)", 104, 203, 90, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"表示位置(&G):", 7, 220, 52, 8));
    c.push_back(ui::ComboBox(kPageNumberPositionList, 60, 218, 150, 100, kList));
    return t;
}

ui::DialogTemplate PageNumberAdjust() {
    ui::DialogTemplate t = Page(kPageNumberAdjustPage, u"ページ番号位置調整", 262, 236);
    auto& c = t.controls;
    c.push_back(ui::Label(-1, u"表示位置調整左右(&H):", 7, 14, 84, 8));
    Number(c, kAdjustXEdit, kAdjustXSpin, 92, 12, 50);
    c.push_back(ui::Label(-1, u"センチメートル", 158, 14, 60, 8));
    c.push_back(ui::Label(-1, u"表示位置調整上下(&V):", 7, 34, 84, 8));
    Number(c, kAdjustYEdit, kAdjustYSpin, 92, 32, 50);
    c.push_back(ui::Label(-1, u"センチメートル", 158, 34, 60, 8));
    return t;
}

ui::DialogTemplate PrintSettings() {
    ui::DialogTemplate t = Page(kPrintSettingsPage, u"印刷設定", 262, 236);
    // Both settings are drop-down lists, so the page needs no check of typed text.
    t.controls = {ui::Label(-1, u"印刷モード(&M):", 7, 14, 90, 8),
                  ui::ComboBox(kPrintModeList, 100, 12, 150, 80, kList),
                  ui::Label(-1, u"１冊あたりのページ数(&P):", 7, 34, 90, 8),
                  ui::ComboBox(kBookletSizeList, 100, 32, 60, 150, kList)};
    return t;
}

ui::DialogTemplate CharsAndLines() {
    ui::DialogTemplate t = Page(kCharsAndLinesPage, u"桁数・行数指定", 262, 236);
    auto& c = t.controls;
    c.push_back(
        ui::CheckBox(kAutoAdjustCheck, u"桁数・行数により自動調整(&A)", 7, 12, 160, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"桁数(&C):", 14, 32, 36, 8));
    // Each label is added just before its field, so its mnemonic leads to that field's edit.
    Number(c, kDigitsEdit, kDigitsSpin, 52, 30, 40);
    c.push_back(ui::Label(-1, u"行数(&L):", 14, 52, 36, 8));
    Number(c, kLinesEdit, kLinesSpin, 52, 50, 40);
    return t;
}

} // namespace

// Pages come in the order 1051, 1082, 1083, 1085, and each call builds new templates. A caller
// that goes by index relies on this order.
std::vector<ui::DialogTemplate> PageSetupDialogTemplates() {
    return {PageSetup(), PageNumberAdjust(), PrintSettings(), CharsAndLines()};
}

} // namespace resources
