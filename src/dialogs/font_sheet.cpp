/*
 * Shows a two-page font property sheet on a working copy of a font set and writes the copy back
 * when the sheet is confirmed. ShowFontPropertySheet fills a FontSheetData on its stack, and both
 * page procedures reach it through the page's GWLP_USERDATA. Control notifications change the copy
 * at once, while leaving or applying a page runs a check that can hold the user there. Many
 * handlers rely on EN_CHANGE: writing an edit's text runs the same code as typing it. The sample's
 * font is a static handle shared by the functions here, and the changed flags come from comparing
 * the copy with the originals before these are overwritten.
 */
#include "dialogs/font_sheet.h"

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_numbers.h"
#include "dialogs/font_lists.h"
#include "dialogs/other_settings_sheet.h"
#include "dialogs/settings_dialog_block.h"
#include "dialogs/settings_pages.h"
#include "fonts/font_set.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/font_sheet.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/scale_context.h"

namespace dialogs {
namespace ui = platform::ui;
namespace gfx = platform::gfx;
using namespace resources;

namespace {

// Entry 0 of the script list and the filter value that lets all scripts pass. It is not held in
// d.charsets, hence the offset of one between that vector and the combo.
constexpr char16_t kAllScripts[] = u"全て";
// FontEnumAddCharset drops further scripts once this many are collected.
constexpr size_t kMaxScripts = 30;
// Longest text, in UTF-16 units, read from the size, spacing and rate edits.
constexpr int kSizeUnits = 5, kSpacingUnits = 8, kRateUnits = 12;
// Spacing runs from -20 to 20; the spin button and CheckFontPage share this limit.
constexpr int32_t kSpacingLimit = 20;
constexpr int32_t kBold = 700, kNormal = 400;
constexpr const char16_t* kKerningScopes[] = {u"テーブル由来", u"テーブル由来と区切り文字"};
// The index is what renderingMode holds: 5 is "Natural Symmetric", the choice of the defaults
// button.
constexpr const char16_t* kRenderingModes[] = {u"Default", u"Aliased",  u"GDI Classic",
                                               u"GDI Natural", u"Natural", u"Natural Symmetric"};
// The index is what pixelGeometry holds: 1 is "RGB".
constexpr const char16_t* kPixelGeometries[] = {u"FLAT", u"RGB", u"BGR"};

// Null until WM_INITDIALOG has stored the block; the page procedures answer 0 to messages that
// come earlier.
FontSheetData* DataOf(platform::WindowHandle page) {
    return reinterpret_cast<FontSheetData*>(ui::GetWindowLongPtr(page, ui::GWLP_USERDATA));
}

// For a property page the lParam of WM_INITDIALOG points to its PROPSHEETPAGE, whose own lParam
// carries the block's address. The page does not own the block, which must outlive it.
FontSheetData* KeepData(platform::WindowHandle page, intptr_t lParam) {
    const auto* p = reinterpret_cast<const ui::PropSheetPage*>(lParam);
    ui::SetWindowLongPtr(page, ui::GWLP_USERDATA, p ? p->lParam : 0);
    return DataOf(page);
}

std::u16string_view FaceOf(const platform::LogFontW& f) {
    return platform::FixedView(f.lfFaceName);
}

// LB_GETTEXT writes a terminator after the text, so one unit more than the reported length is
// reserved and cut off afterwards. An invalid index gives an empty string.
std::u16string ListText(platform::WindowHandle list, intptr_t index) {
    const intptr_t n = ui::SendMessage(list, ui::LB_GETTEXTLEN, static_cast<uintptr_t>(index), 0);
    if (n < 0) return {};
    std::u16string text(static_cast<size_t>(n) + 1, u'\0');
    ui::SendMessage(list, ui::LB_GETTEXT, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(text.data()));
    text.resize(platform::FixedLength(text.data(), text.size()));
    return text;
}

// The index of the entry that is exactly the text (the list's own search ignores case), or -1.
intptr_t FindExact(platform::WindowHandle list, std::u16string_view text) {
    const std::u16string t(text);
    intptr_t at = ui::SendMessage(list, ui::LB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1),
                                  reinterpret_cast<intptr_t>(t.c_str()));
    // The hit is read back and compared: a search for "abc" may find "ABC", which counts as
    // absent.
    if (at == ui::LB_ERR || ListText(list, at) != text) return -1;
    return at;
}

// Scrolls the list to the first entry beginning with the text (or to the top).
void ScrollToPrefix(platform::WindowHandle list, std::u16string_view text) {
    const std::u16string t(text);
    intptr_t at = t.empty() ? ui::LB_ERR
                            : ui::SendMessage(list, ui::LB_FINDSTRING, static_cast<uintptr_t>(-1),
                                              reinterpret_cast<intptr_t>(t.c_str()));
    // Scrolls without touching the selection; an empty text or a prefix without a match goes to
    // entry 0.
    ui::SendMessage(list, ui::LB_SETTOPINDEX, at == ui::LB_ERR ? 0 : static_cast<uintptr_t>(at), 0);
}

// Hands out a reference so that callers can replace the handle as well as read it.
gfx::HFONT& SampleFont() {
    static gfx::HFONT font = nullptr; // the sample's font lives until the next refresh or the page's end
    return font;
}

// Can be called repeatedly, because the handle is null after the first call: WM_DESTROY runs it,
// and ShowFontPropertySheet runs it again once the sheet has closed.
void FreeSampleFont() {
    if (SampleFont()) gfx::DeleteObject(SampleFont());
    SampleFont() = nullptr;
}

// Rebuilds the sample from d.font and d.charset. WM_SETFONT does not take ownership, so the handle
// is kept here. The edit receives the new font before the previous one is deleted; the other order
// would leave it with a deleted handle for a moment. A null font makes the edit use the system
// font.
void RefreshSample(platform::WindowHandle page, const FontSheetData& d) {
    gfx::HFONT font = gfx::CreateFontIndirectW(&d.font);
    const platform::WindowHandle sample = ui::GetDlgItem(page, kSampleEdit);
    ui::SendMessage(sample, ui::WM_SETFONT, reinterpret_cast<uintptr_t>(font), 1);
    ui::SetWindowText(sample, FontSampleText(platform::FixedView(d.charset)));
    FreeSampleFont();
    SampleFont() = font;
}

// The callback filters by d.vertical and d.charset and adds to d.faceList, so all three must be
// set before the enumeration. Emptying the list also drops its selection, which callers restore
// with SelectFace.
void RefillFaces(platform::WindowHandle page, FontSheetData& d) {
    d.faceList = ui::GetDlgItem(page, kFaceList);
    ui::SendMessage(d.faceList, ui::LB_RESETCONTENT, 0, 0);
    const platform::WindowHandle from = d.owner ? d.owner : page;
    gfx::HDC dc = ui::GetDC(from);
    platform::LogFontW filter{};
    filter.lfCharSet = gfx::DEFAULT_CHARSET;
    gfx::EnumFontFamiliesExW(dc, &filter, FontEnumAddFace, reinterpret_cast<intptr_t>(&d));
    if (dc) ui::ReleaseDC(from, dc);
}

// A face missing from the filtered list leaves no selection and just scrolls to names beginning
// with it; CheckFontPage refuses the page as long as that is so.
void SelectFace(platform::WindowHandle page, const FontSheetData& d) {
    const platform::WindowHandle list = ui::GetDlgItem(page, kFaceList);
    const intptr_t at = FindExact(list, FaceOf(d.font));
    ui::SendMessage(list, ui::LB_SETCURSEL, at < 0 ? static_cast<uintptr_t>(-1) : static_cast<uintptr_t>(at), 0);
    if (at < 0) ScrollToPrefix(list, FaceOf(d.font));
}

// Colour emoji need DirectWrite, and ligatures need both. The boxes are merely greyed: colorFont
// and ligature keep their values while DirectWrite is off.
void EnableEmojiBoxes(platform::WindowHandle page, const FontSheetData& d) {
    ui::EnableWindow(ui::GetDlgItem(page, kColorEmojiCheck), d.dwrite != 0);
    ui::EnableWindow(ui::GetDlgItem(page, kLigatureCheck), d.dwrite != 0 && d.colorFont != 0);
}

// Text equal to an entry selects it. Otherwise the list scrolls to the prefix for sizes above 7
// alone, so a typed "4" leaves it where it is although "48" begins with it.
void SelectSizeText(platform::WindowHandle page, std::u16string_view text, double size) {
    const platform::WindowHandle list = ui::GetDlgItem(page, kSizeList);
    const intptr_t at = FindExact(list, text);
    if (at >= 0) ui::SendMessage(list, ui::LB_SETCURSEL, static_cast<uintptr_t>(at), 0);
    else if (size > 7) ScrollToPrefix(list, text);
}

// 20 stays "20", 123 becomes "23" and -123 becomes "-23", since the C++ remainder keeps the sign
// of the dividend.
std::u16string SpacingText(int32_t spacing) {
    // A stored spacing far outside the range shows only its last two digits with its sign.
    if (spacing <= -100 || spacing >= 100) spacing %= 100;
    return platform::ToU16(spacing);
}

void Focus(platform::WindowHandle page, std::u16string_view text, int32_t id) {
    WarnAndFocus(page, text, id);
}

// Fills the page in order of dependence: the script comes first because it filters the faces, and
// the sample comes after the weight and the face are settled. Setting an edit's text raises
// EN_CHANGE, so the edit cases of FontPageCommand already run during the filling; d must be stored
// with the page before this call.
void InitFontPage(platform::WindowHandle page, FontSheetData& d) {
    // Registers the sheet, which is the page's parent, rather than the page itself.
    settings::SetCurrentDialogWindow(ui::GetParent(page));
    d.charsets.clear();
    {
        const platform::WindowHandle from = d.owner ? d.owner : page;
        gfx::HDC dc = ui::GetDC(from);
        platform::LogFontW filter{};
        filter.lfCharSet = gfx::DEFAULT_CHARSET;
        gfx::EnumFontFamiliesExW(dc, &filter, FontEnumAddCharset, reinterpret_cast<intptr_t>(&d));
        if (dc) ui::ReleaseDC(from, dc);
    }
    const platform::WindowHandle charsets = ui::GetDlgItem(page, kCharsetList);
    ui::SendMessage(charsets, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(kAllScripts));
    intptr_t selected = 0;
    for (size_t i = 0; i < d.charsets.size(); ++i) {
        ui::SendMessage(charsets, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(d.charsets[i].c_str()));
        // Entry 0 is kAllScripts, so script i stands at i + 1: the third script found is entry 3.
        if (d.charsets[i] == platform::FixedView(d.charset)) selected = static_cast<intptr_t>(i + 1);
    }
    ui::SendMessage(charsets, ui::CB_SETCURSEL, static_cast<uintptr_t>(selected), 0);
    // Without a match entry 0 is shown, and the filter is set to the same value before RefillFaces
    // uses it.
    if (selected == 0) platform::CopyToFixed(d.charset, kAllScripts);
    RefillFaces(page, d);
    for (const char16_t* s : kLongFontSizes)
        ui::SendDlgItemMessage(page, kSizeList, ui::LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(s));
    const std::u16string sizeText = FontSizeText(d.size, d.sizeFixed);
    ui::SetDlgItemText(page, kSizeEdit, sizeText);
    if (d.size > 7) SelectSizeText(page, sizeText, d.size);
    // Values other than 1 count as horizontal.
    SetCheckState(page, kVerticalRadio, d.vertical == 1);
    SetCheckState(page, kHorizontalRadio, d.vertical != 1);
    SetCheckState(page, kKerningCheck, d.kerning);
    FillIndexList(page, kKerningScopeList, kKerningScopes, d.kerningScope);
    ui::EnableWindow(ui::GetDlgItem(page, kKerningScopeList), d.kerning != 0);
    ui::SetDlgItemText(page, kSpacingEdit, SpacingText(d.spacing));
    SetCheckState(page, kDirectWriteCheck, d.dwrite);
    SetCheckState(page, kColorEmojiCheck, d.colorFont);
    SetCheckState(page, kLigatureCheck, d.ligature);
    EnableEmojiBoxes(page, d);
    // The quality list has six entries; a larger number is shown as the last one, while
    // d.antiAliasing itself stays unchanged.
    FillIndexList(page, kQualityList, kFontQualities, std::min<int>(d.antiAliasing, 5));
    SetCheckState(page, kBoldCheck, d.bold);
    // The bold flag decides the weight, replacing whatever weight the copied font carried.
    d.font.lfWeight = d.bold ? kBold : kNormal;
    ui::SetDlgItemText(page, kFaceEdit, FaceOf(d.font));
    SelectFace(page, d);
    RefreshSample(page, d);
    // Because the focus is set by hand, the page procedure has to answer 0 to WM_INITDIALOG; a
    // nonzero answer would let the dialog manager move it.
    ui::SetFocus(ui::GetDlgItem(page, kFaceEdit));
    ui::SendDlgItemMessage(page, kFaceEdit, ui::EM_SETSEL, 0, -1);
    if (d.sizeFixed)
        for (int32_t id : {kSizeEdit, kSizeList, kSpacingEdit})
            ui::EnableWindow(ui::GetDlgItem(page, id), false);
}

// The direction is stored before the refill, since FontEnumAddFace filters by it. The name then
// gains or loses its "@", so the same face can be found in the new list: "ABC" becomes "@ABC" for
// vertical text and turns back for horizontal.
void SwitchDirection(platform::WindowHandle page, FontSheetData& d, bool vertical) {
    d.vertical = vertical ? 1 : 0;
    RefillFaces(page, d);
    std::u16string face(FaceOf(d.font));
    // A face name field has 32 units with its terminator. A name of 30 units still has room for
    // the "@" (30 + 1 + 1 = 32); a longer one is left as it is.
    if (vertical && !face.starts_with(u'@') && face.size() <= 30) face.insert(face.begin(), u'@');
    if (!vertical && face.starts_with(u'@')) face.erase(face.begin());
    platform::CopyToFixed(d.font.lfFaceName, face);
    ui::SetDlgItemText(page, kFaceEdit, face);
    SelectFace(page, d);
    ui::SetFocus(ui::GetDlgItem(page, kFaceEdit));
    RefreshSample(page, d);
}

// Applies one control's change to d. Apart from the two list boxes the notification code is not
// looked at, so a case may also run for focus changes and must give the same result when repeated.
void FontPageCommand(platform::WindowHandle page, FontSheetData& d, int32_t id, uint32_t code) {
    switch (id) {
    case kHorizontalRadio:
    case kVerticalRadio:
        // Acts for the button that is checked now; its id then gives the direction.
        if (CheckState(page, id)) SwitchDirection(page, d, id == kVerticalRadio);
        return;
    case kCharsetList: {
        const std::u16string text = ui::GetDlgItemText(page, kCharsetList).substr(0, 31);
        // Unchanged text ends here, so opening and closing the list does not refill the faces.
        if (text.empty() || text == platform::FixedView(d.charset)) return;
        platform::CopyToFixed(d.charset, text);
        RefillFaces(page, d);
        SelectFace(page, d);
        RefreshSample(page, d);
        return;
    }
    case kFaceEdit: {
        const std::u16string text = ui::GetDlgItemText(page, kFaceEdit).substr(0, 31);
        // The typed name is stored even when no such face is listed; CheckFontPage refuses it when
        // the page is left or applied.
        platform::CopyToFixed(d.font.lfFaceName, text);
        const platform::WindowHandle list = ui::GetDlgItem(page, kFaceList);
        const intptr_t at = FindExact(list, text);
        // A partial name just scrolls the list. A full match refreshes the sample when the
        // selection moves, so text written by the kFaceList case, whose entry is selected already,
        // causes no second refresh here.
        if (at < 0) {
            ScrollToPrefix(list, text);
        } else if (ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0) != at) {
            ui::SendMessage(list, ui::LB_SETCURSEL, static_cast<uintptr_t>(at), 0);
            RefreshSample(page, d);
        }
        return;
    }
    case kFaceList: {
        // LB_SETCURSEL does not raise LBN_SELCHANGE, so a selection made by the edit case does not
        // come back here.
        if (code != ui::LBN_SELCHANGE) return;
        const platform::WindowHandle list = ui::GetDlgItem(page, kFaceList);
        const intptr_t at = ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0);
        if (at < 0) return;
        const std::u16string face = ListText(list, at);
        platform::CopyToFixed(d.font.lfFaceName, face);
        ui::SetDlgItemText(page, kFaceEdit, face);
        RefreshSample(page, d);
        return;
    }
    case kSizeEdit: {
        // A fixed size may have a fraction that ReadFontSizeText does not cover, so the displayed
        // text is not read back and d.size stays as it was given.
        if (d.sizeFixed) {
            d.sizeInvalid = 0;
            return;
        }
        const std::u16string text = ui::GetDlgItemText(page, kSizeEdit).substr(0, kSizeUnits);
        double size = 0;
        // Unreadable text raises the flag and leaves d.size at its last readable value.
        if (!ReadFontSizeText(text, size)) {
            d.sizeInvalid = 1;
            return;
        }
        d.sizeInvalid = 0;
        d.size = size;
        // Smaller sizes are stored without changing the sample, so the "1" typed on the way to
        // "12" does not shrink it. CheckFontPage refuses such a size if it remains.
        if (size >= 3) {
            d.font.lfHeight = FontHeightOfPoints(size, d.dpiY);
            RefreshSample(page, d);
        }
        SelectSizeText(page, text, size);
        return;
    }
    case kSizeList: {
        if (code != ui::LBN_SELCHANGE) return;
        const platform::WindowHandle list = ui::GetDlgItem(page, kSizeList);
        const intptr_t at = ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0);
        // Writing the edit raises EN_CHANGE, and the kSizeEdit case reads the size into d from
        // there; this case does not set d.size itself.
        if (at >= 0) ui::SetDlgItemText(page, kSizeEdit, ListText(list, at));
        RefreshSample(page, d);
        return;
    }
    case kKerningCheck:
        d.kerning = CheckState(page, id);
        ui::EnableWindow(ui::GetDlgItem(page, kKerningScopeList), d.kerning != 0);
        return;
    case kKerningScopeList:
        if (SelectedIndex(page, id) >= 0) d.kerningScope = static_cast<int16_t>(SelectedIndex(page, id));
        return;
    case kSpacingEdit: {
        int32_t v = 0;
        // d.spacing takes v even when the reading fails; the flag is what holds the page then.
        d.spacingInvalid = ReadIntField(ui::GetDlgItemText(page, kSpacingEdit), kSpacingUnits, v) ? 0 : 1;
        d.spacing = v;
        return;
    }
    case kQualityList: {
        const int i = SelectedIndex(page, id);
        if (i < 0) return;
        d.antiAliasing = static_cast<int16_t>(i);
        // antiAliasing is the stored option and lfQuality the GDI value derived from it, so the
        // two have to change together.
        d.font.lfQuality = fonts::QualityOfOption(d.antiAliasing);
        RefreshSample(page, d);
        return;
    }
    case kBoldCheck:
        d.bold = CheckState(page, id);
        d.font.lfWeight = d.bold ? kBold : kNormal;
        RefreshSample(page, d);
        return;
    case kDirectWriteCheck:
        d.dwrite = CheckState(page, id);
        EnableEmojiBoxes(page, d);
        return;
    case kColorEmojiCheck:
        d.colorFont = CheckState(page, id);
        EnableEmojiBoxes(page, d);
        return;
    case kLigatureCheck:
        d.ligature = CheckState(page, id);
        return;
    default:
        return;
    }
}

// Tests face, size and spacing in this order and puts the focus on the first one refused. The
// limits are tested here rather than during typing, so that partial numbers can be entered: 3 to
// 100 points and -20 to 20 for the spacing, ends included.
bool CheckFontPage(platform::WindowHandle page, FontSheetData& d) {
    if (FindExact(ui::GetDlgItem(page, kFaceList), FaceOf(d.font)) < 0) {
        Focus(page, u"フォントが選択されていません。 ", kFaceEdit);
        return false;
    }
    if (d.size > 100 || d.size < 3) d.sizeInvalid = 1;
    if (d.sizeInvalid) {
        Focus(page, u"数値が正しく入力されていません。 ", kSizeEdit);
        return false;
    }
    if (d.spacing < -kSpacingLimit || d.spacing > kSpacingLimit) d.spacingInvalid = 1;
    if (d.spacingInvalid) {
        Focus(page, u"数値が正しく入力されていません。 ", kSpacingEdit);
        return false;
    }
    // The script names serve to fill the combo at initialisation, so they can go once the page has
    // passed.
    d.charsets.clear();
    return true;
}

// The three rendering numbers of the detail page: edit, track bar, field, flag, range and message.
struct RateField {
    // The member pointers let one loop serve the three rates: with the first row, d.*r.field is
    // d.gamma and d.*r.invalid is d.gammaInvalid.
    int32_t edit, track;
    float FontSheetData::*field;
    int16_t FontSheetData::*invalid;
    // Accepted range in the field's own unit, ends included; the track bars count in hundredths of
    // it.
    double low, high;
    int digits;
    const char16_t* rangeMessage;
};
// The limits have to agree with the track ranges set in DirectWriteDetailDialogProc: gamma 1 to 3
// here is 100 to 300 there.
constexpr RateField kRates[] = {
    {kGammaEdit, kGammaTrack, &FontSheetData::gamma, &FontSheetData::gammaInvalid, 1, 3, 3,
     u"1.00から3.00の範囲で入力して下さい。"},
    {kContrastEdit, kContrastTrack, &FontSheetData::enhancedContrast, &FontSheetData::contrastInvalid, 0, 10, 4,
     u"0から10.00の範囲で入力して下さい。"},
    {kClearTypeEdit, kClearTypeTrack, &FontSheetData::clearTypeLevel, &FontSheetData::clearTypeInvalid, 0, 1, 3,
     u"0から1.00の範囲で入力して下さい。"},
};

// Each text written raises EN_CHANGE, and DetailCommand reads it back into the field. That is also
// how a preset clears the invalid flag left by earlier input.
void WriteRates(platform::WindowHandle page, const FontSheetData& d) {
    for (const RateField& r : kRates)
        ui::SetDlgItemText(page, r.edit, settings::FormatFixedNumber(d.*r.field, r.digits, 2));
}

void SelectDetailLists(platform::WindowHandle page, const FontSheetData& d) {
    ui::SendDlgItemMessage(page, kRenderingModeList, ui::CB_SETCURSEL, static_cast<uintptr_t>(d.renderingMode), 0);
    ui::SendDlgItemMessage(page, kPixelGeometryList, ui::CB_SETCURSEL, static_cast<uintptr_t>(d.pixelGeometry), 0);
}

// Tells whether the id belongs to one of the controls handled here; the page procedure turns this
// into its answer.
bool DetailCommand(platform::WindowHandle page, FontSheetData& d, int32_t id) {
    if (id == kRenderingModeList || id == kPixelGeometryList) {
        const int i = SelectedIndex(page, id);
        if (i >= 0) (id == kRenderingModeList ? d.renderingMode : d.pixelGeometry) = static_cast<int16_t>(i);
        return true;
    }
    if (id == kDirectWriteDefaults) {
        // 5 and 1 are list indices, "Natural Symmetric" and "RGB". The fields are set first
        // because the two calls below show what d holds.
        d.renderingMode = 5;
        d.gamma = 1.8f;
        d.enhancedContrast = 0.5f;
        d.clearTypeLevel = 1.0f;
        d.pixelGeometry = 1;
        SelectDetailLists(page, d);
        WriteRates(page, d);
        return true;
    }
    for (const RateField& r : kRates) {
        if (id != r.edit) continue;
        double v = 0;
        const bool ok = ReadDoubleField(ui::GetDlgItemText(page, r.edit), kRateUnits, v);
        // Stored even when unreadable or out of range; CheckDetailPage holds the page in both
        // cases.
        d.*r.field = static_cast<float>(v);
        d.*r.invalid = ok ? 0 : 1;
        // The track bar follows values within the range alone. Adding 0.001 makes up for binary
        // fractions just below their decimal: 1.15 * 100 is slightly less than 115 and would be
        // cut to 114, while 1.151 * 100 is cut to 115.
        if (ok && v >= r.low && v <= r.high)
            ui::SendDlgItemMessage(page, r.track, ui::TBM_SETPOS, 1, static_cast<intptr_t>((v + 0.001) * 100));
        return true;
    }
    return false;
}

// WM_HSCROLL names the track bar by its window handle, so the rate is found by comparing handles.
// The position is asked from the control because wParam carries it for some scroll codes only.
// Position 180 gives 1.8, and writing the edit then runs the rate's case in DetailCommand.
void DetailTrack(platform::WindowHandle page, FontSheetData& d, platform::WindowHandle track) {
    for (const RateField& r : kRates) {
        if (ui::GetDlgItem(page, r.track) != track) continue;
        const auto pos = ui::SendMessage(track, ui::TBM_GETPOS, 0, 0);
        d.*r.field = static_cast<float>(static_cast<double>(pos) / 100);
        ui::SetDlgItemText(page, r.edit, settings::FormatFixedNumber(d.*r.field, r.digits, 2));
    }
}

// Goes through the rates twice, so unreadable text is reported before a range error: with gamma at
// 5 and an unreadable contrast, the contrast is refused first.
bool CheckDetailPage(platform::WindowHandle page, FontSheetData& d) {
    for (const RateField& r : kRates)
        if (d.*r.invalid) {
            Focus(page, u"数値が正しく入力されていません。 ", r.edit);
            return false;
        }
    // The limits are whole numbers, which a float holds exactly, so a value at the very end of a
    // range passes.
    for (const RateField& r : kRates)
        if (d.*r.field < r.low || d.*r.field > r.high) {
            Focus(page, r.rangeMessage, r.edit);
            return false;
        }
    return true;
}

// Serves both pages, which differ in their check. Answering 1 to PSN_KILLACTIVE or PSN_APPLY keeps
// the user on the page. PSN_RESET, sent on cancel, runs no check.
intptr_t AnswerPageNotify(platform::WindowHandle page, FontSheetData& d, intptr_t lParam,
                          bool (*check)(platform::WindowHandle, FontSheetData&)) {
    switch (NotifyCode(lParam)) {
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        return PageAnswer(page, check(page, d) ? 0 : 1);
    case ui::PSN_RESET:
        d.charsets.clear();
        return PageAnswer(page, 0);
    case ui::PSN_SETACTIVE:
        return PageAnswer(page, 0);
    default:
        return 0;
    }
}

} // namespace

// Reads the four listed fractions as decimals and other text as an integer: "10.5" gives 10.5 and
// "12" gives 12. size is written on failure too, as 0 for empty text, so callers must look at the
// result before using it.
bool ReadFontSizeText(std::u16string_view text, double& size) {
    text = text.substr(0, kSizeUnits);
    for (std::u16string_view fractional : {u"7.5", u"10.5", u"13.5", u"16.5"})
        if (text == fractional) return ReadDoubleField(text, kSizeUnits, size);
    int32_t whole = 0;
    const bool ok = !text.empty() && ReadIntField(text, kSizeUnits, whole);
    size = whole;
    return ok;
}

// Gives the texts that ReadFontSizeText and the size list use for the four fractions. Comparing
// doubles for equality works because halves are exact in binary. Other sizes show no decimals, or
// six when the size is fixed.
std::u16string FontSizeText(double size, bool sizeFixed) {
    for (const char16_t* fractional : {u"10.5", u"7.5", u"13.5", u"16.5"}) {
        double v = 0;
        ReadDoubleField(fractional, kSizeUnits, v);
        if (size == v) return fractional;
    }
    return sizeFixed ? settings::FormatFixedNumber(size, 12, 6) : settings::FormatFixedNumber(size, 6, 0);
}

// Looks up the script name as the enumeration gives it; a name not in the table gets a plain Latin
// sample. The views refer to static text, so they stay valid after the call.
std::u16string_view FontSampleText(std::u16string_view charset) {
    struct Sample {
        std::u16string_view charset, text;
    };
    static constexpr Sample kSamples[] = {
        {u"全て", u"AaBb\r\nHello"},
        {u"欧文", u"AaBb\r\nHello"},
        {u"日本語", u"AaBb\r\nあぁ\r\nアァ\r\n亜宇"},
        {u"キリル言語", u"AaBb\r\nЯчайка."},
        {u"中央ヨーロッパ言語", u"AaBb\r\nŠšŚś\r\nŤťŽž"},
        {u"ハングル", u"AaBb\r\n안녕하십니까"},
        {u"ハングル (Johab)", u"AaBb\r\n안녕하십니까"},
        {u"アラビア語", u"AaBb\r\nالسلام عليكم"},
        {u"ヘブライ語", u"AaBb\r\nערב טוב"},
        {u"トルコ語", u"AaBb\r\nİyi akşamlar"},
        {u"タイ語", u"AaBb\r\nสวัสดี ครับ/ค่ะ"},
        {u"ベトナム語", u"AaBb\r\nChào anh."},
        {u"バルト言語", u"AaBb\r\nAčiū"},
        {u"ギリシャ語", u"AaBb\r\nΚαλημέρα σας."},
        {u"シンボル", u"abcdefg\r\nABCDEFG"},
    };
    for (const Sample& s : kSamples)
        if (s.charset == charset) return s.text;
    return u"AaBb\r\nCcDd";
}

// A negative height asks GDI for the character height instead of the cell height. 12 points at 96
// dpi give -12 * 96 / 72 = -16.
int32_t FontHeightOfPoints(double size, double dpiY) {
    return settings::RoundHalfAway(-size * dpiY / 72.0);
}

// Collects distinct script names in the order of the enumeration, which becomes the order of the
// combo. A script found with "$" faces alone is not offered. Skipped faces also answer 1, as 0
// would end the enumeration.
int FontEnumAddCharset(const gfx::EnumLogFontExW* font, const gfx::TextMetricW*, uint32_t, intptr_t lParam) {
    auto* d = reinterpret_cast<FontSheetData*>(lParam);
    if (!font || !d) return 1;
    const std::u16string_view face = platform::FixedView(font->elfLogFont.lfFaceName);
    if (face.starts_with(u'$')) return 1;
    const std::u16string script(platform::FixedView(font->elfScript));
    if (d->charsets.size() >= kMaxScripts ||
        std::find(d->charsets.begin(), d->charsets.end(), script) != d->charsets.end())
        return 1;
    d->charsets.push_back(script);
    return 1;
}

int FontEnumAddFace(const gfx::EnumLogFontExW* font, const gfx::TextMetricW*, uint32_t, intptr_t lParam) {
    auto* d = reinterpret_cast<FontSheetData*>(lParam);
    if (!font || !d) return 1;
    const std::u16string_view face = platform::FixedView(font->elfLogFont.lfFaceName);
    if (face.empty() || face.starts_with(u'$')) return 1;
    // Vertical text takes just the "@" faces and horizontal text just the others: "@ABC" with
    // vertical 0 compares true with false and is skipped.
    if (face.starts_with(u'@') != (d->vertical == 1)) return 1;
    const std::u16string_view charset = platform::FixedView(d->charset);
    if (charset != kAllScripts && charset != platform::FixedView(font->elfScript)) return 1;
    // A face is reported once per character set, so it is added if its exact name is not in the
    // list yet.
    if (FindExact(d->faceList, face) < 0) {
        const std::u16string text(face);
        ui::SendMessage(d->faceList, ui::LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()));
    }
    return 1;
}

intptr_t FontPageDialogProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        if (FontSheetData* d = KeepData(page, lParam)) InitFontPage(page, *d);
        return 0; // the focus is set
    }
    FontSheetData* d = DataOf(page);
    if (!d) return 0;
    switch (msg) {
    case ui::WM_COMMAND:
        FontPageCommand(page, *d, static_cast<int32_t>(ui::LoWord(wParam)), ui::HiWord(wParam));
        return 1;
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        // The spin button steps the number in the edit, so a typed value is the starting point;
        // writing the result updates d.spacing through EN_CHANGE. Answering 1 stops the control
        // from making its own change. This test has to precede AnswerPageNotify, which does not
        // know the code.
        if (h && h->code == ui::UDN_DELTAPOS && h->idFrom == static_cast<uintptr_t>(kSpacingSpin)) {
            int32_t v = 0;
            if (ReadIntField(ui::GetDlgItemText(page, kSpacingEdit), kSpacingUnits, v)) {
                // A negative delta counts as up: 3 becomes 4, and 20 stays 20.
                const bool up = reinterpret_cast<const ui::NmUpDown*>(lParam)->delta < 0;
                v = up ? std::min(v + 1, kSpacingLimit) : std::max(v - 1, -kSpacingLimit);
                ui::SetDlgItemText(page, kSpacingEdit, platform::ToU16(v));
            } else {
                d->spacingInvalid = 1;
            }
            return PageAnswer(page, 1);
        }
        return AnswerPageNotify(page, *d, lParam, CheckFontPage);
    }
    case ui::WM_DESTROY:
        FreeSampleFont();
        return 0;
    default:
        return 0;
    }
}

intptr_t DirectWriteDetailDialogProc(platform::WindowHandle page, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        FontSheetData* d = KeepData(page, lParam);
        if (!d) return 1;
        FillIndexList(page, kRenderingModeList, kRenderingModes, d->renderingMode);
        FillIndexList(page, kPixelGeometryList, kPixelGeometries, d->pixelGeometry);
        // Track positions are hundredths of the rates, so contrast 0 to 10 becomes 0 to 1000.
        const struct {
            int32_t track, low, high;
        } ranges[] = {{kGammaTrack, 100, 300}, {kContrastTrack, 0, 1000}, {kClearTypeTrack, 0, 100}};
        // Ranges come before positions, because a track bar limits a position to the range it has
        // at that moment.
        for (const auto& r : ranges) {
            const platform::WindowHandle track = ui::GetDlgItem(page, r.track);
            ui::SendMessage(track, ui::TBM_SETRANGEMIN, 0, r.low);
            ui::SendMessage(track, ui::TBM_SETRANGEMAX, 0, r.high);
            ui::SendMessage(track, ui::TBM_SETTICFREQ, 10, 0);
            ui::SendMessage(track, ui::TBM_SETPAGESIZE, 0, 1);
        }
        for (const RateField& r : kRates)
            ui::SendDlgItemMessage(page, r.track, ui::TBM_SETPOS, 1, static_cast<intptr_t>(d->*r.field * 100));
        WriteRates(page, *d);
        return 1;
    }
    FontSheetData* d = DataOf(page);
    if (!d) return 0;
    switch (msg) {
    case ui::WM_COMMAND:
        return DetailCommand(page, *d, static_cast<int32_t>(ui::LoWord(wParam))) ? 1 : 0;
    case ui::WM_HSCROLL:
        DetailTrack(page, *d, static_cast<platform::WindowHandle>(lParam));
        return 1;
    case ui::WM_NOTIFY:
        return AnswerPageNotify(page, *d, lParam, CheckDetailPage);
    default:
        return 0;
    }
}

// Returns false when the sheet is not confirmed, with set and values untouched and both flags 0.
// When confirmed, the set is rewritten in any case, while the rendering values are copied if one
// of their group differs; the flags tell the caller which group did.
bool ShowFontPropertySheet(fonts::FontSet& set, platform::WindowHandle owner, const settings::ScaleContext& sc,
                           uint8_t autoAdjustment, FontSheetValues& values, uint8_t& fontChanged,
                           uint8_t& renderingChanged) {
    fontChanged = renderingChanged = 0;
    FontSheetData d;
    d.font = set.logFont;
    d.vertical = fonts::IsVerticalFontSet(set) ? 1 : 0;
    d.size = set.FontSizeMain;
    d.bold = set.FaceMainBold;
    d.kerning = set.Kerning;
    d.kerningScope = set.KerningScope;
    d.spacing = set.Spacing;
    d.antiAliasing = set.AntiAliasing;
    platform::CopyToFixed(d.charset, platform::FixedView(set.Charset));
    d.owner = owner;
    // Falls back to 96 dpi, so that heights are not computed with zero or a negative resolution.
    d.dpiY = sc.conversionDpiY > 0 ? sc.conversionDpiY : 96;
    d.sizeFixed = autoAdjustment;
    d.dwrite = values.dwrite;
    d.colorFont = values.colorFont;
    d.ligature = values.ligature;
    d.renderingMode = values.renderingMode;
    d.gamma = values.gamma;
    d.enhancedContrast = values.enhancedContrast;
    d.clearTypeLevel = values.clearTypeLevel;
    d.pixelGeometry = values.pixelGeometry;

    const SheetPage pages[] = {{kFontPage, FontPageDialogProc, u"フォント"},
                               {kDirectWriteDetailPage, DirectWriteDetailDialogProc, u"DirectWrite詳細"}};
    // The pages work directly on d, so it has to stay alive until this call returns.
    const bool ok = RunSettingsSheet(reinterpret_cast<intptr_t>(&d), owner, u"フォント", pages);
    FreeSampleFont();
    if (!ok) return false;

    const std::u16string_view face = FaceOf(d.font);
    // Has to run before the set is overwritten below, as it compares against the set's old fields.
    // The DirectWrite switch is compared with set.DWriteFlag here and with values.dwrite in the
    // next test, so one click on it can raise both flags.
    if (d.vertical != (fonts::IsVerticalFontSet(set) ? 1 : 0) || face != FaceOf(set.logFont) ||
        platform::FixedView(d.charset) != platform::FixedView(set.Charset) || d.size != set.FontSizeMain ||
        d.bold != set.FaceMainBold || d.kerning != set.Kerning || d.kerningScope != set.KerningScope ||
        d.spacing != set.Spacing || d.antiAliasing != set.AntiAliasing || d.dwrite != set.DWriteFlag ||
        d.colorFont != set.ColorFont || d.ligature != set.Ligature) {
        values.colorFont = d.colorFont;
        values.ligature = d.ligature;
        fontChanged = 1;
    }
    if (d.renderingMode != values.renderingMode || d.gamma != values.gamma ||
        d.enhancedContrast != values.enhancedContrast || d.clearTypeLevel != values.clearTypeLevel ||
        d.pixelGeometry != values.pixelGeometry || d.dwrite != values.dwrite) {
        values.renderingMode = d.renderingMode;
        values.gamma = d.gamma;
        values.enhancedContrast = d.enhancedContrast;
        values.clearTypeLevel = d.clearTypeLevel;
        values.pixelGeometry = d.pixelGeometry;
        values.dwrite = d.dwrite;
        renderingChanged = 1;
    }
    platform::CopyToFixed(set.logFont.lfFaceName, face);
    platform::CopyToFixed(set.Charset, platform::FixedView(d.charset));
    set.FaceMainBold = d.bold;
    set.Kerning = d.kerning;
    set.KerningScope = d.kerningScope;
    set.Spacing = d.spacing;
    set.AntiAliasing = d.antiAliasing;
    set.FontSizeMain = d.size;
    set.DWriteFlag = d.dwrite;
    set.ColorFont = d.colorFont;
    set.Ligature = d.ligature;
    const bool atFace = face.starts_with(u'@');
    // Escapement counts in tenths of a degree, so 2700 is 270 degrees. It follows the "@" of the
    // face, whereas the writing mode follows the chosen direction.
    set.logFont.lfEscapement = atFace ? 2700 : 0;
    set.writingMode = d.vertical ? fonts::kVerticalWritingMode : fonts::kHorizontalWritingMode;
    values.vertical = d.vertical;
    // Derived from d.size once more, because the size edit leaves lfHeight alone while the size is
    // fixed. 10.5 points at 96 dpi give -14.
    set.logFont.lfHeight = FontHeightOfPoints(d.size, d.dpiY);
    set.logFont.lfWeight = d.bold ? kBold : kNormal;
    set.logFont.lfQuality = fonts::QualityOfOption(d.antiAliasing);
    return true;
}

} // namespace dialogs
