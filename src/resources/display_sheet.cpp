/*
 * Builds the four pages of the 表示設定 property sheet as templates. Page() gives them a common size,
 * style and font, and each builder appends its own controls at places in dialog units. The pages
 * carry no settings; window code finds the controls by the header's ids to fill and read them. A
 * label is placed directly before the control it names, because its mnemonic moves the focus to
 * the next control that can take it.
 */
#include "resources/display_sheet.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

// The sorted lists below add CBS_SORT to this. It orders entries as text, so an index there
// follows the text and not the order of filling.
constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;

// A property sheet page is a child window, hence WS_CHILD, and its caption becomes the text of its
// tab. The size of 250 by 190 is the room that the fixed places in the builders have to fit into.
ui::DialogTemplate Page(uint32_t id, std::u16string caption) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    t.cx = 250;
    t.cy = 190;
    t.style = ui::WS_CHILD | ui::WS_CAPTION;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    return t;
}

ui::DialogTemplate Options() {
    ui::DialogTemplate t = Page(kDisplayOptionsPage, u"オプション");
    struct Box {
        int32_t id;
        const char16_t* label;
    };
    const Box boxes[] = {{kRulerTopCheck, u"上部ルーラ表示(&Z)"},
                         {kRulerLeftCheck, u"左部ルーラ表示(&B)"},
                         {kReturnCheck, u"改行文字表示(&R)"},
                         {kTabCheck, u"TAB表示(&T)"},
                         {kPageFrameCheck, u"ページ枠表示(&P)"},
                         {kAreaSeparatorCheck, u"トンボ表示(&L)"},
                         {kWordwrapCheck, u"ワードラップ(&W)"},
                         {kCacheCheck, u"キャッシュ(&C)"},
                         {kSeparateCheck, u"Unicode分離管理(&U)"},
                         {kMouseWheelCheck, u"マウスホイールによるページ替え(&M)"},
                         {kVScrollBarCheck, u"縦スクロールバー非表示(&V)"},
                         {kTPageNumberCheck, u"ページ番号タイトル表示(&D)"},
                         {kDisableHyperlinkCheck, u"ハイパーリンク無効(&H)"}};
    // The 13 boxes run from y = 8 to 8 + 12 * 13 = 164 and end at 174. Within the page height of
    // 190 there is room for one more, at 177, but not for two.
    int16_t y = 8;
    for (const Box& b : boxes) {
        t.controls.push_back(ui::CheckBox(b.id, b.label, 10, y, 230, 10, ui::WS_TABSTOP));
        // The sum is an int, so it is cast back to the int16_t that the control places use.
        y = static_cast<int16_t>(y + 13);
    }
    return t;
}

ui::DialogTemplate Kinsoku() {
    ui::DialogTemplate t = Page(kKinsokuPage, u"禁則処理・横組み文字");
    const uint32_t edit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP;
    // The three edits in the group take the characters barred from the start of a line, those that
    // may hang past its end and those barred from its end, in that order. The group ends at 4 +
    // 132 = 136, so the horizontal-setting characters at 146 stay outside it.
    t.controls = {
        ui::GroupBox(-1, u"禁則処理", 6, 4, 238, 132),
        ui::CheckBox(kKinsokuCheck, u"禁則有効(&K)", 14, 18, 100, 10, ui::WS_TABSTOP),
        ui::CheckBox(kOikomiCheck, u"追い込み組み(&O)", 120, 18, 110, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"行頭禁則文字(&X):", 14, 36, 120, 8),
        ui::EditBox(kKinsokuTEdit, 14, 46, 222, 12, edit),
        ui::Label(-1, u"ぶら下げ文字(&H):", 14, 66, 120, 8),
        ui::EditBox(kKinsokuHEdit, 14, 76, 222, 12, edit),
        ui::Label(-1, u"行末禁則文字(&Y):", 14, 96, 120, 8),
        ui::EditBox(kKinsokuBEdit, 14, 106, 222, 12, edit),
        ui::Label(-1, u"横組み文字(&J):", 8, 146, 120, 8),
        ui::EditBox(kYokofontEdit, 8, 156, 236, 12, edit),
    };
    return t;
}

ui::DialogTemplate Fonts() {
    ui::DialogTemplate t = Page(kDisplayFontPage, u"フォント");
    // The size lists are left unsorted, since sorting as text would put 10 before 8.
    t.controls = {
        ui::Label(-1, u"ルーラフォント(&F):", 10, 12, 80, 8),
        ui::ComboBox(kRulerFaceList, 92, 10, 150, 120, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&1):", 10, 32, 80, 8),
        ui::ComboBox(kRulerSizeList, 92, 30, 50, 120, kList),
        ui::Label(-1, u"ページ番号フォント(&G):", 10, 60, 80, 8),
        ui::ComboBox(kPageNumberFaceList, 92, 58, 150, 120, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&2):", 10, 80, 80, 8),
        ui::ComboBox(kPageNumberSizeList, 92, 78, 50, 120, kList),
    };
    return t;
}

ui::DialogTemplate AutoTate() {
    ui::DialogTemplate t = Page(kAutoTatePage, u"自動縦中横");
    t.controls = {
        ui::CheckBox(kAutoTateCheck, u"自動縦中横有効(&A)", 10, 10, 150, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"最大文字数(&M):", 20, 30, 60, 8),
        ui::ComboBox(kAutoTateCharsList, 82, 28, 40, 80, kList | ui::CBS_SORT),
        ui::CheckBox(kTateReplaceCheck, u"置換後縦中横(&R)", 10, 52, 150, 10, ui::WS_TABSTOP),
    };
    int16_t y = 70;
    // Fixed lines that show which full-width marks are replaced by which half-width ones. They
    // share the id -1 and cannot be switched one by one. They stand at y = 70, 82, 94, 106 and
    // 118.
    for (const char16_t* text : {u"！！！ ⇒ !!!", u"！！ ⇒ !!", u"！？ ⇒ !?", u"？！ ⇒ ?!", u"？？ ⇒ ??"}) {
        t.controls.push_back(ui::Label(-1, text, 24, y, 120, 8));
        y = static_cast<int16_t>(y + 12);
    }
    return t;
}

} // namespace

// Builds all four pages anew on each call, in the order 1053, 1054, 1055, 1089.
std::vector<ui::DialogTemplate> DisplaySheetTemplates() {
    return {Options(), Kinsoku(), Fonts(), AutoTate()};
}

} // namespace resources
