// The page setup sheet: its four page procedures over one PageSetupState, and the copy back on OK.
#include "pageview/page_setup_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "pageview/page_format.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/page_setup_dialogs.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"
#include "settings/scale_context.h"

namespace pageview {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Runs a four-page property sheet for a page format on a working copy, so the caller's format
// stays untouched until the sheet closes with a positive result. ShowPageSetupSheet fills the
// shared state and passes its address to each page, whose procedure stores it with the window on
// WM_INITDIALOG and fetches it again for later messages. Edits go into the state as they are
// typed, together with an error flag per number field. The flags and ranges are tested when a page
// is left or the sheet is applied, and a bad value keeps the user there. Pages also change each
// other's values, so two of them refresh their controls on PSN_SETACTIVE.
constexpr const char16_t* kUnits[] = {u"センチメートル", u"インチ"};
constexpr const char16_t* kDirections[] = {u"横書き", u"縦書き"};
// The list index is what Pattern stores, and EnableIntervals tests the same numbers, so the order
// here can't change alone.
constexpr const char16_t* kPatterns[] = {u"段組み無し",
                                         u"横２段組み",
                                         u"横３段組み",
                                         u"縦２段組み",
                                         u"縦３段組み",
                                         u"縦横２段組み（縦方向優先）",
                                         u"縦横２段組み（横方向優先）"};
// PageNumberPosition stores the index into this list, so existing formats depend on the order.
constexpr const char16_t* kPositions[] = {u"ページ下中央",       u"ページ下左",        u"ページ下右",
                                          u"ページ上中央",       u"ページ上左",        u"ページ上右",
                                          u"奇数右上・偶数左上", u"奇数左上・偶数右上"};
// PrintMode stores the index. The code tests 2 and 3 by number as the two booklet modes, and 1 as
// the mode that forces the margin swap.
constexpr const char16_t* kPrintModes[] = {u"標準", u"袋綴じ", u"中綴じ（右開き）…横書き用",
                                           u"中綴じ（左開き）…縦書き用"};
// NumOfPage stores the index, not the count shown: 0 is the first entry, 3 stands for "12" and 10
// for "40".
constexpr const char16_t* kBookletSizes[] = {u"すべて", u"4",  u"8",  u"12", u"16", u"20",
                                             u"24",     u"28", u"32", u"36", u"40"};
// The position in this array is the PageSizeSel value: 0 to 4 for the fixed papers, 5 spread, 6
// screen, 7 custom. CheckPaper walks it by index and the click handler turns a button id back into
// an index, so order and length must match both.
constexpr int32_t kPaperButtons[] = {kPaperA3, kPaperB4,           kPaperA4,           kPaperB5,
                                     kPaperA5, kSpreadPaperButton, kScreenPaperButton, kCustomPaperButton};
constexpr double kMaxThousandths = 2147483647.0;

// Gives null until Keep has run. A dialog gets some messages before WM_INITDIALOG, which is why
// each page procedure tests the result before using it.
PageSetupState* StateOf(ui::WindowHandle page) {
    return reinterpret_cast<PageSetupState*>(ui::GetWindowLongPtr(page, ui::GWLP_USERDATA));
}

// For a property page the lParam of WM_INITDIALOG points to its page description, and that
// description's own lParam carries the PageSetupState address given in ShowPageSetupSheet. Without
// a description 0 is stored, and StateOf then gives null.
void Keep(ui::WindowHandle page, ui::WindowHandle sheet, intptr_t lParam) {
    const auto* psp = reinterpret_cast<const ui::PropSheetPage*>(lParam);
    ui::SetWindowLongPtr(page, ui::GWLP_USERDATA, psp ? psp->lParam : 0);
    (void)sheet;
}

// Adds the items in array order, so the combo box index equals the array index, provided the box
// is unsorted. CB_SETCURSEL sends no selection notification, so filling a list doesn't come back
// as a user's choice.
void Fill(ui::WindowHandle page, int32_t id, const char16_t* const* items, size_t n, int selected) {
    for (size_t i = 0; i < n; ++i)
        ui::SendDlgItemMessage(page, id, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(items[i]));
    ui::SendDlgItemMessage(page, id, ui::CB_SETCURSEL, static_cast<uintptr_t>(selected), 0);
}

// Gives -1 when nothing is selected. Callers test for that before storing the index.
int Selected(ui::WindowHandle page, int32_t id) {
    return static_cast<int>(ui::SendDlgItemMessage(page, id, ui::CB_GETCURSEL, 0, 0));
}

void Enable(ui::WindowHandle page, int32_t id, bool on) {
    ui::EnableWindow(ui::GetDlgItem(page, id), on);
}

void Check(ui::WindowHandle page, int32_t id, bool on) {
    ui::CheckDlgButton(page, id, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

bool Checked(ui::WindowHandle page, int32_t id) {
    return ui::IsDlgButtonChecked(page, id) == ui::BST_CHECKED;
}

// Writes a field's text without the edit's own notification changing the state again.
void Show(PageSetupState& s, ui::WindowHandle page, int32_t id, const std::u16string& text) {
    // The edit sends its change notification from inside SetDlgItemText, so the flag has to be up
    // just for that call. Without it the command handlers would read the formatted text back into
    // the state, and a size field could switch the chosen paper to custom.
    s.refreshing = true;
    ui::SetDlgItemText(page, id, text);
    s.refreshing = false;
}

void ShowLength(PageSetupState& s, ui::WindowHandle page, int32_t id, double v) {
    Show(s, page, id, settings::FormatFixedNumber(v, 6, 3));
}

void ShowCount(PageSetupState& s, ui::WindowHandle page, int32_t id, int v) {
    Show(s, page, id, platform::Utf8ToUtf16(std::to_string(v)));
}

int Warn(ui::WindowHandle page, const char16_t* text, uint32_t icon = platform::kMbIconWarning) {
    return platform::MessageBox(page, text, u"RektaViewer", platform::kMbOk | icon);
}

// Focuses a field with its text selected.
void FocusField(ui::WindowHandle page, int32_t id) {
    ui::WindowHandle field = ui::GetDlgItem(page, id);
    ui::SetFocus(field);
    // The range 0 to -1 selects the whole text, so the next key replaces the bad entry.
    ui::SendMessage(field, ui::EM_SETSEL, 0, -1);
}

// The page refuses to be left (PSN_KILLACTIVE) or the sheet to close (PSN_APPLY).
intptr_t Refuse(ui::WindowHandle page, int32_t code) {
    // A dialog procedure's notification answer travels in DWLP_MSGRESULT; the returned 1 just says
    // that it was set. PSN_KILLACTIVE takes any nonzero value as a refusal, while PSN_APPLY needs
    // its own code, which keeps the current page in front.
    ui::SetWindowLongPtr(page, ui::DWLP_MSGRESULT,
                         code == ui::PSN_APPLY ? ui::PSNRET_INVALID_NOCHANGEPAGE : intptr_t{1});
    return 1;
}

// PSNRET_NOERROR is zero, so the same answer lets a page be applied, left or activated, and the
// procedures use it for all three notifications.
intptr_t Accept(ui::WindowHandle page) {
    ui::SetWindowLongPtr(page, ui::DWLP_MSGRESULT, ui::PSNRET_NOERROR);
    return 1;
}

// Reads a field into value with its error flag; a clean number clears the flag.
void ReadInto(ui::WindowHandle page, int32_t id, double& value, int16_t& error) {
    if (std::optional<double> v = ReadFieldNumber(ui::GetDlgItemText(page, id))) {
        value = *v;
        error = 0;
    } else {
        // The part before the junk is kept, as the field reads it.
        const std::u16string text = ui::GetDlgItemText(page, id).substr(0, 8);
        value = settings::ParseDecimal(text);
        // Junk with a huge number in front is stored as 0, which keeps value x 1000 within 32 bits
        // for later rounding.
        if (std::fabs(value) * 1000.0 > kMaxThousandths) value = 0;
        error = 1;
    }
}

// Reads a whole count from the first four characters, so "12345" gives 1234 and the result lies
// between -999 and 9999. An empty text gives 0, which the range test on leaving the page turns
// down. A sign without digits, trailing junk and non-ASCII digits give no value.
std::optional<int> ReadCount(std::u16string_view text) {
    const std::u16string t(text.substr(0, std::min<size_t>(text.size(), 4)));
    if (t.empty()) return 0;
    std::string ascii;
    for (char16_t c : t) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    char* end = nullptr;
    const long v = std::strtol(ascii.c_str(), &end, 10);
    if (end != ascii.c_str() + ascii.size()) return std::nullopt;
    return static_cast<int>(v);
}

// ---- Page 1 ----

void ShowSize(PageSetupState& s, ui::WindowHandle page) {
    ShowLength(s, page, kWidthEdit, s.PageSizeX);
    ShowLength(s, page, kHeightEdit, s.PageSizeY);
}

void ShowAllLengths(PageSetupState& s, ui::WindowHandle page) {
    ShowSize(s, page);
    ShowLength(s, page, kTopEdit, s.PageMargineTop);
    ShowLength(s, page, kLeftEdit, s.PageMargineLeft);
    ShowLength(s, page, kRightEdit, s.PageMargineRight);
    ShowLength(s, page, kBottomEdit, s.PageMargineBottom);
    ShowLength(s, page, kIntervalXEdit, s.IntervalX);
    ShowLength(s, page, kIntervalYEdit, s.IntervalY);
}

void CheckPaper(ui::WindowHandle page, int sel) {
    for (int i = 0; i < 8; ++i)
        Check(page, kPaperButtons[i], i == sel);
}

void CheckOrientation(ui::WindowHandle page, int16_t way) {
    Check(page, kPortrait, way == 0);
    Check(page, kLandscape, way != 0);
}

// Side-by-side columns (1, 2) need the X interval, stacked ones (3, 4) the Y interval, and the
// two-way patterns (5, 6) both. Pattern 0 disables both pairs. The stored intervals aren't
// changed, so they come back when a pattern needs them again.
void EnableIntervals(ui::WindowHandle page, int16_t pattern) {
    const bool across = pattern == 1 || pattern == 2 || pattern == 5 || pattern == 6;
    const bool down = pattern == 3 || pattern == 4 || pattern == 5 || pattern == 6;
    Enable(page, kIntervalXEdit, across);
    Enable(page, kIntervalXSpin, across);
    Enable(page, kIntervalYEdit, down);
    Enable(page, kIntervalYSpin, down);
}

void EnablePageNumberOptions(ui::WindowHandle page, bool on) {
    Enable(page, kTotalPageCheck, on);
    Enable(page, kPageNumberPositionList, on);
}

// Booklets go on landscape paper, so a change to portrait drops the booklet mode. The mode is
// reset before the message appears; a later call finds mode 0 and stays silent, so typing on in a
// size field doesn't repeat the message.
void CancelBooklet(PageSetupState& s, ui::WindowHandle page) {
    if (s.PrintMode == 2 || s.PrintMode == 3) {
        s.PrintMode = 0;
        Warn(page, kBookletCancelledMessage, platform::kMbIconInformation);
    }
}

// After a width or height change: the paper becomes 任意サイズ and the orientation follows the size.
void SizeChanged(PageSetupState& s, ui::WindowHandle page) {
    s.PageSizeSel = 7;
    CheckPaper(page, 7);
    // A square page, say 20 x 20, counts as portrait and therefore also ends a booklet mode.
    if (s.PageSizeX > s.PageSizeY) {
        CheckOrientation(page, 1);
        s.PageWay = 1;
    } else {
        CheckOrientation(page, 0);
        s.PageWay = 0;
        CancelBooklet(s, page);
    }
}

// Exact comparison of doubles works here because spread and screen sizes are copied unchanged into
// the page size, and ChangeUnit converts all of them with the same function.
bool SameSize(double w, double h, double w2, double h2) {
    return w == w2 && h == h2;
}

// Called after width and height were exchanged. A spread or screen choice whose size no longer
// matches falls back to custom (7), and a custom size that matches one of them takes its number.
// The order matters: a turned spread goes 5 to 7 and may then become 6 if it now equals the screen
// size. The fixed papers 0 to 4 pass through unchanged, since they exist in both orientations.
void RederivePaper(PageSetupState& s, ui::WindowHandle page) {
    if (s.PageSizeSel == 5 && !SameSize(s.PageSizeX, s.PageSizeY, s.spreadPageWidth, s.spreadPageHeight))
        s.PageSizeSel = 7;
    if (s.PageSizeSel == 7 && SameSize(s.PageSizeX, s.PageSizeY, s.spreadPageWidth, s.spreadPageHeight))
        s.PageSizeSel = 5;
    if (s.PageSizeSel == 6 && !SameSize(s.PageSizeX, s.PageSizeY, s.screenPageWidth, s.screenPageHeight))
        s.PageSizeSel = 7;
    if (s.PageSizeSel == 7 && SameSize(s.PageSizeX, s.PageSizeY, s.screenPageWidth, s.screenPageHeight))
        s.PageSizeSel = 6;
    CheckPaper(page, s.PageSizeSel);
}

// The unit list's handler calls this for whatever notification the list sends, so the test for an
// unchanged unit is what stops a second conversion of the same numbers. It also drops the -1 of an
// empty selection.
void ChangeUnit(PageSetupState& s, ui::WindowHandle page, int16_t unit) {
    if (unit == s.PageUnit || unit < 0 || unit > 1) return;
    const bool toInches = unit == 1;
    // Screen and spread sizes are converted along with the page size; otherwise RederivePaper
    // would compare centimetres with inches. The page-number shifts aren't in the list and keep
    // their numbers.
    for (double* v : {&s.PageSizeX, &s.PageSizeY, &s.PageMargineLeft, &s.PageMargineTop, &s.PageMargineRight,
                      &s.PageMargineBottom, &s.IntervalX, &s.IntervalY, &s.screenPageWidth,
                      &s.screenPageHeight, &s.spreadPageWidth, &s.spreadPageHeight})
        *v = ConvertLength(*v, toInches, s.cmPerInch);
    s.PageUnit = unit;
    ShowAllLengths(s, page);
}

// A fixed paper takes its size in the current unit and orientation, so the orientation buttons
// stay as they are. Spread and screen sizes bring their own orientation. Custom (7) records the
// choice and leaves the size alone.
void ChoosePaper(PageSetupState& s, ui::WindowHandle page, int sel) {
    s.PageSizeSel = static_cast<int16_t>(sel);
    if (sel <= 4) {
        settings::GetPaperSizeCm(s.PageUnit, sel, s.PageWay, s.cmPerInch, s.PageSizeX, s.PageSizeY);
    } else if (sel == 5 || sel == 6) {
        s.PageSizeX = sel == 5 ? s.spreadPageWidth : s.screenPageWidth;
        s.PageSizeY = sel == 5 ? s.spreadPageHeight : s.screenPageHeight;
        s.PageWay = s.PageSizeX > s.PageSizeY ? 1 : 0;
        CheckOrientation(page, s.PageWay);
    } else {
        return;
    }
    ShowSize(s, page);
}

// ShowSize suppresses the edits' notifications, so SizeChanged doesn't run and a turned A4 stays
// A4 instead of becoming custom. Callers set PageWay themselves.
void Exchange(PageSetupState& s, ui::WindowHandle page) {
    std::swap(s.PageSizeX, s.PageSizeY);
    ShowSize(s, page);
    RederivePaper(s, page);
}

// Differs from ReadInto in that a clean, changed number also passes through SizeChanged, which
// makes the paper custom and derives the orientation. This happens at each keystroke. A text with
// junk stores the part that could be read and raises the flag, but leaves paper and orientation
// alone.
void SizeEdit(PageSetupState& s, ui::WindowHandle page, int32_t id) {
    double& value = id == kWidthEdit ? s.PageSizeX : s.PageSizeY;
    int16_t& error = id == kWidthEdit ? s.widthError : s.heightError;
    const std::u16string text = ui::GetDlgItemText(page, id);
    const std::optional<double> clean = ReadFieldNumber(text);
    double v = clean ? *clean : settings::ParseDecimal(text.substr(0, 8));
    if (!clean && std::fabs(v) * 1000.0 > kMaxThousandths) {
        error = 1; // thousandths beyond 32 bits: not a number, nothing else changes
        return;
    }
    if (v == value) return;
    value = v;
    if (!clean) {
        error = 1;
        return;
    }
    error = 0;
    SizeChanged(s, page);
}

// List and edit cases read the control's current content rather than rely on the notification
// code, so an extra notification merely stores the same value again. Button cases that could
// change the size act on BN_CLICKED alone. The result is 1 for a known control and 0 otherwise.
intptr_t PageSetupCommand(PageSetupState& s, ui::WindowHandle page, int32_t id, uint32_t code) {
    switch (id) {
    case kUnitList:
        ChangeUnit(s, page, static_cast<int16_t>(Selected(page, kUnitList)));
        return 1;
    case kDirectionList:
        if (Selected(page, kDirectionList) >= 0)
            s.writingDirection = static_cast<int16_t>(Selected(page, id));
        return 1;
    case kPaperA3:
    case kPaperB4:
    case kPaperA4:
    case kPaperB5:
    case kPaperA5:
    case kSpreadPaperButton:
    case kScreenPaperButton:
    case kCustomPaperButton:
        // The case labels are exactly the ids in kPaperButtons, so the search finds its entry and
        // the index is a valid PageSizeSel.
        if (code == ui::BN_CLICKED)
            ChoosePaper(s, page,
                        static_cast<int>(std::find(std::begin(kPaperButtons), std::end(kPaperButtons), id) -
                                         std::begin(kPaperButtons)));
        return 1;
    case kLandscape:
        if (code != ui::BN_CLICKED) return 1;
        s.PageWay = 1;
        // Sides are exchanged just when they contradict the new orientation: 21 x 29.7 becomes
        // 29.7 x 21, while a page that is already wide, or square, stays as it is.
        if (s.PageSizeX < s.PageSizeY) Exchange(s, page);
        return 1;
    case kPortrait:
        if (code != ui::BN_CLICKED) return 1;
        // Portrait can't hold a booklet, so the print mode is reset before the page is turned.
        CancelBooklet(s, page);
        s.PageWay = 0;
        if (s.PageSizeX > s.PageSizeY) Exchange(s, page);
        return 1;
    case kWidthEdit:
    case kHeightEdit:
        if (!s.refreshing) SizeEdit(s, page, id);
        return 1;
    case kTopEdit:
        if (!s.refreshing) ReadInto(page, id, s.PageMargineTop, s.topError);
        return 1;
    case kLeftEdit:
        if (!s.refreshing) ReadInto(page, id, s.PageMargineLeft, s.leftError);
        return 1;
    case kRightEdit:
        if (!s.refreshing) ReadInto(page, id, s.PageMargineRight, s.rightError);
        return 1;
    case kBottomEdit:
        if (!s.refreshing) ReadInto(page, id, s.PageMargineBottom, s.bottomError);
        return 1;
    case kIntervalXEdit:
        if (!s.refreshing) ReadInto(page, id, s.IntervalX, s.intervalXError);
        return 1;
    case kIntervalYEdit:
        if (!s.refreshing) ReadInto(page, id, s.IntervalY, s.intervalYError);
        return 1;
    case kPatternList:
        if (Selected(page, id) >= 0) s.Pattern = static_cast<int16_t>(Selected(page, id));
        EnableIntervals(page, s.Pattern);
        return 1;
    case kPageNumberCheck:
        s.PageNumber = Checked(page, id) ? 1 : 0;
        EnablePageNumberOptions(page, s.PageNumber != 0);
        return 1;
    case kTotalPageCheck:
        s.TotalPageNumber = Checked(page, id) ? 1 : 0;
        return 1;
    case kPageNumberPositionList:
        if (Selected(page, id) >= 0) s.PageNumberPosition = static_cast<int16_t>(Selected(page, id));
        return 1;
    case kMarginSwapCheck:
        s.MargineSwap = Checked(page, id) ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}

// A spin of a length field: the next multiple of its step, or the error flag for a text that is no number.
bool SpinLength(ui::WindowHandle page, int32_t edit, int32_t step, bool up, double& value, int16_t& error) {
    // The step starts from the text in the field, not from the stored value. A text that is no
    // number stays as typed and only raises the flag.
    const std::optional<double> v = ReadFieldNumber(ui::GetDlgItemText(page, edit));
    if (!v) {
        error = 1;
        return false;
    }
    value = StepLength(*v, step, up);
    error = 0;
    return true;
}

// Finds the field that belongs to the spin button and steps it by the amount for the current unit.
// Height and the Y interval use the height step; width, the X interval and all four margins use
// the width step. An id outside the table returns 0.
intptr_t PageSetupSpin(PageSetupState& s, ui::WindowHandle page, int32_t id, bool up) {
    const int32_t lengthStep = s.PageUnit == 0 ? s.widthStep : s.widthStepInch;
    const int32_t heightStep = s.PageUnit == 0 ? s.heightStep : s.heightStepInch;
    struct Field {
        int32_t spin, edit;
        double* value;
        int16_t* error;
        int32_t step;
    };
    const Field fields[] = {
        {kWidthSpin, kWidthEdit, &s.PageSizeX, &s.widthError, lengthStep},
        {kHeightSpin, kHeightEdit, &s.PageSizeY, &s.heightError, heightStep},
        {kTopSpin, kTopEdit, &s.PageMargineTop, &s.topError, lengthStep},
        {kLeftSpin, kLeftEdit, &s.PageMargineLeft, &s.leftError, lengthStep},
        {kRightSpin, kRightEdit, &s.PageMargineRight, &s.rightError, lengthStep},
        {kBottomSpin, kBottomEdit, &s.PageMargineBottom, &s.bottomError, lengthStep},
        {kIntervalXSpin, kIntervalXEdit, &s.IntervalX, &s.intervalXError, lengthStep},
        {kIntervalYSpin, kIntervalYEdit, &s.IntervalY, &s.intervalYError, heightStep},
    };
    for (const Field& f : fields) {
        if (f.spin != id) continue;
        if (SpinLength(page, f.edit, f.step, up, *f.value, *f.error)) {
            ShowLength(s, page, f.edit, *f.value);
            // ShowLength has just held back the edit's own notification, so the paper and
            // orientation update has to be called here.
            if (f.edit == kWidthEdit || f.edit == kHeightEdit) SizeChanged(s, page);
        }
        return 1;
    }
    return 0;
}

// The state is already reachable from the window at this point, so texts set here would be taken
// for user input if ShowAllLengths didn't raise the refreshing flag. Both enabling calls take
// their choice from the state, not from the controls.
void OpenPageSetup(PageSetupState& s, ui::WindowHandle page) {
    Fill(page, kUnitList, kUnits, 2, s.PageUnit);
    Fill(page, kDirectionList, kDirections, 2, s.writingDirection);
    CheckPaper(page, s.PageSizeSel);
    CheckOrientation(page, s.PageWay);
    Fill(page, kPatternList, kPatterns, 7, s.Pattern);
    EnableIntervals(page, s.Pattern);
    Fill(page, kPageNumberPositionList, kPositions, 8, s.PageNumberPosition);
    Check(page, kPageNumberCheck, s.PageNumber != 0);
    Check(page, kTotalPageCheck, s.TotalPageNumber != 0);
    EnablePageNumberOptions(page, s.PageNumber != 0);
    ShowAllLengths(s, page);
    Check(page, kMarginSwapCheck, s.MargineSwap != 0);
}

// Gives one message for the first flagged field and puts the focus there; with no flag set the
// page may be left.
intptr_t LeavePageSetup(PageSetupState& s, ui::WindowHandle page, int32_t code) {
    // Some room must remain between the margins: a width of 21 with margins 10 and 11 fails
    // because 21 <= 21. The size field is flagged, not a margin.
    if (s.PageSizeX <= 0 || s.PageSizeX <= s.PageMargineLeft + s.PageMargineRight) s.widthError = 1;
    if (s.PageSizeY <= 0 || s.PageSizeY <= s.PageMargineTop + s.PageMargineBottom) s.heightError = 1;
    // The flags are copied into this table, so it has to be built after the two size checks. Its
    // order decides which of several bad fields gets the focus.
    const std::pair<int16_t, int32_t> order[] = {
        {s.widthError, kWidthEdit},         {s.heightError, kHeightEdit},      {s.topError, kTopEdit},
        {s.leftError, kLeftEdit},           {s.rightError, kRightEdit},        {s.bottomError, kBottomEdit},
        {s.intervalXError, kIntervalXEdit}, {s.intervalYError, kIntervalYEdit}};
    for (const auto& [error, field] : order) {
        if (!error) continue;
        Warn(page, kBadNumberMessage);
        FocusField(page, field);
        return Refuse(page, code);
    }
    return Accept(page);
}

} // namespace

// Takes at most maxUnits characters and accepts them just when strtod uses them all: "12.5" gives
// 12.5, while "12cm", "12 " and a lone "-" give no value. An empty field counts as 0. Words such
// as "inf" parse but fail the finite test, and sizes beyond 2147483.647 are refused.
std::optional<double> ReadFieldNumber(std::u16string_view text, size_t maxUnits) {
    text = text.substr(0, std::min(text.size(), maxUnits));
    if (text.empty()) return 0.0;
    std::string ascii;
    for (char16_t c : text) {
        // Must come before the narrowing cast, which would drop the high byte and could turn a
        // foreign letter into a digit: U+0131 would become 0x31, the character "1".
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    char* end = nullptr;
    const double v = std::strtod(ascii.c_str(), &end);
    if (end == ascii.c_str() || end != ascii.c_str() + ascii.size() || !std::isfinite(v)) return std::nullopt;
    if (std::fabs(v) * 1000.0 > kMaxThousandths) return std::nullopt;
    return v;
}

// Works in whole thousandths so that steps stay exact. With step 250, 2.53 is 2530 and the
// multiple below is 2500: up gives 2.75, down gives 2.5, and down again from 2.5 gives 2.25.
// Stepping down stops at 0.
double StepLength(double value, int32_t step, bool up) {
    const int64_t v = settings::RoundHalfAwayFromZero(value * 1000.0);
    // A step of zero or less becomes 1, which avoids a division by zero.
    const int64_t s = std::max<int32_t>(1, step);
    // Integer division truncates toward zero, so negative values need their own branch to round
    // downward: -30 with step 50 gives -(79 / 50) x 50 = -50, and one step up from there is 0.
    const int64_t below = v >= 0 ? v / s * s : -((-v + s - 1) / s) * s; // largest multiple <= v
    int64_t r = up ? below + s : (below == v ? v - s : below);
    if (!up) r = std::max<int64_t>(r, 0);
    return static_cast<double>(r) / 1000.0;
}

double StepAdjustment(double value, bool up) {
    const int64_t v = settings::RoundHalfAwayFromZero(value * 1000.0);
    constexpr int64_t s = 50;
    const int64_t below = v >= 0 ? v / s * s : -((-v + s - 1) / s) * s;
    int64_t r =
        up ? std::min<int64_t>(below + s, 30000) : std::max<int64_t>(below == v ? v - s : below, -30000);
    return static_cast<double>(r) / 1000.0;
}

// Inches are rounded to thousandths and centimetres cut to thousandths. With 2.54, 21 cm becomes
// 8.268 in, and back 21.00072 is cut to 21. The way back isn't exact for all sizes: 25.7 cm gives
// 10.118 in and returns as 25.699.
double ConvertLength(double value, bool toInches, double cmPerInch) {
    if (toInches) return settings::RoundHalfAwayFromZero(value / cmPerInch * 1000.0) / 1000.0;
    // Truncated toward zero; the small allowance keeps 10 x 2.54 from falling just below 25.4.
    const double t = value * cmPerInch * 1000.0;
    return std::trunc(t + (t >= 0 ? 1e-6 : -1e-6)) / 1000.0;
}

// WM_INITDIALOG stores the state first, since OpenPageSetup and the messages it causes need it.
// Returning 1 there leaves the initial focus to the dialog manager.
intptr_t PageSetupPageProc(ui::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        Keep(page, ui::GetParent(page), lParam);
        if (PageSetupState* s = StateOf(page)) OpenPageSetup(*s, page);
        return 1;
    }
    PageSetupState* s = StateOf(page);
    if (!s) return 0;
    if (msg == ui::WM_COMMAND) return PageSetupCommand(*s, page, ui::LoWord(wParam), ui::HiWord(wParam));
    if (msg != ui::WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    switch (hdr->code) {
    // Leaving the print settings page can turn the margin swap on and turn the paper to landscape,
    // so those controls are shown anew from the state.
    case ui::PSN_SETACTIVE:
        Check(page, kMarginSwapCheck, s->MargineSwap != 0);
        // The other print modes set the swap themselves, so the user may choose it in mode 0 only.
        Enable(page, kMarginSwapCheck, s->PrintMode == 0);
        CheckOrientation(page, s->PageWay);
        ShowSize(*s, page);
        return Accept(page);
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        return LeavePageSetup(*s, page, hdr->code);
    case ui::UDN_DELTAPOS: {
        const auto* ud = reinterpret_cast<const ui::NmUpDown*>(lParam);
        // A negative delta is taken as the up arrow, which is what an up-down control sends with
        // its default range. The other pages read it the same way.
        return PageSetupSpin(*s, page, static_cast<int32_t>(hdr->idFrom), ud->delta < 0);
    }
    default:
        return 0;
    }
}

intptr_t PageNumberAdjustPageProc(ui::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        Keep(page, ui::GetParent(page), lParam);
        if (PageSetupState* s = StateOf(page)) {
            ShowLength(*s, page, kAdjustXEdit, s->PagenumAdjustX);
            ShowLength(*s, page, kAdjustYEdit, s->PagenumAdjustY);
        }
        return 1;
    }
    PageSetupState* s = StateOf(page);
    if (!s) return 0;
    if (msg == ui::WM_COMMAND) {
        const int32_t id = ui::LoWord(wParam);
        // ShowLength is writing a field, so its notification is swallowed and the stored value
        // keeps its full precision.
        if (s->refreshing) return 1;
        if (id == kAdjustXEdit) ReadInto(page, id, s->PagenumAdjustX, s->adjustXError);
        if (id == kAdjustYEdit) ReadInto(page, id, s->PagenumAdjustY, s->adjustYError);
        return id == kAdjustXEdit || id == kAdjustYEdit;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    switch (hdr->code) {
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY: {
        if (s->adjustXError || s->adjustYError) {
            Warn(page, kBadNumberMessage);
            FocusField(page, s->adjustXError ? kAdjustXEdit : kAdjustYEdit);
            return Refuse(page, hdr->code);
        }
        // Rounding comes before the range test, so 30.0004 becomes 30 and passes. The rounded
        // values are also what is later copied to the format.
        s->PagenumAdjustX = settings::RoundHalfAwayFromZero(s->PagenumAdjustX * 1000.0) / 1000.0;
        s->PagenumAdjustY = settings::RoundHalfAwayFromZero(s->PagenumAdjustY * 1000.0) / 1000.0;
        const bool xOut = s->PagenumAdjustX < -30 || s->PagenumAdjustX > 30;
        const bool yOut = s->PagenumAdjustY < -30 || s->PagenumAdjustY > 30;
        if (xOut || yOut) {
            Warn(page, kAdjustRangeMessage);
            FocusField(page, xOut ? kAdjustXEdit : kAdjustYEdit);
            return Refuse(page, hdr->code);
        }
        return Accept(page);
    }
    case ui::UDN_DELTAPOS: {
        const auto* ud = reinterpret_cast<const ui::NmUpDown*>(lParam);
        // Maps the spin button to its edit; 0 means the notification came from some other control
        // and is left unhandled.
        const int32_t edit = hdr->idFrom == static_cast<uintptr_t>(kAdjustXSpin)   ? kAdjustXEdit
                             : hdr->idFrom == static_cast<uintptr_t>(kAdjustYSpin) ? kAdjustYEdit
                                                                                   : 0;
        if (!edit) return 0;
        double& value = edit == kAdjustXEdit ? s->PagenumAdjustX : s->PagenumAdjustY;
        int16_t& error = edit == kAdjustXEdit ? s->adjustXError : s->adjustYError;
        const std::optional<double> v = ReadFieldNumber(ui::GetDlgItemText(page, edit));
        if (!v) {
            error = 1;
            return 1;
        }
        value = StepAdjustment(*v, ud->delta < 0);
        error = 0;
        ShowLength(*s, page, edit, value);
        return 1;
    }
    default:
        return 0;
    }
}

// Edits the print mode and booklet size. Its effects on paper and margin swap wait until the page
// is left or applied, so trying out modes in the list doesn't turn the paper.
intptr_t PrintSettingsPageProc(ui::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        Keep(page, ui::GetParent(page), lParam);
        if (PageSetupState* s = StateOf(page)) {
            Fill(page, kPrintModeList, kPrintModes, 4, s->PrintMode);
            Fill(page, kBookletSizeList, kBookletSizes, 11, s->NumOfPage);
            // The number of pages per booklet matters in the two booklet modes only, so the list
            // is closed in the others. The same test is repeated wherever the mode may have
            // changed.
            Enable(page, kBookletSizeList, s->PrintMode == 2 || s->PrintMode == 3);
        }
        return 1;
    }
    PageSetupState* s = StateOf(page);
    if (!s) return 0;
    if (msg == ui::WM_COMMAND) {
        const int32_t id = ui::LoWord(wParam);
        if (id == kPrintModeList && Selected(page, id) >= 0) {
            s->PrintMode = static_cast<int16_t>(Selected(page, id));
            Enable(page, kBookletSizeList, s->PrintMode == 2 || s->PrintMode == 3);
            return 1;
        }
        if (id == kBookletSizeList && Selected(page, id) >= 0) {
            s->NumOfPage = static_cast<int16_t>(Selected(page, id));
            return 1;
        }
        return 0;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    switch (hdr->code) {
    // The first page may have cancelled a booklet mode in the meantime, so selection and enabling
    // are taken from the state again.
    case ui::PSN_SETACTIVE:
        ui::SendDlgItemMessage(page, kPrintModeList, ui::CB_SETCURSEL, static_cast<uintptr_t>(s->PrintMode),
                               0);
        Enable(page, kBookletSizeList, s->PrintMode == 2 || s->PrintMode == 3);
        return Accept(page);
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        if (s->PrintMode == 1) s->MargineSwap = 1;
        if (s->PrintMode == 2 || s->PrintMode == 3) {
            s->MargineSwap = 1;
            // Testing PageWay makes this step repeatable: leaving the page and then applying the
            // sheet turns the paper once, as the second pass finds it already landscape.
            if (s->PageWay == 0) {
                // A booklet is printed on landscape paper.
                std::swap(s->PageSizeX, s->PageSizeY);
                s->PageWay = 1;
            }
        }
        return Accept(page);
    default:
        return 0;
    }
}

intptr_t CharsAndLinesPageProc(ui::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Edits and spin buttons of both counts are switched together, since they can be used just
    // while AutoAdjustment is on.
    auto enableCounts = [page](bool on) {
        for (int32_t id : {kDigitsEdit, kDigitsSpin, kLinesEdit, kLinesSpin})
            Enable(page, id, on);
    };
    if (msg == ui::WM_INITDIALOG) {
        Keep(page, ui::GetParent(page), lParam);
        if (PageSetupState* s = StateOf(page)) {
            ShowCount(*s, page, kDigitsEdit, s->digits);
            ShowCount(*s, page, kLinesEdit, s->lines);
            Check(page, kAutoAdjustCheck, s->AutoAdjustment != 0);
            enableCounts(s->AutoAdjustment != 0);
        }
        return 1;
    }
    PageSetupState* s = StateOf(page);
    if (!s) return 0;
    if (msg == ui::WM_COMMAND) {
        const int32_t id = ui::LoWord(wParam);
        if (id == kAutoAdjustCheck) {
            s->AutoAdjustment = Checked(page, id) ? 1 : 0;
            enableCounts(s->AutoAdjustment != 0);
            return 1;
        }
        if ((id == kDigitsEdit || id == kLinesEdit) && !s->refreshing) {
            int16_t& value = id == kDigitsEdit ? s->digits : s->lines;
            int16_t& error = id == kDigitsEdit ? s->digitsError : s->linesError;
            // Unlike the length fields, a bad text keeps the last good count and just raises the
            // flag. The cast to 16 bits can't overflow because ReadCount reads four characters at
            // most.
            if (std::optional<int> v = ReadCount(ui::GetDlgItemText(page, id))) {
                value = static_cast<int16_t>(*v);
                error = 0;
            } else {
                error = 1;
            }
            return 1;
        }
        return 0;
    }
    if (msg != ui::WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const ui::NotifyHeader*>(lParam);
    switch (hdr->code) {
    case ui::PSN_KILLACTIVE:
    case ui::PSN_APPLY:
        if (s->digitsError || s->linesError) {
            Warn(page, kBadNumberMessage);
            FocusField(page, s->digitsError ? kDigitsEdit : kLinesEdit);
            return Refuse(page, hdr->code);
        }
        // Flags are tested first, so this sees counts that were read properly. It stops an emptied
        // field, read as 0, and typed values such as 5000; digits get the focus before lines.
        if (s->digits < 1 || s->digits > 4096 || s->lines < 1 || s->lines > 4096) {
            Warn(page, kCountRangeMessage);
            FocusField(page, s->digits < 1 || s->digits > 4096 ? kDigitsEdit : kLinesEdit);
            return Refuse(page, hdr->code);
        }
        return Accept(page);
    case ui::UDN_DELTAPOS: {
        const auto* ud = reinterpret_cast<const ui::NmUpDown*>(lParam);
        const int32_t edit = hdr->idFrom == static_cast<uintptr_t>(kDigitsSpin)  ? kDigitsEdit
                             : hdr->idFrom == static_cast<uintptr_t>(kLinesSpin) ? kLinesEdit
                                                                                 : 0;
        if (!edit) return 0;
        int16_t& value = edit == kDigitsEdit ? s->digits : s->lines;
        int16_t& error = edit == kDigitsEdit ? s->digitsError : s->linesError;
        const std::optional<int> v = ReadCount(ui::GetDlgItemText(page, edit));
        if (!v) {
            error = 1;
            return 1;
        }
        // Up stops at 4096 and down at 1, the same limits as the test on leaving: 4096 stays 4096,
        // and 0 goes down to 1.
        value = static_cast<int16_t>(ud->delta < 0 ? std::min(*v + 1, 4096) : std::max(*v - 1, 1));
        error = 0;
        ShowCount(*s, page, edit, value);
        return 1;
    }
    default:
        return 0;
    }
}

// Returns true when something that affects the layout changed. Cancelling returns false with the
// format untouched; changes to page-number display alone also return false but are still stored.
// digits and lines are the counts to show at first, and fitFont may be null.
bool ShowPageSetupSheet(PageFormat& f, ui::WindowHandle owner, int32_t digits, int32_t lines,
                        uint8_t* fitFont) {
    PageSetupState s;
    s.PageUnit = f.PageUnit;
    s.writingDirection = f.writingDirection;
    s.PageWay = f.PageWay;
    s.PageSizeSel = f.PageSizeSel;
    s.PageSizeX = f.PageSizeX;
    s.PageSizeY = f.PageSizeY;
    s.PageMargineLeft = f.PageMargineLeft;
    s.PageMargineTop = f.PageMargineTop;
    s.PageMargineRight = f.PageMargineRight;
    s.PageMargineBottom = f.PageMargineBottom;
    s.Pattern = f.Pattern;
    s.IntervalX = f.IntervalX;
    s.IntervalY = f.IntervalY;
    s.PageNumber = f.PageNumber;
    s.PageNumberPosition = f.PageNumberPosition;
    s.TotalPageNumber = f.TotalPageNumber;
    s.MargineSwap = f.MargineSwap;
    s.PrintMode = f.PrintMode;
    s.NumOfPage = f.NumOfPage;
    s.PagenumAdjustX = f.PagenumAdjustX;
    s.PagenumAdjustY = f.PagenumAdjustY;
    s.AutoAdjustment = f.AutoAdjustment;
    // The state holds 16-bit counts, so larger arguments are limited instead of wrapping: 70000
    // becomes 32767, not 4464.
    s.digits = static_cast<int16_t>(std::clamp(digits, -32768, 32767));
    s.lines = static_cast<int16_t>(std::clamp(lines, -32768, 32767));
    s.screenPageWidth = f.screenPageWidth;
    s.screenPageHeight = f.screenPageHeight;
    s.spreadPageWidth = f.spreadPageWidth;
    s.spreadPageHeight = f.spreadPageHeight;

    ui::PropSheetHeader h;
    // Without an Apply button the sheet is applied by OK alone, so the single copy back after it
    // closes is enough.
    h.flags = ui::PSH_NOAPPLYNOW | ui::PSH_NOCONTEXTHELP;
    h.parent = owner;
    h.caption = u"ページ設定";
    // The pages keep the address of this local variable, so the sheet has to be finished before
    // the function returns; it can't be made modeless as it stands.
    const auto param = reinterpret_cast<intptr_t>(&s);
    h.pages = {{kPageSetupPage, PageSetupPageProc, param, u"ページ設定"},
               {kPageNumberAdjustPage, PageNumberAdjustPageProc, param, u"ページ番号位置調整"},
               {kPrintSettingsPage, PrintSettingsPageProc, param, u"印刷設定"},
               {kCharsAndLinesPage, CharsAndLinesPageProc, param, u"桁数・行数指定"}};
    // Zero means cancelled and a negative result means failure. Both leave before anything is
    // copied.
    if (settings::ModalPropertySheet(h) <= 0) return false;

    // These values are stored on both ways out after OK, because a change in them doesn't count as
    // a layout change.
    auto copyDisplay = [&] {
        f.PageNumber = s.PageNumber;
        f.TotalPageNumber = s.TotalPageNumber;
        f.PageNumberPosition = s.PageNumberPosition;
        f.screenPageWidth = s.screenPageWidth;
        f.screenPageHeight = s.screenPageHeight;
        f.spreadPageWidth = s.spreadPageWidth;
        f.spreadPageHeight = s.spreadPageHeight;
        f.PagenumAdjustX = s.PagenumAdjustX;
        f.PagenumAdjustY = s.PagenumAdjustY;
    };
    // Counts matter just while AutoAdjustment is on, and must then equal both the arguments and
    // the stored ones. If the sheet opened with 40 digits while the format holds 38, OK without an
    // edit still counts as a change, and 40 is stored.
    const bool countsSame = !s.AutoAdjustment || (s.digits == digits && s.lines == lines &&
                                                  s.digits == f.NumOfDigits && s.lines == f.NumOfLines);
    // Lengths are compared exactly, so a trip through the other unit that loses a thousandth
    // counts as a change. Each field copied further down must be compared here too, or an edit to
    // it alone would be dropped.
    if (s.PageUnit == f.PageUnit && s.writingDirection == f.writingDirection &&
        s.PageSizeSel == f.PageSizeSel && s.PageSizeX == f.PageSizeX && s.PageSizeY == f.PageSizeY &&
        s.PageWay == f.PageWay && s.PageMargineLeft == f.PageMargineLeft &&
        s.PageMargineTop == f.PageMargineTop && s.PageMargineRight == f.PageMargineRight &&
        s.PageMargineBottom == f.PageMargineBottom && s.PrintMode == f.PrintMode &&
        s.NumOfPage == f.NumOfPage && s.MargineSwap == f.MargineSwap && s.Pattern == f.Pattern &&
        s.IntervalX == f.IntervalX && s.IntervalY == f.IntervalY && s.AutoAdjustment == f.AutoAdjustment &&
        countsSame) {
        copyDisplay();
        return false;
    }
    copyDisplay();
    f.PageUnit = s.PageUnit;
    f.writingDirection = s.writingDirection;
    f.PageSizeSel = s.PageSizeSel;
    f.PageSizeX = s.PageSizeX;
    f.PageSizeY = s.PageSizeY;
    f.PageWay = s.PageWay;
    f.PageMargineLeft = s.PageMargineLeft;
    f.PageMargineTop = s.PageMargineTop;
    f.PageMargineRight = s.PageMargineRight;
    f.PageMargineBottom = s.PageMargineBottom;
    f.PrintMode = s.PrintMode;
    f.NumOfPage = s.NumOfPage;
    f.MargineSwap = s.MargineSwap;
    f.Pattern = s.Pattern;
    f.IntervalX = s.IntervalX;
    f.IntervalY = s.IntervalY;
    f.AutoAdjustment = s.AutoAdjustment;
    // A count of 0 or less becomes 1, since a negative one would turn into a large unsigned
    // number: -1 would be stored as 65535.
    f.NumOfDigits = static_cast<uint16_t>(std::max<int16_t>(s.digits, 1));
    f.NumOfLines = static_cast<uint16_t>(std::max<int16_t>(s.lines, 1));
    // Set just when the user's counts are in force and the caller asked for the answer; otherwise
    // the caller's value stays as it was.
    if (fitFont && s.AutoAdjustment) *fitFont = 1;
    // Comes last because it works on the format, which must already hold the new size, margins,
    // pattern and counts.
    ComputeTextAreaSize(f);
    return true;
}

} // namespace pageview
