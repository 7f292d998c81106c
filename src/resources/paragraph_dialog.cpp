/*
 * Builds the paragraph dialog's template by appending controls to one vector from top to bottom.
 * That order is also the tab order: it ties a label's Alt letter to the field after it and a spin
 * to its edit box. The helpers row, list and Number place the repeated pieces, so a row needs
 * little more than its text, ids and y.
 */
#include "resources/paragraph_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
// UDS_AUTOBUDDY attaches the spin to the control created just before it. UDS_SETBUDDYINT is not
// set, so the spin itself writes no number into the edit box.
constexpr uint32_t kSpin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS | ui::UDS_AUTOBUDDY;

// The edit box must be pushed directly before its spin, or the spin would attach to another
// control. With x = 130 the edit box covers 130 to 182 and the spin 182 to 192.
void Number(std::vector<ui::ControlTemplate>& c, int32_t edit, int32_t spin, int16_t x, int16_t y) {
    c.push_back(ui::EditBox(edit, x, y, 52, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    c.push_back(ui::Control(spin, ui::kUpDownClass, u"", static_cast<int16_t>(x + 52), y, 10, 12, kSpin));
}

} // namespace

ui::DialogTemplate ParagraphDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kParagraphDialog;
    t.caption = u"段落";
    t.cx = 230;
    t.cy = 292;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    auto& c = t.controls;
    // One column: each label before its field, in the order of the dialog's fields.
    auto row = [&](const char16_t* label, int16_t y) {
        // Two units down centres the 8-unit text on a 12-unit field: y = 56 gives a field from 56
        // to 68 and text from 58 to 66.
        c.push_back(ui::Label(-1, label, 26, static_cast<int16_t>(y + 2), 100, 8));
    };
    auto list = [&](int32_t id, int16_t y) { c.push_back(ui::ComboBox(id, 130, y, 86, 80, kList)); };
    c.push_back(ui::Label(-1, u"配置(&F):", 8, 10, 100, 8));
    list(kAlignmentList, 8);
    c.push_back(ui::GroupBox(-1, u"インデント", 6, 26, 218, 86));
    row(u"単位(&X):", 38);
    list(kIndentUnitList, 38);
    // The side labels have ids of their own and so can be reached at run time, unlike the labels
    // that share -1.
    c.push_back(ui::Label(kIndentSide1, u"左", 14, 58, 10, 8));
    row(u"インデント （先頭行）(&T):", 56);
    Number(c, kFirstIndentEdit, kFirstIndentSpin, 130, 56);
    c.push_back(ui::Label(kIndentSide2, u"右", 14, 76, 10, 8));
    row(u"インデント(&R):", 74);
    Number(c, kEndIndentEdit, kEndIndentSpin, 130, 74);
    c.push_back(ui::Label(kIndentSide3, u"左", 14, 94, 10, 8));
    row(u"インデント （2行目以降）(&S):", 92);
    Number(c, kFollowingIndentEdit, kFollowingIndentSpin, 130, 92);
    c.push_back(ui::GroupBox(-1, u"行間", 6, 116, 218, 104));
    row(u"単位(&L):", 128);
    list(kSpacingUnitList, 128);
    row(u"行間(&M):", 146);
    list(kSpacingModeList, 146);
    row(u"行間値(&N):", 164);
    Number(c, kSpacingValueEdit, kSpacingValueSpin, 130, 164);
    row(u"行間（改行前）(&B):", 182);
    Number(c, kSpaceBeforeEdit, kSpaceBeforeSpin, 130, 182);
    row(u"行間（改行後）(&A):", 200);
    Number(c, kSpaceAfterEdit, kSpaceAfterSpin, 130, 200);
    c.push_back(ui::GroupBox(-1, u"タブ", 6, 224, 218, 44));
    row(u"単位(&Y):", 236);
    list(kTabUnitList, 236);
    row(u"タブ幅(&Z):", 252);
    Number(c, kTabWidthEdit, kTabWidthSpin, 130, 252);
    c.push_back(ui::DefPushButton(ui::IDOK, u"OK", 116, 274, 50, 14, ui::WS_TABSTOP));
    c.push_back(ui::PushButton(ui::IDCANCEL, u"キャンセル", 172, 274, 50, 14, ui::WS_TABSTOP));
    return t;
}

} // namespace resources
