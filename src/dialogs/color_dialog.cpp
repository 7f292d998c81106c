/*
 * Runs the colour settings dialog and the small hex-code dialog it can open, both modal.
 * ShowColorSettingsDialog puts a copy of the window's settings in a local block, and the list's
 * rows, the revert button and ChooseItemColor work on that block. A new colour comes either from
 * ColorCodeDialogProc, through a ColorCodeRequest, or from the system chooser, and is written to
 * the block at once; Cancel works by dropping the block. The file-wide state and preview are
 * shared by the message handlers, so neither dialog may run twice at the same time.
 */
#include "dialogs/color_dialog.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "dialogs/colour_list.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/color_dialog.h"
#include "settings/app_settings.h"
#include "settings/color_rgb.h"
#include "settings/dialog_window.h"
#include "settings/ini_writers.h"

namespace dialogs {
namespace ui = platform::ui;
namespace gfx = platform::gfx;
using namespace resources;
using settings::ColorRgb;

namespace {

// One index serves as list row, label and position in the colour table, so this order must match
// the table's. Index 7, for example, is both "ページ背景" and the eighth ColorRgb counted from
// NormalColor.
constexpr const char16_t* kLabels[settings::kColorCount] = {
    u"標準文字",     u"ルビ",       u"傍点",       u"傍線",       u"罫囲み",   u"選択範囲",
    u"選択範囲強調", u"ページ背景", u"ページ番号", u"柱",         u"ボーダー", u"改行文字",
    u"タブ",         u"トンボ",     u"ページ枠",   u"現ページ枠", u"ルーラ",   u"ハイパーリンク"};

// One dialog 1080 at a time: what it opened with, its list font and its chooser's custom colours.
struct ColorDialogState {
    // Snapshot taken at WM_INITDIALOG, from which the revert button restores the colours.
    settings::ColorTable initial{};
    ColourList list;
    std::array<uint32_t, settings::kPaletteCount> custom{};
    SettingsDialogBlock* block = nullptr;
};
// Its block pointer is set only while ShowColorSettingsDialog runs, so handlers that use it test
// for null.
ColorDialogState state;

// Views the colour table as a flat array of ColorRgb. There is no range check here; DrawItem and
// ChooseItemColor test the index against kColorCount first.
ColorRgb& Item(SettingsDialogBlock& b, int index) {
    return reinterpret_cast<ColorRgb*>(&b.settings.NormalColor)[index];
}

// The ini integer doubles as the COLORREF given to GDI and the chooser, so a change to its byte
// order would also change the colours on screen.
uint32_t ToColorRef(ColorRgb c) {
    return static_cast<uint32_t>(settings::ColorToIni(c));
}

// The state outlives the dialog, so the font must be released explicitly. Repeated calls are
// harmless because Release clears the handle.
void DeleteListFont() {
    state.list.Release();
}

void MeasureItem(platform::WindowHandle dialog, ui::MeasureItemStruct& m) {
    SettingsDialogBlock* b = state.block;
    state.list.Measure(dialog, b ? b->scaleX : 1, b ? b->scaleY : 1, u"選択範囲強調", m);
}

void DrawItem(const ui::DrawItemStruct& d) {
    SettingsDialogBlock* b = state.block;
    // An empty list box reports item -1, which as an unsigned number is also beyond kColorCount
    // and is rejected here.
    if (!b || d.itemId >= static_cast<uint32_t>(settings::kColorCount)) return;
    state.list.Draw(d, ToColorRef(Item(*b, static_cast<int>(d.itemId))), kLabels[d.itemId]);
}

// The chooser edits an array of COLORREFs in place, so the palette is converted into one before
// the call and back by StoreCustomColors afterwards.
void LoadCustomColors(const SettingsDialogBlock& b) {
    for (int i = 0; i < settings::kPaletteCount; ++i)
        state.custom[i] = ToColorRef(b.settings.Palette[i]);
}

void StoreCustomColors(SettingsDialogBlock& b) {
    for (int i = 0; i < settings::kPaletteCount; ++i)
        b.settings.Palette[i] = settings::ColorFromIni(static_cast<int32_t>(state.custom[i]));
}

// A selection change chooses the item's colour at once.
void ChooseItemColor(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    // LB_GETCURSEL gives a negative value when no row is selected.
    const intptr_t index = ui::SendDlgItemMessage(dialog, kColorList, ui::LB_GETCURSEL, 0, 0);
    if (index < 0 || index >= settings::kColorCount) return;
    const uint32_t start = ToColorRef(Item(b, static_cast<int>(index)));
    LoadCustomColors(b);
    uint32_t chosen = start;
    if (b.colorPicker) {
        ColorCodeRequest request;
        request.label = kLabels[index];
        // Both start from the present colour, so OK on an untouched code leaves the item as it
        // was.
        request.before = request.after = start;
        platform::Rect r{};
        ui::GetWindowRect(dialog, &r);
        request.ownerRight = r.right;
        if (ui::DialogBoxParam(kColorCodeDialog, dialog, ColorCodeDialogProc,
                               reinterpret_cast<intptr_t>(&request)) != ui::IDOK) {
            // The nested dialog registered itself as the current dialog window when it opened, so
            // this one is put back on the Cancel path as well as after OK.
            settings::SetCurrentDialogWindow(dialog);
            return;
        }
        settings::SetCurrentDialogWindow(dialog);
        chosen = request.after;
    } else {
        ui::ChooseColorInfo info;
        info.owner = dialog;
        info.flags = ui::CC_RGBINIT | ui::CC_FULLOPEN;
        info.custColors = state.custom.data();
        info.rgb = start;
        // Cancel leaves before StoreCustomColors, so custom colours altered in the chooser are
        // dropped; the next LoadCustomColors overwrites them from the palette.
        if (!ui::ChooseColor(info)) return;
        chosen = info.rgb;
    }
    Item(b, static_cast<int>(index)) = settings::ColorFromIni(static_cast<int32_t>(chosen & 0xFFFFFF));
    // After the hex-code path the array is still as loaded, so this changes the palette only after
    // the chooser.
    StoreCustomColors(b);
    ui::InvalidateRect(ui::GetDlgItem(dialog, kColorList), nullptr, true);
}

} // namespace

// The ratio is dpi / 96, so dividing by 1.5 makes 144 dpi the size at which units equal pixels.
// The cast drops the fraction: at ratio 1.25, 20 units are 16.67 and give 16 pixels.
int32_t DesignUnits(double ratio, int32_t n) {
    return static_cast<int32_t>(ratio * n / 1.5);
}

// Leaves colorRef untouched on failure, so callers can keep their last valid colour.
bool ParseColorCode(std::u16string_view text, uint32_t& colorRef) {
    if (text.size() != 6) return false;
    uint32_t v = 0;
    for (char16_t c : text) {
        int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
        if (digit < 0) return false;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    // Swaps red and blue, because a COLORREF holds red in its low byte: "FF8000" is read as
    // 0xFF8000 and becomes 0x0080FF.
    colorRef = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    return true;
}

// The inverse of ParseColorCode. Masking each byte drops anything above 24 bits, so exactly six
// digits and the terminator fit the buffer.
std::u16string FormatColorCode(uint32_t colorRef) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X",
                  (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF));
    return std::u16string(text, text + 6);
}

intptr_t ColorSettingsDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                 intptr_t lParam) {
    switch (msg) {
    case ui::WM_MEASUREITEM:
        if (wParam == static_cast<uintptr_t>(kColorList)) {
            MeasureItem(dialog, *reinterpret_cast<ui::MeasureItemStruct*>(lParam));
            return 1;
        }
        return 0;
    case ui::WM_DRAWITEM:
        if (wParam == static_cast<uintptr_t>(kColorList)) {
            DrawItem(*reinterpret_cast<const ui::DrawItemStruct*>(lParam));
            return 1;
        }
        return 0;
    case ui::WM_INITDIALOG: {
        settings::SetCurrentDialogWindow(dialog);
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        SettingsDialogBlock* b = BlockOf(dialog);
        if (!b) return 1;
        state.initial = b->settings.NormalColor;
        // Rows are added in index order and LB_GETCURSEL is later used as the colour index, so the
        // list box must not sort them.
        for (const char16_t* label : kLabels)
            ui::SendDlgItemMessage(dialog, kColorList, ui::LB_ADDSTRING, 0,
                                   reinterpret_cast<intptr_t>(label));
        ui::CheckDlgButton(dialog, kColorPickerCheck, b->colorPicker ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        return 1;
    }
    case ui::WM_COMMAND: {
        SettingsDialogBlock* b = BlockOf(dialog);
        const uint32_t id = ui::LoWord(wParam);
        if (id == static_cast<uint32_t>(kColorList) && ui::HiWord(wParam) == ui::LBN_SELCHANGE && b) {
            ChooseItemColor(dialog, *b);
        } else if (id == static_cast<uint32_t>(kColorRevert) && b) {
            b->settings.NormalColor = state.initial; // the palette stays as chosen
            ui::InvalidateRect(ui::GetDlgItem(dialog, kColorList), nullptr, true);
        } else if (id == static_cast<uint32_t>(kColorPickerCheck) && b) {
            // This flag lies outside b->settings, so the revert button does not touch it.
            b->colorPicker = ui::IsDlgButtonChecked(dialog, kColorPickerCheck) == ui::BST_CHECKED ? 1 : 0;
        } else if (id == ui::IDOK || id == ui::IDCANCEL) {
            DeleteListFont();
            // The button's id becomes the dialog's result, which ShowColorSettingsDialog compares
            // with IDOK.
            ui::EndDialog(dialog, id);
        } else {
            return 0;
        }
        return 1;
    }
    case ui::WM_CLOSE:
        DeleteListFont();
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

namespace {

// Null until WM_INITDIALOG has stored the pointer; messages can arrive before that, so callers
// test the result.
ColorCodeRequest* RequestOf(platform::WindowHandle dialog) {
    return reinterpret_cast<ColorCodeRequest*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// The colour shown beside the typed code (one dialog 1100 at a time).
uint32_t preview = 0;

// Paints the old and the new colour to the right of their edit fields. Once BeginPaint succeeds,
// the path must reach EndPaint with the original pen and brush selected again.
void PaintSwatches(platform::WindowHandle dialog, const ColorCodeRequest& r) {
    ui::PaintStruct ps;
    if (!ui::BeginPaint(dialog, &ps)) return;
    const double sx = state.block ? state.block->scaleX : 1, sy = state.block ? state.block->scaleY : 1;
    gfx::HGDIOBJ oldPen = gfx::SelectObject(ps.hdc, gfx::GetStockObject(gfx::BLACK_PEN));
    for (int32_t id : {kColorCodeBefore, kColorCodeAfter}) {
        // Placed from the edit's place in the dialog, not through the screen: the window manager may still
        // be placing the dialog when it first paints.
        const platform::WindowHandle edit = ui::GetDlgItem(dialog, id);
        platform::Rect e{};
        ui::GetWindowRect(edit, &e);
        platform::Point tl{0, 0};
        // Maps the edit's own origin into dialog coordinates. The screen rectangle supplies only
        // width and height, which do not depend on where the window stands.
        ui::MapWindowPoints(edit, dialog, &tl, 1);
        const platform::Point br{tl.x + e.right - e.left, tl.y + e.bottom - e.top};
        const int32_t d = DesignUnits(sy, 3);
        const int32_t top = tl.y + d, bottom = br.y - d, left = br.x + DesignUnits(sx, 20);
        gfx::HBRUSH fill = gfx::CreateSolidBrush(id == kColorCodeBefore ? r.before : preview);
        gfx::HGDIOBJ oldBrush = gfx::SelectObject(ps.hdc, fill);
        // Twice as wide as high: with sy 1.5 and an edit 30 pixels high, d is 3, so the swatch is
        // 24 high and 48 wide.
        gfx::Rectangle(ps.hdc, left, top, left + 2 * (bottom - top), bottom);
        // The brush must be out of the device context before it is deleted.
        gfx::SelectObject(ps.hdc, oldBrush);
        gfx::DeleteObject(fill);
    }
    gfx::SelectObject(ps.hdc, oldPen);
    ui::EndPaint(dialog, &ps);
}

} // namespace

// Edits the request that ChooseItemColor keeps on its stack. Its after field is written only on OK
// with a valid code, so the other ways out leave it unchanged.
intptr_t ColorCodeDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG: {
        settings::SetCurrentDialogWindow(dialog);
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        ColorCodeRequest* r = RequestOf(dialog);
        if (!r) return 1;
        platform::Rect w{};
        ui::GetWindowRect(dialog, &w);
        // Keeps top and size and moves only the left edge, to 200 pixels left of the owner's right
        // edge: 1000 gives 800.
        ui::MoveWindow(dialog, r->ownerRight - 200, w.top, w.right - w.left, w.bottom - w.top, true);
        ui::SetDlgItemText(dialog, kColorCodeLabel, r->label);
        preview = r->after;
        ui::SetDlgItemText(dialog, kColorCodeBefore, FormatColorCode(r->before));
        ui::SetDlgItemText(dialog, kColorCodeAfter, FormatColorCode(r->after));
        return 1;
    }
    case ui::WM_PAINT:
        if (ColorCodeRequest* r = RequestOf(dialog)) {
            PaintSwatches(dialog, *r);
            return 1;
        }
        return 0;
    case ui::WM_COMMAND: {
        ColorCodeRequest* r = RequestOf(dialog);
        const uint32_t id = ui::LoWord(wParam);
        if (id == static_cast<uint32_t>(kColorCodeAfter)) {
            uint32_t c = 0;
            // A half-typed code fails to parse and the swatch keeps the last valid colour. Cutting
            // to 64 units cannot make a long text valid, since exactly six are required.
            if (ParseColorCode(ui::GetDlgItemText(dialog, kColorCodeAfter).substr(0, 64), c)) {
                preview = c;
                ui::InvalidateRect(dialog, nullptr, false);
            }
            return 1;
        }
        if (id == ui::IDOK) {
            uint32_t c = 0;
            // Parsed again instead of taking preview, which may still hold an earlier colour while
            // the text is incomplete. On failure the dialog stays open.
            if (!ParseColorCode(ui::GetDlgItemText(dialog, kColorCodeAfter).substr(0, 64), c)) {
                platform::MessageBox(dialog, u"6桁の16進数を入力してください。", u"RektaViewer",
                                     platform::kMbOk | platform::kMbIconWarning);
                return 1;
            }
            if (r) r->after = c;
            ui::EndDialog(dialog, ui::IDOK);
            return 1;
        }
        if (id == ui::IDCANCEL) {
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        }
        return 0;
    }
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

bool ShowColorSettingsDialog(settings::AppSettings& app, platform::WindowHandle owner, double scaleX,
                             double scaleY) {
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    SetIniPath(block, settings::Text(app.iniPath));
    block.scaleX = scaleX > 0 ? scaleX : 1;
    block.scaleY = scaleY > 0 ? scaleY : 1;
    block.colorPicker = app.sharedSettings.ColorPicker ? 1 : 0;
    // The list measures its items before the dialog is told of its block.
    state.block = &block;
    const intptr_t result = RunSettingsDialog(kColorDialog, owner, ColorSettingsDialogProc, block);
    // The block is a local variable, so the shared pointer must not outlive this call.
    state.block = nullptr;
    // Also covers a run that ended without passing through the dialog's own closing handlers.
    DeleteListFont();
    // The shared value is reduced to 0 or 1 before comparing, so the setting is saved only when
    // the check box really changed it.
    if (block.colorPicker != (app.sharedSettings.ColorPicker ? 1 : 0)) {
        app.sharedSettings.ColorPicker = block.colorPicker;
        settings::SaveColorPicker(app, owner);
    }
    if (result != ui::IDOK) return false;
    app.windowSettings = block.settings;
    return true;
}

} // namespace dialogs
