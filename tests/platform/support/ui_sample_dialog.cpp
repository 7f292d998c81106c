/*
 * Builds an in-memory dialog description with no resource file behind it, filled in field by field
 * and returned by value, so a caller can alter its copy without touching another's.
 */
#include "ui_sample_dialog.h"

#include "platform/ui/controls.h"

namespace ui_test {

using namespace platform::ui;

DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.id = kDialogId;
    t.caption = u"テスト設定";
    t.cx = 220;
    t.cy = 140;
    t.style |= DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    // Order matters here: UDS_AUTOBUDDY ties the spin control to the control listed just before
    // it, so kSpin must directly follow kEdit.
    t.controls = {
        CheckBox(kCheck, u"縦書き(&V)", 10, 10, 80, 10),
        RadioButton(kRadioA, u"左", 10, 24, 40, 10, WS_GROUP | WS_TABSTOP),
        RadioButton(kRadioB, u"右", 60, 24, 40, 10),
        Label(kLabel, u"幅(&W):", 10, 40, 30, 8),
        EditBox(kEdit, 44, 38, 40, 12, ES_NUMBER),
        Control(kSpin, kUpDownClass, u"", 84, 38, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS),
        ComboBox(kCombo, 10, 56, 100, 60, CBS_DROPDOWNLIST),
        ListBox(kList, 120, 10, 90, 50, LBS_NOTIFY),
        Control(kTrack, kTrackBarClass, u"", 10, 74, 100, 14, WS_TABSTOP),
        Control(kProgress, kProgressClass, u"", 10, 92, 100, 10),
        DefPushButton(IDOK, u"OK", 100, 120, 50, 14),
        PushButton(IDCANCEL, u"キャンセル", 160, 120, 50, 14),
    };
    return t;
}

} // namespace ui_test
