/*
 * Builds the layout of the character-encoding settings dialog as plain data: one function fills a
 * DialogTemplate with frame, font and controls and returns it by value. The controls run from the
 * fixed encoding at the top, through the detection check boxes in three columns, to the percentage
 * thresholds and the sample size in KB. Nothing here reads a setting, limits a spin or disables a
 * control; code that opens the dialog does such work through the ids in the header. The order of
 * the list matters, because Windows uses it as the tab order.
 */
#include "resources/encoding_dialog.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate EncodingDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kEncodingDialog;
    t.caption = u"文字コード設定";
    t.cx = 330;
    t.cy = 268;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    const uint32_t check = ui::WS_TABSTOP;
    // Neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT is set here, so these styles alone do not tie a
    // spin to its edit or make it write the number. The coordinates only put the two side by side:
    // an edit at x 190 that is 50 wide ends at 240, where its spin starts.
    const uint32_t spin = ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS;
    const uint32_t edit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP;
    // A label with an & letter has to stand just before the control it serves, because Windows
    // hands the label's key to the next control that can take the focus. The text after each
    // threshold gives the comparison: 超 is more than, 以上 at least, 未満 less than. Ids 1 and 2 are
    // IDOK and IDCANCEL.
    t.controls = {
        ui::CheckBox(kEncodeFixCheck, u"文字コードを固定する(&F)", 8, 8, 120, 10, check),
        ui::Label(-1, u"固定文字コード(&G):", 140, 9, 70, 8),
        ui::ComboBox(kFixedEncodeList, 212, 7, 110, 120,
                     ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::GroupBox(-1, u"自動検出", 8, 24, 314, 82),
        ui::CheckBox(kDetectSjis, u"日本語（Shift-JIS）<&1>", 16, 36, 96, 10, check),
        ui::CheckBox(kDetectEucJp, u"日本語（EUC-JP）<&2>", 16, 48, 96, 10, check),
        ui::CheckBox(kDetectJis, u"日本語（JIS）<&3>", 16, 60, 96, 10, check),
        ui::CheckBox(kDetectUtf8, u"UTF-8<&4>", 16, 72, 96, 10, check),
        ui::CheckBox(kDetectUtf16Le, u"Unicode（UTF16）<&5>", 116, 36, 100, 10, check),
        ui::CheckBox(kDetectUtf16Be, u"Unicode（UTF16BE）<&6>", 116, 48, 100, 10, check),
        ui::CheckBox(kDetectUtf7, u"UTF-7<&7>", 116, 60, 100, 10, check),
        ui::CheckBox(kDetectCp1252, u"西欧(Windows1252）<&8>", 116, 72, 100, 10, check),
        ui::CheckBox(kDetectUhc, u"韓国語（UHC）<&9>", 220, 36, 98, 10, check),
        ui::CheckBox(kDetectUtf32Le, u"Unicode（UTF32）<&0>", 220, 48, 98, 10, check),
        ui::CheckBox(kDetectUtf32Be, u"Unicode（UTF32BE）<&A>", 220, 60, 98, 10, check),
        ui::Label(-1, u"UTF-7 シフトコード（+,-）割合(&S):", 8, 116, 180, 8),
        ui::EditBox(kUtf7RateEdit, 190, 114, 50, 12, edit),
        ui::Control(kUtf7RateSpin, ui::kUpDownClass, u"", 240, 114, 10, 12, spin),
        ui::Label(-1, u"％超", 254, 116, 30, 8),
        ui::Label(-1, u"日本語（JIS）エスケープシーケンス割合(&J):", 8, 134, 180, 8),
        ui::EditBox(kJisRateEdit, 190, 132, 50, 12, edit),
        ui::Control(kJisRateSpin, ui::kUpDownClass, u"", 240, 132, 10, 12, spin),
        ui::Label(-1, u"％超", 254, 134, 30, 8),
        ui::Label(-1, u"日本語（EUC-JP）ひらがな割合(&E):", 8, 152, 180, 8),
        ui::EditBox(kEucJpRateEdit, 190, 150, 50, 12, edit),
        ui::Control(kEucJpRateSpin, ui::kUpDownClass, u"", 240, 150, 10, 12, spin),
        ui::Label(-1, u"％以上", 254, 152, 30, 8),
        ui::Label(-1, u"韓国語（EUC-KR）ハングル割合(&K):", 8, 170, 180, 8),
        ui::EditBox(kUhcRateEdit, 190, 168, 50, 12, edit),
        ui::Control(kUhcRateSpin, ui::kUpDownClass, u"", 240, 168, 10, 12, spin),
        ui::Label(-1, u"％以上", 254, 170, 30, 8),
        ui::Label(-1, u"西欧（Windows1252） NULL割合(&N):", 8, 188, 180, 8),
        ui::EditBox(kCp1252RateEdit, 190, 186, 50, 12, edit),
        ui::Control(kCp1252RateSpin, ui::kUpDownClass, u"", 240, 186, 10, 12, spin),
        ui::Label(-1, u"％未満", 254, 188, 30, 8),
        ui::Label(-1, u"検出範囲(&H): 先頭", 8, 210, 80, 8),
        ui::EditBox(kCheckSizeEdit, 90, 208, 40, 12, edit),
        ui::Control(kCheckSizeSpin, ui::kUpDownClass, u"", 130, 208, 10, 12, spin),
        ui::Label(-1, u"KB", 144, 210, 16, 8),
        ui::Label(-1, u"※CESU-8 は自動検出対象外", 170, 210, 120, 8),
        ui::DefPushButton(1, u"OK", 218, 246, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 272, 246, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
