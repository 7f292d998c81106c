/*
 * Builds the four property pages of the scrapbook's display settings. Each page starts from
 * SettingsPage, which fixes the size, style and font, and then receives its controls, either as a
 * literal list or through AddCheckBoxColumn and AddRunningHeadControls. Those three helpers have
 * external linkage so that other sheets can build pages with the same look.
 * ScrapbookSheetTemplates gathers the pages in the order of their ids.
 */
#include "resources/scrapbook_sheet.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
// With UDS_AUTOBUDDY a spin belongs to the control created just before it, so nothing may come
// between an edit box and its spin.
constexpr uint32_t kSpin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS | ui::UDS_AUTOBUDDY;

ui::DialogTemplate Options() {
    ui::DialogTemplate t = SettingsPage(kScrapOptionsPage, u"オプション");
    const CheckBoxLabel boxes[] = {{kScrapRulerTopCheck, u"上部ルーラ表示(&A)"},
                                   {kScrapRulerLeftCheck, u"左部ルーラ表示(&B)"},
                                   {kScrapReturnCheck, u"改行文字表示(&R)"},
                                   {kScrapTabCheck, u"TAB表示(&T)"},
                                   {kScrapPageFrameCheck, u"ページ枠表示(&P)"},
                                   {kScrapAreaSeparatorCheck, u"トンボ表示(&L)"},
                                   {kScrapMouseWheelCheck, u"マウスホイールによるページ替え(&M)"},
                                   {kScrapTPageNumberCheck, u"ページ番号タイトル表示(&D)"}};
    // Eight boxes from y = 10 in steps of 14 put the last one at 10 + 7 * 14 = 108, well inside
    // the page height of 190.
    AddCheckBoxColumn(t, boxes, 10, 10, 14);
    return t;
}

ui::DialogTemplate SourceName() {
    ui::DialogTemplate t = SettingsPage(kScrapSourceNamePage, u"源泉ファイル名表示");
    // The ids are matched to RunningHeadPageIds by position, and all nine are int32_t, so two
    // swapped ids would still compile and would connect the wrong controls.
    AddRunningHeadControls(
        t,
        {kScrapHashiraCheck, kScrapHashiraXEdit, kScrapHashiraXSpin, kScrapHashiraYEdit, kScrapHashiraYSpin,
         kScrapPoleFaceList, kScrapPoleSizeList, kScrapPoleQualityList, kScrapPoleBoldCheck},
        u"ファイル名表示(&F)", u"フォント(&1):", u"サイズ(&2):", u"品質(&3):", u"太字(&4)");
    return t;
}

ui::DialogTemplate PageNumbers() {
    ui::DialogTemplate t = SettingsPage(kScrapPageNumberPage, u"ページ番号");
    // The assignment replaces the whole control list, so anything appended to the page has to come
    // after it. The total-pages box and the position row start at x = 20 instead of 10, which
    // shows them as subordinate to the first box.
    t.controls = {
        ui::CheckBox(kScrapPageNumberCheck, u"ページ番号表示(&N)", 10, 10, 150, 10, ui::WS_TABSTOP),
        ui::CheckBox(kScrapTotalPageNumberCheck, u"総ページ数表示(&T)", 20, 26, 150, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"ページ番号表示位置(&G):", 20, 44, 90, 8),
        ui::ComboBox(kScrapPageNumberPositionList, 112, 42, 120, 120, kList),
    };
    return t;
}

ui::DialogTemplate Fonts() {
    ui::DialogTemplate t = SettingsPage(kScrapFontPage, u"フォント");
    // Only the face lists get CBS_SORT. The size lists keep the order in which they are filled,
    // since sorting as text would put 10 before 9.
    t.controls = {
        ui::Label(-1, u"ルーラフォント(&X):", 10, 12, 80, 8),
        ui::ComboBox(kScrapRulerFaceList, 92, 10, 150, 120, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&P):", 10, 32, 80, 8),
        ui::ComboBox(kScrapRulerSizeList, 92, 30, 50, 120, kList),
        ui::Label(-1, u"ページ番号フォント(&Y):", 10, 60, 80, 8),
        ui::ComboBox(kScrapPageNumberFaceList, 92, 58, 150, 120, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&Q):", 10, 80, 80, 8),
        ui::ComboBox(kScrapPageNumberSizeList, 92, 78, 50, 120, kList),
    };
    return t;
}

} // namespace

ui::DialogTemplate SettingsPage(uint32_t id, const char16_t* caption) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = 250;
    t.cy = 190;
    // The usual styles of a property page: a child window inside the sheet, whose caption serves
    // as the tab's title.
    t.style = ui::WS_CHILD | ui::WS_CAPTION;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    return t;
}

// Appends to the controls already on the page; an empty span adds nothing. A negative firstX, the
// default, means the first box lines up with the rest at x, while 0 counts as a real position.
void AddCheckBoxColumn(ui::DialogTemplate& t, std::span<const CheckBoxLabel> boxes, int16_t x, int16_t y,
                       int16_t step, int16_t firstX) {
    for (size_t i = 0; i < boxes.size(); ++i)
        t.controls.push_back(ui::CheckBox(boxes[i].id, boxes[i].label, i == 0 && firstX >= 0 ? firstX : x,
                                          static_cast<int16_t>(y + step * static_cast<int16_t>(i)), 220, 10,
                                          ui::WS_TABSTOP));
}

// The caller supplies the labels together with their Alt letters. H and V are taken by the two
// position rows here, so the passed labels should use other letters.
void AddRunningHeadControls(ui::DialogTemplate& t, const RunningHeadPageIds& ids, const char16_t* checkLabel,
                            const char16_t* faceLabel, const char16_t* sizeLabel,
                            const char16_t* qualityLabel, const char16_t* boldLabel) {
    auto& c = t.controls;
    c.push_back(ui::CheckBox(ids.check, checkLabel, 10, 10, 150, 10, ui::WS_TABSTOP));
    c.push_back(ui::Label(-1, u"表示位置調整左右(&H):", 20, 30, 86, 8));
    // The row's parts join up: the edit box ends at 108 + 50 = 158, where the spin starts, and the
    // unit text follows at 172, after the spin so that the pair stays adjacent.
    c.push_back(ui::EditBox(ids.xEdit, 108, 28, 50, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    c.push_back(ui::Control(ids.xSpin, ui::kUpDownClass, u"", 158, 28, 10, 12, kSpin));
    c.push_back(ui::Label(-1, u"センチメートル", 172, 30, 60, 8));
    c.push_back(ui::Label(-1, u"表示位置調整上下(&V):", 20, 48, 86, 8));
    c.push_back(ui::EditBox(ids.yEdit, 108, 46, 50, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    c.push_back(ui::Control(ids.ySpin, ui::kUpDownClass, u"", 158, 46, 10, 12, kSpin));
    c.push_back(ui::Label(-1, u"センチメートル", 172, 48, 60, 8));
    c.push_back(ui::Label(-1, faceLabel, 20, 70, 86, 8));
    c.push_back(ui::ComboBox(ids.face, 108, 68, 130, 120, kList | ui::CBS_SORT));
    c.push_back(ui::Label(-1, sizeLabel, 20, 90, 86, 8));
    c.push_back(ui::ComboBox(ids.size, 108, 88, 50, 120, kList));
    c.push_back(ui::Label(-1, qualityLabel, 20, 110, 86, 8));
    c.push_back(ui::ComboBox(ids.quality, 108, 108, 100, 120, kList));
    c.push_back(ui::CheckBox(ids.bold, boldLabel, 20, 128, 100, 10, ui::WS_TABSTOP));
}

// RegisterViewerResources calls this through a function pointer along with the other sheets'
// functions, so it must keep taking no arguments and returning a vector of templates.
std::vector<ui::DialogTemplate> ScrapbookSheetTemplates() {
    return {Options(), SourceName(), PageNumbers(), Fonts()};
}

} // namespace resources
