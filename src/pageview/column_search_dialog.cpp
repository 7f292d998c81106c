/*
 * Ties numbered dialog controls to a working copy of the column conditions. InitRows fills the
 * controls from the copy; afterwards a WM_COMMAND other than OK or Cancel goes to RowCommand,
 * which works out row and control from the id and reads that control back. OK runs FirstFailure,
 * which checks the copy and not the controls, so the copy has to follow each change. The exported
 * row functions pass on to the same helpers, for other dialogs with these controls.
 */
#include "pageview/column_search_dialog.h"

#include "settings/error_box.h"

#include <memory>
#include <string>

#include "pageview/find_engine.h"
#include "pageview/search_numbers.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"

namespace pageview {

namespace {

namespace ui = platform::ui;
using platform::WindowHandle;
using namespace resources;

constexpr int kRegexRows = settings::kColumnRegexRows, kNumberRows = settings::kColumnNumberRows,
              kTextRows = settings::kColumnTextRows;

// Null until WM_INITDIALOG has stored the pointer, which the dialog procedure has to allow for.
ColumnSearchConditions* ConditionsOf(WindowHandle dialog) {
    return reinterpret_cast<ColumnSearchConditions*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// Zero shows as an empty edit, which ReadColumnNumber turns back into 0, so an unset column
// survives the round trip.
std::u16string ColumnText(int32_t v) {
    if (v == 0) return {};
    std::u16string t = platform::Utf8ToUtf16(std::to_string(v));
    return t.substr(0, 7);
}

// Clearing the whole field first leaves no tail of a longer earlier text behind the new one.
template <size_t N> void ReadText(WindowHandle dialog, int32_t id, std::array<char16_t, N>& field) {
    field.fill(0);
    platform::CopyToFixed(std::span<char16_t>(field), ui::GetDlgItemText(dialog, id));
}

// Relies on the row's other controls having the ids directly after its check box. The check box
// itself is not touched, so the row can be switched on again.
void EnableRow(WindowHandle dialog, int32_t check, int controls, bool on) {
    for (int k = 1; k <= controls; ++k)
        ui::EnableWindow(ui::GetDlgItem(dialog, check + k), on);
}

// Three ids per row: the check box, then column (+1) and pattern (+2).
int32_t RegexId(int row) {
    return kColumnRegexFirst + 3 * row;
}
// Five ids per row: the check box, then column (+1), length (+2), value (+3) and operator list
// (+4). Text rows are laid out alike.
int32_t NumberId(int row) {
    return kColumnNumberFirst + 5 * row;
}
int32_t TextId(int row) {
    return kColumnTextFirst + 5 * row;
}

void InitRows(WindowHandle dialog, ColumnSearchConditions& c) {
    for (int i = 0; i < kNumberRows + kTextRows; ++i) {
        // One loop serves both groups: with six number rows, i = 6 is the first text row.
        const int32_t combo = (i < kNumberRows ? NumberId(i) : TextId(i - kNumberRows)) + 4;
        for (const char16_t* t : kColumnOperatorTexts)
            ui::SendDlgItemMessage(dialog, combo, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
    }
    // Without a version function in the conditions the regex rows are switched off in the copy and
    // their check boxes disabled, so OK also hands them back switched off.
    if (!c.BRegexpVersion) {
        for (int i = 0; i < kRegexRows; ++i) {
            c.regex[static_cast<size_t>(i)].Enabled = 0;
            ui::EnableWindow(ui::GetDlgItem(dialog, RegexId(i)), false);
        }
    }
    for (int i = 0; i < kRegexRows; ++i) {
        const auto& r = c.regex[static_cast<size_t>(i)];
        ui::CheckDlgButton(dialog, RegexId(i), r.Enabled ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        EnableRow(dialog, RegexId(i), 2, r.Enabled != 0);
    }
    auto rows = [&](auto& list, auto id) {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& r = list[i];
            ui::CheckDlgButton(dialog, id(static_cast<int>(i)),
                               r.Enabled ? ui::BST_CHECKED : ui::BST_UNCHECKED);
            EnableRow(dialog, id(static_cast<int>(i)), 4, r.Enabled != 0);
        }
    };
    rows(c.number, NumberId);
    rows(c.text, TextId);
    if (c.BRegexpVersion) ui::SetDlgItemText(dialog, kColumnVersion, c.BRegexpVersion());
    // Setting the edits runs their change handling, which reads them back into the copy unchanged.
    ColumnSearchConditions before = c;
    for (int i = 0; i < kRegexRows; ++i) {
        const auto& r = before.regex[static_cast<size_t>(i)];
        ui::SetDlgItemText(dialog, RegexId(i) + 1, ColumnText(r.Column));
        ui::SetDlgItemText(dialog, RegexId(i) + 2,
                           platform::FixedView(std::span<const char16_t>(r.RegexPattern)));
    }
    auto fields = [&](const auto& list, auto id) {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& r = list[i];
            const int32_t base = id(static_cast<int>(i));
            ui::SetDlgItemText(dialog, base + 1, ColumnText(r.Column));
            ui::SetDlgItemText(dialog, base + 2, ColumnText(r.Length));
            ui::SetDlgItemText(dialog, base + 3, platform::FixedView(std::span<const char16_t>(r.Value)));
            // CB_SETCURSEL sends no change notification, unlike setting an edit's text, so the
            // operator is not read back here. The stored operator is the index into
            // kColumnOperatorTexts.
            ui::SendDlgItemMessage(dialog, base + 4, ui::CB_SETCURSEL, static_cast<uintptr_t>(r.Operator), 0);
        }
    };
    fields(before.number, NumberId);
    fields(before.text, TextId);
    // Puts the whole copy, invalid flags included, back to what it held before the edits were
    // filled.
    c = before;
}

// The notification code is not looked at: whatever happened to a control, its present state is
// read again, so a repeated notification just stores the same value. Ids outside the three groups
// are ignored.
void RowCommand(WindowHandle dialog, ColumnSearchConditions& c, int32_t id) {
    auto number = [&](int32_t editId, int32_t& value, int16_t& invalid) {
        bool bad = false;
        value = ReadColumnNumber(ui::GetDlgItemText(dialog, editId), bad);
        invalid = bad ? 1 : 0;
    };
    auto checked = [&](int32_t box) { return ui::IsDlgButtonChecked(dialog, box) == ui::BST_CHECKED; };
    if (id >= RegexId(0) && id < RegexId(kRegexRows)) {
        // For id kColumnRegexFirst + 7 the row is 7 / 3 = 2 and the base is id - 1, so case 1
        // reads the column of row 2.
        auto& r = c.regex[static_cast<size_t>((id - RegexId(0)) / 3)];
        const int32_t base = id - (id - RegexId(0)) % 3;
        switch (id - base) {
        case 0:
            r.Enabled = checked(id) ? 1 : 0;
            EnableRow(dialog, id, 2, r.Enabled != 0);
            break;
        case 1:
            number(id, r.Column, r.ColumnInvalid);
            break;
        default:
            ReadText(dialog, id, r.RegexPattern);
            break;
        }
        return;
    }
    auto fieldRow = [&](auto& r, int32_t base, bool numeric) {
        switch (id - base) {
        case 0:
            r.Enabled = checked(id) ? 1 : 0;
            EnableRow(dialog, id, 4, r.Enabled != 0);
            break;
        case 1:
            number(id, r.Column, r.ColumnInvalid);
            break;
        case 2:
            number(id, r.Length, r.LengthInvalid);
            break;
        case 3:
            ReadText(dialog, id, r.Value);
            // The requires test lets the lambda compile for a row type without ValueInvalid; only
            // the number rows pass numeric as true.
            if constexpr (requires { r.ValueInvalid; })
                if (numeric)
                    r.ValueInvalid =
                        IsDecimalText(platform::FixedView(std::span<const char16_t>(r.Value))) ? 0 : 1;
            break;
        default: {
            // CB_GETCURSEL gives -1 when nothing is selected; that is stored as 0, the first
            // operator.
            const intptr_t sel = ui::SendDlgItemMessage(dialog, id, ui::CB_GETCURSEL, 0, 0);
            r.Operator = static_cast<int16_t>(sel < 0 ? 0 : sel);
            break;
        }
        }
    };
    if (id >= NumberId(0) && id < NumberId(kNumberRows)) {
        // NumberId(3) + 2 lies 17 past the first id: 17 / 5 = 3 is the row, and the remainder 2 is
        // its length edit.
        const int row = (id - NumberId(0)) / 5;
        fieldRow(c.number[static_cast<size_t>(row)], NumberId(row), true);
    } else if (id >= TextId(0) && id < TextId(kTextRows)) {
        const int row = (id - TextId(0)) / 5;
        fieldRow(c.text[static_cast<size_t>(row)], TextId(row), false);
    }
}

// The first failing check of OK: its message and the edit that gets the focus; 0 when all pass.
int32_t FirstFailure(const ColumnSearchConditions& c, const char16_t*& message) {
    // The edits in focus order, each with whether it is flagged invalid and whether its value is out of
    // range for each check.
    struct Field {
        int32_t id;
        bool invalid, notPositive, over32, over1024;
    };
    std::vector<Field> order;
    for (int i = 0; i < kRegexRows; ++i) {
        const auto& r = c.regex[static_cast<size_t>(i)];
        // The range checks count for enabled rows only, while an invalid flag counts for a row
        // that is switched off as well.
        order.push_back({RegexId(i) + 1, r.ColumnInvalid != 0, r.Enabled && r.Column <= 0, false, false});
    }
    for (int i = 0; i < kNumberRows; ++i) {
        const auto& r = c.number[static_cast<size_t>(i)];
        order.push_back({NumberId(i) + 1, r.ColumnInvalid != 0, r.Enabled && r.Column <= 0, false, false});
        order.push_back({NumberId(i) + 2, r.LengthInvalid != 0, r.Enabled && r.Length <= 0,
                         r.Enabled && r.Length > 32, false});
        order.push_back({NumberId(i) + 3, r.ValueInvalid != 0, false, false, false});
    }
    for (int i = 0; i < kTextRows; ++i) {
        const auto& r = c.text[static_cast<size_t>(i)];
        order.push_back({TextId(i) + 1, r.ColumnInvalid != 0, r.Enabled && r.Column <= 0, false, false});
        order.push_back({TextId(i) + 2, r.LengthInvalid != 0, r.Enabled && r.Length <= 0, false,
                         r.Enabled && r.Length > 1024});
    }
    struct Check {
        bool Field::*failed;
        const char16_t* text;
    } checks[] = {
        {&Field::invalid, u"数値が正しく入力されていません。 "},
        {&Field::notPositive, u"０より大きい数値を入力して下さい。 "},
        {&Field::over32, u"１以上３２以下の数値を入力して下さい。 "},
        {&Field::over1024, u"１以上１０２４以下の数値を入力して下さい。 "},
    };
    // The checks form the outer loop, so the kind of failure outranks the position: a malformed
    // number in the last row is reported before a zero column in the first. The message is left
    // untouched when nothing fails.
    for (const Check& check : checks)
        for (const Field& f : order)
            if (f.*check.failed) {
                message = check.text;
                return f.id;
            }
    return 0;
}

} // namespace

void InitColumnConditionRows(WindowHandle dialog, ColumnSearchConditions& c) {
    InitRows(dialog, c);
}

void TakeColumnConditionCommand(WindowHandle dialog, ColumnSearchConditions& c, int32_t id) {
    RowCommand(dialog, c, id);
}

int32_t FirstColumnConditionFailure(const ColumnSearchConditions& c, const char16_t*& message) {
    return FirstFailure(c, message);
}

bool RefuseColumnConditions(WindowHandle dialog, const ColumnSearchConditions& c) {
    const char16_t* message = nullptr;
    const int32_t failed = FirstFailure(c, message);
    if (!failed) return false;
    platform::MessageBox(dialog, message, settings::ProgramName(), platform::kMbIconWarning);
    const WindowHandle edit = ui::GetDlgItem(dialog, failed);
    ui::SetFocus(edit);
    ui::SendMessage(edit, ui::EM_SETSEL, 0, -1);
    return true;
}

int32_t ReadColumnNumber(std::u16string_view text, bool& invalid) {
    // Six characters keep the value below a million, so the cast at the end cannot overflow. Text
    // behind them is cut before the check: "1234567" gives 123456 and is valid, while "12a" gives
    // 12 and is invalid.
    text = text.substr(0, std::min<size_t>(text.size(), 6));
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const size_t digitsFrom = i;
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        v = v * 10 + (text[i++] - u'0');
    // Nothing converted: the whole text is left over (an empty text converts to 0).
    if (i == digitsFrom) i = 0;
    invalid = i < text.size();
    return static_cast<int32_t>(negative ? -v : v);
}

bool ShowColumnSearchDialog(FindEngine& engine, WindowHandle owner) {
    // The copy outlives the modal call that edits it through the raw pointer. Cancel and a dialog
    // that could not be created both return something other than IDOK and leave the engine's
    // conditions as they were.
    auto copy = std::make_unique<ColumnSearchConditions>(engine.columns);
    const intptr_t r =
        ui::DialogBoxIndirectParam(ColumnSearchDialogTemplate(), owner, ColumnConditionsDialogProc,
                                   reinterpret_cast<intptr_t>(copy.get()));
    if (r != ui::IDOK) return false;
    engine.columns = *copy;
    return true;
}

intptr_t ColumnConditionsDialogProc(WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    ColumnSearchConditions* c = ConditionsOf(dialog);
    switch (msg) {
    case ui::WM_INITDIALOG:
        // The pointer is stored before the rows are filled, because setting the edits sends
        // WM_COMMAND back into this procedure, which finds the copy through it.
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        if (auto* conditions = reinterpret_cast<ColumnSearchConditions*>(lParam)) InitRows(dialog, *conditions);
        return 1;
    case ui::WM_CLOSE:
        ui::EndDialog(dialog, ui::IDCANCEL);
        return 1;
    case ui::WM_COMMAND: {
        if (!c) return 0;
        const int32_t id = static_cast<int32_t>(ui::LoWord(wParam));
        if (id == ui::IDCANCEL) {
            ui::EndDialog(dialog, ui::IDCANCEL);
            return 1;
        }
        if (id == ui::IDOK) {
            if (!RefuseColumnConditions(dialog, *c)) ui::EndDialog(dialog, ui::IDOK);
            return 1;
        }
        RowCommand(dialog, *c, id);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace pageview
