/*
 * Fills the face, size and quality combos of settings pages and converts between a size and its
 * list entry. For faces, FillFaceList puts the combo's handle into the block, a GDI enumeration
 * adds the names that pass the filters, and the handle is cleared at the end, so a block serves
 * one list at a time. For sizes, FindSizeEntry turns a number into an index and ReadSizeText turns
 * a chosen text back into a number.
 */
#include "dialogs/font_lists.h"

#include <array>

#include "dialogs/dialog_numbers.h"
#include "dialogs/font_enum.h"
#include "dialogs/settings_dialog_block.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/numbers.h"

namespace dialogs {
namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

constexpr const char16_t* kShortSizes[] = {u"5",  u"6",  u"7",  u"8",  u"9",  u"10", u"10.5",
                                           u"11", u"12", u"13", u"14", u"16", u"18"};

// FindSizeEntry takes the first entry that fits, so "7" has to stand before "7.5" for a size of 7
// to find index 0.
constexpr const char16_t* kLongSizes[] = {u"7",  u"7.5",  u"8",  u"9",  u"10", u"10.5", u"11", u"12",
                                          u"13", u"13.5", u"14", u"15", u"16", u"16.5", u"17", u"18",
                                          u"20", u"22",   u"24", u"26", u"28", u"36",   u"48", u"72"};
// The position is the stored value, so a reordered table would give saved numbers another meaning.
constexpr const char16_t* kQualities[] = {u"クリアタイプ", u"アンチエイリアス",     u"デフォルト",
                                          u"ドラフト",     u"ノンアンチエイリアス", u"プルーフ"};

// Ends at the first null, or covers the whole array when there is none. The view points into the
// callback's argument and must not outlive the call.
std::u16string_view FaceOf(const gfx::EnumLogFontExW& font) {
    const std::u16string_view all(font.elfLogFont.lfFaceName, std::size(font.elfLogFont.lfFaceName));
    return all.substr(0, all.find(u'\0'));
}

std::u16string_view ScriptOf(const gfx::EnumLogFontExW& font) {
    const std::u16string_view all(font.elfScript, std::size(font.elfScript));
    return all.substr(0, all.find(u'\0'));
}

bool OfTheScript(const SettingsDialogBlock& b, const gfx::EnumLogFontExW& font) {
    const std::u16string_view charset = settings::Text(b.settings.Charset);
    return charset == u"全て" || charset == ScriptOf(font);
}

// A face comes once per character set, so the combo is searched before adding. That search ignores
// case: names differing in case alone share one entry.
void AddOnce(const SettingsDialogBlock& b, std::u16string_view face) {
    const std::u16string text(face);
    if (ui::SendMessage(b.fontCombo, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                        reinterpret_cast<intptr_t>(text.c_str())) == ui::CB_ERR)
        ui::SendMessage(b.fontCombo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()));
}

} // namespace

const std::span<const char16_t* const> kShortFontSizes(kShortSizes);
const std::span<const char16_t* const> kLongFontSizes(kLongSizes);
const std::span<const char16_t* const> kFontQualities(kQualities);

// Appends to what the list already holds. With three texts index 2 selects the last one, while 3
// or -1 clears the selection.
void FillIndexList(platform::WindowHandle page, int32_t comboId, std::span<const char16_t* const> texts,
                   int index) {
    for (const char16_t* t : texts)
        ui::SendDlgItemMessage(page, comboId, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
    const bool valid = index >= 0 && index < static_cast<int>(texts.size());
    ui::SendDlgItemMessage(page, comboId, ui::CB_SETCURSEL,
                           valid ? static_cast<uintptr_t>(index) : static_cast<uintptr_t>(-1), 0);
}

// Answers 1 on skipped faces too, since 0 would end the enumeration.
int FontEnumAddFaceByOrientation(const gfx::EnumLogFontExW* font, const gfx::TextMetricW*, uint32_t,
                                 intptr_t lParam) {
    const auto* b = reinterpret_cast<const SettingsDialogBlock*>(lParam);
    if (!font || !b) return 1;
    const std::u16string_view face = FaceOf(*font);
    if (face.empty() || face[0] == u'$') return 1;
    const bool verticalMain = b->settings.FaceNameMain[0] == u'@';
    if ((face[0] == u'@') == verticalMain && OfTheScript(*b, *font)) AddOnce(*b, face);
    return 1;
}

void FillFaceList(platform::WindowHandle page, int32_t comboId, SettingsDialogBlock& b,
                  std::u16string_view face, bool byOrientation) {
    b.fontCombo = ui::GetDlgItem(page, comboId);
    // The same window choice is repeated at the release, because a context must be released with
    // the window it was obtained from.
    gfx::HDC dc = ui::GetDC(b.ownerWindow ? b.ownerWindow : page);
    if (byOrientation) {
        platform::LogFontW filter{};
        filter.lfCharSet = gfx::DEFAULT_CHARSET;
        gfx::EnumFontFamiliesExW(dc, &filter, FontEnumAddFaceByOrientation, reinterpret_cast<intptr_t>(&b));
    } else {
        // Calls the overload of font_enum.h, which takes a device context first.
        FillFaceList(dc, b.fontCombo, settings::Text(b.settings.Charset));
    }
    if (dc) ui::ReleaseDC(b.ownerWindow ? b.ownerWindow : page, dc);
    const std::u16string text(face);
    intptr_t at = ui::SendMessage(b.fontCombo, ui::CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                                  reinterpret_cast<intptr_t>(text.c_str()));
    ui::SendMessage(b.fontCombo, ui::CB_SETCURSEL, at == ui::CB_ERR ? 0 : static_cast<uintptr_t>(at), 0);
    b.fontCombo = 0;
}

// A size with a fraction is first compared as whole text: 10.5 finds "10.5". Whole sizes, and
// fractions without an entry of their own, are matched by prefix: 10 in the short list gives index
// 5, "10", which stands before "10.5".
int32_t FindSizeEntry(std::span<const char16_t* const> sizes, double size) {
    const std::u16string exact = settings::FormatTrimmedNumber(size);
    for (size_t i = 0; i < sizes.size(); ++i)
        if (exact.find(u'.') != std::u16string::npos && exact == sizes[i]) return static_cast<int32_t>(i);
    const std::u16string whole = settings::FormatFixedNumber(size, 9, 0);
    for (size_t i = 0; i < sizes.size(); ++i)
        if (std::u16string_view(sizes[i]).starts_with(whole)) return static_cast<int32_t>(i);
    return -1;
}

// A size without a fitting entry leaves the list without a selection.
void FillSizeList(platform::WindowHandle page, int32_t comboId, std::span<const char16_t* const> sizes,
                  double size) {
    for (const char16_t* s : sizes)
        ui::SendDlgItemMessage(page, comboId, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(s));
    const int32_t at = FindSizeEntry(sizes, size);
    ui::SendDlgItemMessage(page, comboId, ui::CB_SETCURSEL, at < 0 ? static_cast<uintptr_t>(-1) : at, 0);
}

// Just the four listed fractions are read as decimals, so "10.5" gives 10.5; other text, such as
// "12", goes through the integer reader.
double ReadSizeText(std::u16string_view text) {
    text = text.substr(0, 5);
    for (std::u16string_view fractional : {u"7.5", u"10.5", u"13.5", u"16.5"})
        if (text == fractional) {
            double v = 0;
            ReadDoubleField(text, 5, v);
            return v;
        }
    int32_t whole = 0;
    ReadIntField(text, 5, whole);
    return whole;
}

} // namespace dialogs
