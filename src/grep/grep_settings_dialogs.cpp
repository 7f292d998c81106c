/*
 * Runs two modal dialogs over the search program's own settings, one for font and run options and
 * one for list colours. Each Show function fills a work record on its stack, passes its address
 * through the dialog's lParam, and the dialog procedure keeps that address in GWLP_USERDATA.
 * Control notifications write straight into the record's copy, so by the time OK arrives the copy
 * already holds the input. Once the modal call returns, the Show function decides what goes back
 * into GrepSettings. The colour dialog also needs a static pointer, because its list is measured
 * before the user data is set.
 */
#include "grep/grep_settings_dialogs.h"

#include <cstring>

#include "dialogs/colour_list.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/font_enum.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/numbers.h"

namespace grep {

namespace ui = platform::ui;

namespace {

// Kept in ascending order, with "10" before "10.5": InitSettings takes the first entry that starts
// with the current size's text.
constexpr const char16_t* kSizes[] = {u"8",  u"9",  u"10", u"10.5", u"11", u"12", u"13", u"14", u"16",
                                      u"18", u"20", u"22", u"24",   u"26", u"28", u"36", u"48", u"72"};
// The order must match ColorField, since a list position indexes both. The labels are what the
// user sees: HeaderBorder, FooterBorder and Border are listed as background colours.
constexpr const char16_t* kColorNames[6] = {u"標準文字",     u"ヘッダー文字", u"ヘッダー背景",
                                            u"フッター背景", u"検索一致範囲", u"背景"};

// Lives on the stack of ShowGrepSettingsDialog, which is enough because the modal call does not
// return before the dialog ends.
struct SettingsWork {
    platform::WindowHandle owner = platform::kNoWindow;
    GrepSettings* settings = nullptr; // its modal-dialog handle names the open dialog
    GrepOwnSettings copy;
    // Set when the field's last text did not parse. The number in the copy then means nothing, so
    // SettingsOk tests these flags before the ranges.
    bool secondInvalid = false, checkSizeInvalid = false;
};

struct ColorWork {
    platform::WindowHandle owner = platform::kNoWindow;
    GrepSettings* settings = nullptr;
    GrepOwnSettings copy;
    // The six colours in ColorField order, taken at WM_INITDIALOG for the undo button.
    std::array<settings::ColorRgb, 6> opened{};
    dialogs::ColourList list;
};

// The colour dialog being opened: its list is measured before WM_INITDIALOG hands the dialog its work.
ColorWork*& OpeningColorWork() {
    // One slot for the whole program, returned by reference so that ShowGrepColorDialog can set it
    // before the dialog is created and clear it afterwards.
    static ColorWork* work = nullptr;
    return work;
}

// Maps a list position to its colour and gives null outside 0 to 5, which covers the -1 a list box
// reports when nothing is selected. Reserved is not offered for editing.
settings::ColorRgb* ColorField(GrepOwnSettings& o, int index) {
    settings::ColorRgb* fields[6] = {&o.Standard,     &o.Header,    &o.HeaderBorder,
                                     &o.FooterBorder, &o.Highlight, &o.Border};
    return index >= 0 && index < 6 ? fields[index] : nullptr;
}

// Packs as a Windows COLORREF, with red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF.
uint32_t ToColorRef(settings::ColorRgb c) {
    return uint32_t(c.red) | (uint32_t(c.green) << 8) | (uint32_t(c.blue) << 16);
}

// The inverse of ToColorRef; the top byte is dropped.
settings::ColorRgb FromColorRef(uint32_t c) {
    return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

// Reads a combo box's text and falls back to the selected list entry when the control reports no
// text. The result is cut to limit units, so that it fits the caller's field.
std::u16string BoxText(ui::WindowHandle dialog, int32_t id, size_t limit) {
    std::u16string text = ui::GetDlgItemText(dialog, id);
    const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
    if (text.empty() && sel >= 0) {
        const intptr_t n = ui::SendDlgItemMessage(dialog, id, ui::CB_GETLBTEXTLEN, uintptr_t(sel), 0);
        // CB_GETLBTEXT writes a terminating zero as well, so the buffer has one unit more than the
        // reported length. A CB_ERR length of -1 counts as 0 and yields an empty text.
        text.assign(size_t(std::max<intptr_t>(n, 0)) + 1, u'\0');
        ui::SendDlgItemMessage(dialog, id, ui::CB_GETLBTEXT, uintptr_t(sel),
                               reinterpret_cast<intptr_t>(text.data()));
        text.resize(size_t(std::max<intptr_t>(n, 0)));
    }
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Shows the warning, then puts the focus on the field with its whole text selected, so that typing
// replaces the refused value.
void Refuse(ui::WindowHandle dialog, int32_t id, std::u16string_view text) {
    platform::MessageBox(dialog, text, u"kibGrep", platform::kMbOk | platform::kMbIconWarning);
    ui::SetFocus(ui::GetDlgItem(dialog, id));
    ui::SendDlgItemMessage(dialog, id, ui::EM_SETSEL, 0, -1);
}

// Stops at the first bad field, so the user sees one message at a time. Both ranges include their
// ends: 0.1 and 10.0 seconds pass, as do 1 and 1024 KB.
bool SettingsOk(ui::WindowHandle dialog, SettingsWork& w) {
    if (w.secondInvalid) {
        Refuse(dialog, kSetSecond, u"数値が正しく入力されていません。 ");
        return false;
    }
    if (w.copy.Second > 10.0 || w.copy.Second < 0.1) {
        Refuse(dialog, kSetSecond, u"0.1から10.0の範囲で入力して下さい。");
        return false;
    }
    if (w.checkSizeInvalid) {
        Refuse(dialog, kSetCheckSize, u"数値が正しく入力されていません。 ");
        return false;
    }
    if (w.copy.CheckSize < 1 || w.copy.CheckSize > 1024) {
        Refuse(dialog, kSetCheckSize, u"1から1024の範囲で入力して下さい。");
        return false;
    }
    return true;
}

void InitSettings(ui::WindowHandle dialog, SettingsWork& w) {
    w.secondInvalid = false;
    const ui::WindowHandle faces = ui::GetDlgItem(dialog, kSetFace);
    platform::gfx::HDC dc = ui::GetDC(w.owner);
    dialogs::FillFaceList(dc, faces, platform::FixedView(w.copy.Charset));
    ui::ReleaseDC(w.owner, dc);
    const std::u16string face(platform::FixedView(w.copy.FaceNameMain));
    // The list is sorted, so the face is looked up by its text; a start of -1 searches from the
    // top. If the face is missing the first entry is shown, but CB_SETCURSEL sends no
    // notification, so the copy keeps the stored name until the user picks another.
    intptr_t at = ui::SendMessage(faces, ui::CB_FINDSTRINGEXACT, uintptr_t(-1),
                                  reinterpret_cast<intptr_t>(face.c_str()));
    ui::SendMessage(faces, ui::CB_SETCURSEL, at >= 0 ? uintptr_t(at) : 0, 0);
    for (const char16_t* size : kSizes)
        ui::SendDlgItemMessage(dialog, kSetSize, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(size));
    // 10.5 is the one size in the list with a fraction, so it is spelt out here and compared as
    // text again when it is read back.
    const std::u16string size = w.copy.FontSizeMain == 10.5
                                    ? std::u16string(u"10.5")
                                    : settings::FormatFixedNumber(w.copy.FontSizeMain, 6, 0);
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        // A size of 10 gives "10" and stops at that entry before reaching "10.5", while "10.5"
        // matches only itself. If nothing matches, no entry is selected.
        if (std::u16string_view(kSizes[i]).starts_with(size)) {
            ui::SendDlgItemMessage(dialog, kSetSize, ui::CB_SETCURSEL, i, 0);
            break;
        }
    }
    ui::CheckDlgButton(dialog, kSetBold, w.copy.FaceMainBold ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(dialog, kSetLigature, w.copy.Ligature ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(dialog, kSetMultiThread, w.copy.MultiThread ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::SetDlgItemText(dialog, kSetSecond, settings::FormatFixedNumber(w.copy.Second, 5, 1));
    ui::SetDlgItemText(dialog, kSetCheckSize, settings::FormatFixedNumber(w.copy.CheckSize, 5, 0));
}

// Lets the user change the selected colour in the system chooser, which starts from the current
// colour and the 16 stored custom ones.
void PickColor(ui::WindowHandle dialog, ColorWork& w) {
    const intptr_t sel = ui::SendDlgItemMessage(dialog, kColorList, ui::LB_GETCURSEL, 0, 0);
    settings::ColorRgb* field = ColorField(w.copy, int(sel));
    if (!field) return;
    // The chooser edits this local array, so custom colours changed before a cancel never reach
    // the copy's palette.
    std::array<uint32_t, 16> custom{};
    for (size_t i = 0; i < 16; ++i)
        custom[i] = ToColorRef(w.copy.Palette[i]);
    ui::ChooseColorInfo info;
    info.owner = dialog;
    info.rgb = ToColorRef(*field);
    info.custColors = custom.data();
    info.flags = 0x1 | 0x2; // CC_RGBINIT | CC_FULLOPEN
    if (!ui::ChooseColor(info)) return;
    *field = FromColorRef(info.rgb);
    for (size_t i = 0; i < 16; ++i)
        w.copy.Palette[i] = FromColorRef(custom[i]);
}

} // namespace

ui::DialogTemplate GrepSettingsDialogTemplate() {
    // The two combo boxes allow picking only, so their values need no check on OK; the edit boxes
    // take free text, which SettingsOk validates.
    constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL;
    constexpr uint32_t kEdit = ui::ES_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_BORDER;
    ui::DialogTemplate t;
    t.id = kGrepSettingsDialog;
    t.caption = u"設定";
    t.cx = 250;
    t.cy = 150;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"メイリオ";
    t.controls = {
        ui::Label(-1, u"フォント(&F)", 10, 12, 50, 8),
        ui::ComboBox(kSetFace, 64, 10, 170, 150, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&S)", 10, 30, 50, 8),
        ui::ComboBox(kSetSize, 64, 28, 50, 150, kList),
        ui::CheckBox(kSetBold, u"太字(&B)", 124, 30, 60, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"検索時表示間隔(&T)", 10, 50, 80, 8),
        ui::EditBox(kSetSecond, 94, 48, 40, 12, kEdit),
        ui::Label(-1, u"秒毎", 138, 50, 30, 8),
        ui::Label(-1, u"エンコード判定先頭(&E)", 10, 68, 80, 8),
        ui::EditBox(kSetCheckSize, 94, 66, 40, 12, kEdit),
        ui::Label(-1, u"KB", 138, 68, 30, 8),
        ui::CheckBox(kSetLigature, u"カラー絵文字合字有効(&C)", 10, 86, 150, 10, ui::WS_TABSTOP),
        ui::CheckBox(kSetMultiThread, u"マルチスレッド有効(&M)", 10, 102, 150, 10, ui::WS_TABSTOP),
        ui::DefPushButton(1, u"OK", 130, 126, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 188, 126, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

ui::DialogTemplate GrepColorDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kGrepColorDialog;
    t.caption = u"色設定";
    t.cx = 180;
    t.cy = 130;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"メイリオ";
    // The list is drawn by the dialog's WM_DRAWITEM. LBS_NOTIFY is required, because without it no
    // LBN_SELCHANGE arrives and the chooser would never open.
    t.controls = {
        ui::Label(-1, u"配色一覧", 10, 6, 80, 8),
        ui::ListBox(kColorList, 10, 18, 100, 100,
                    ui::LBS_OWNERDRAWFIXED | ui::LBS_HASSTRINGS | ui::LBS_NOTIFY | ui::LBS_NOINTEGRALHEIGHT |
                        ui::WS_TABSTOP | ui::WS_BORDER | ui::WS_VSCROLL),
        ui::PushButton(kColorUndo, u"元に戻す", 120, 18, 50, 14, ui::WS_TABSTOP),
        ui::DefPushButton(1, u"OK", 120, 86, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 120, 104, 50, 14, ui::WS_TABSTOP),
    };
    return t;
}

intptr_t GrepSettingsDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* w = reinterpret_cast<SettingsWork*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    switch (msg) {
    case ui::WM_INITDIALOG:
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        w = reinterpret_cast<SettingsWork*>(lParam);
        if (w->settings) w->settings->modalDialog = dialog;
        InitSettings(dialog, *w);
        // A nonzero result lets the dialog manager set the initial focus itself.
        return 1;
    case ui::WM_COMMAND: {
        // Notifications can arrive while the dialog is being built, before WM_INITDIALOG has
        // stored the work record.
        if (!w) return 0;
        const int32_t id = int32_t(ui::LoWord(wParam));
        auto checked = [&] { return uint8_t(ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED ? 1 : 0); };
        // Only the control id is examined, not the notification code, so any notification from a
        // control reads its value again.
        switch (id) {
        case kSetFace: {
            // 31 units leave room for the terminating zero in the 32-unit FaceNameMain. An empty
            // reading keeps the previous face.
            const std::u16string face = BoxText(dialog, id, 31);
            if (!face.empty()) platform::CopyToFixed(w->copy.FaceNameMain, face);
            return 1;
        }
        case kSetSize: {
            const std::u16string text = BoxText(dialog, id, 5);
            int32_t value = 0;
            dialogs::ReadIntField(text, 5, value);
            w->copy.FontSizeMain = text == u"10.5" ? 10.5 : double(value);
            return 1;
        }
        case kSetBold:
            w->copy.FaceMainBold = checked();
            return 1;
        case kSetLigature:
            w->copy.Ligature = checked();
            return 1;
        case kSetMultiThread:
            w->copy.MultiThread = checked();
            return 1;
        case kSetSecond: {
            double value = 0;
            // The flag is renewed at each notification, so a half-typed number is no error as long
            // as it parses when OK is pressed.
            w->secondInvalid = !dialogs::ReadDoubleField(ui::GetDlgItemText(dialog, id), 8, value);
            w->copy.Second = value;
            return 1;
        }
        case kSetCheckSize: {
            int32_t value = 0;
            w->checkSizeInvalid = !dialogs::ReadIntField(ui::GetDlgItemText(dialog, id), 8, value);
            w->copy.CheckSize = int16_t(value);
            return 1;
        }
        // 1 and 2 are the standard IDOK and IDCANCEL, which the dialog manager also sends for
        // Enter and Esc. A refused OK leaves the dialog open.
        case 1:
            if (SettingsOk(dialog, *w)) ui::EndDialog(dialog, platform::kIdOk);
            return 1;
        case 2:
            ui::EndDialog(dialog, platform::kIdCancel);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, platform::kIdCancel);
        return 1;
    default:
        return 0;
    }
}

int ShowGrepSettingsDialog(GrepSettings& settings, ui::WindowHandle owner) {
    SettingsWork w;
    w.owner = owner;
    w.settings = &settings;
    w.copy = settings.own;
    if (ui::DialogBoxIndirectParam(GrepSettingsDialogTemplate(), owner, GrepSettingsDialogProc,
                                   reinterpret_cast<intptr_t>(&w)) != platform::kIdOk)
        return 0;
    GrepOwnSettings& o = settings.own;
    // Ligature and MultiThread count with the font here: changing either gives result 2, just as a
    // new face does.
    const bool sameFont = std::u16string_view(platform::FixedView(w.copy.FaceNameMain)) ==
                              platform::FixedView(o.FaceNameMain) &&
                          w.copy.FontSizeMain == o.FontSizeMain && w.copy.FaceMainBold == o.FaceMainBold &&
                          w.copy.Ligature == o.Ligature && w.copy.MultiThread == o.MultiThread;
    const bool sameRun = w.copy.Second == o.Second && w.copy.CheckSize == o.CheckSize;
    if (sameFont && sameRun) return 0;
    // Raising the interval from 2.0 to 3.0 alone ends here with 1; if bold is switched too, the
    // whole copy is stored below and the result is 2.
    if (sameFont) {
        o.Second = w.copy.Second;
        o.CheckSize = w.copy.CheckSize;
        return 1;
    }
    o = w.copy;
    return 2;
}

intptr_t GrepColorDialogProc(ui::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto* w = reinterpret_cast<ColorWork*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
    switch (msg) {
    case ui::WM_INITDIALOG:
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        w = reinterpret_cast<ColorWork*>(lParam);
        if (w->settings) w->settings->modalDialog = dialog;
        for (const char16_t* name : kColorNames)
            ui::SendDlgItemMessage(dialog, kColorList, ui::LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(name));
        // Must run before any colour can be picked, since the undo button restores exactly these
        // values.
        for (int i = 0; i < 6; ++i)
            w->opened[size_t(i)] = *ColorField(w->copy, i);
        return 1;
    case ui::WM_COMMAND: {
        if (!w) return 0;
        const int32_t id = int32_t(ui::LoWord(wParam));
        // Selecting an entry opens the chooser at once; there is no separate edit button.
        if (id == kColorList && ui::HiWord(wParam) == ui::LBN_SELCHANGE) {
            PickColor(dialog, *w);
            // A new colour changes no list string, so the list has to be told to redraw its
            // samples from the copy.
            ui::InvalidateRect(ui::GetDlgItem(dialog, kColorList), nullptr, true);
            return 1;
        }
        if (id == kColorUndo) {
            // The colours the dialog opened with; the palette keeps what the chooser stored.
            for (int i = 0; i < 6; ++i)
                *ColorField(w->copy, i) = w->opened[size_t(i)];
            ui::InvalidateRect(ui::GetDlgItem(dialog, kColorList), nullptr, true);
            return 1;
        }
        if (id == 1 || id == 2) {
            ui::EndDialog(dialog, id == 1 ? platform::kIdOk : platform::kIdCancel);
            return 1;
        }
        return 0;
    }
    case ui::WM_MEASUREITEM: {
        // Sizes in units of 1/144 inch through the device-to-base ratios of the screen.
        auto* m = reinterpret_cast<ui::MeasureItemStruct*>(lParam);
        // Falls back to the opening record because the user data is still null when the fixed item
        // height is asked for.
        if (!w) w = OpeningColorWork();
        if (!w || !m) return 0;
        platform::gfx::HDC dc = ui::GetDC(dialog);
        // A screen at 144 dots per inch gives 1.5; without a device context the ratio stays at
        // 1.0.
        const double rx = dc ? platform::gfx::GetDeviceCaps(dc, platform::gfx::LOGPIXELSX) / 96.0 : 1.0;
        const double ry = dc ? platform::gfx::GetDeviceCaps(dc, platform::gfx::LOGPIXELSY) / 96.0 : 1.0;
        if (dc) ui::ReleaseDC(dialog, dc);
        w->list.Measure(dialog, rx, ry, u"ヘッダー文字", *m);
        return 1;
    }
    case ui::WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const ui::DrawItemStruct*>(lParam);
        // The bound protects both lookups below: ColorField returns null from 6 on, and
        // kColorNames has six entries.
        if (!w || !d || d->itemId >= 6) return 0;
        w->list.Draw(*d, ToColorRef(*ColorField(w->copy, int(d->itemId))), kColorNames[d->itemId]);
        return 1;
    }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, platform::kIdCancel);
        return 1;
    default:
        return 0;
    }
}

bool ShowGrepColorDialog(GrepSettings& settings, ui::WindowHandle owner) {
    ColorWork w;
    w.owner = owner;
    w.settings = &settings;
    w.copy = settings.own;
    // Must be set before the dialog is created, or the list's measuring request finds no record
    // and goes unanswered.
    OpeningColorWork() = &w;
    const intptr_t result = ui::DialogBoxIndirectParam(GrepColorDialogTemplate(), owner, GrepColorDialogProc,
                                                       reinterpret_cast<intptr_t>(&w));
    // The record is about to leave the stack, so the static pointer must not outlive this call.
    OpeningColorWork() = nullptr;
    if (result != platform::kIdOk) return false;
    // Stores the whole block and returns true on OK even when no colour was changed.
    settings.own = w.copy;
    return true;
}

} // namespace grep
