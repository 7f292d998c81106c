// The column search dialog: edits a copy of the find engine's ColumnSearchConditions (ten regular
// expressions, six numbers, four texts), checks the numeric entries as they are typed and again on OK,
// and gives the copy back to the engine only on OK.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/handles.h"

namespace pageview {

struct FindEngine;
struct ColumnSearchConditions;

inline constexpr const char16_t* kColumnOperatorTexts[6] = {u"と等しい", u"と等しくない", u"より大きい",
                                                            u"以上",     u"より小さい",   u"以下"};

// Runs dialog 1061 modally over a copy of the engine's conditions; true (and the engine changed) on OK.
bool ShowColumnSearchDialog(FindEngine& engine, platform::WindowHandle owner);
intptr_t ColumnConditionsDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                    intptr_t lParam);

// A column or length entry as the dialog reads it: at most its first six characters as a signed decimal
// number (leading blanks and a sign allowed, an empty text is 0); invalid when characters are left over.
int32_t ReadColumnNumber(std::u16string_view text, bool& invalid);

// The condition rows of a dialog holding the controls of template 1061 (the search program's column
// dialog adds its own): fill and enable them, take one control's change, and the first failing check
// of the start (its message; the edit that gets the focus, 0 when all pass).
void InitColumnConditionRows(platform::WindowHandle dialog, ColumnSearchConditions& conditions);
void TakeColumnConditionCommand(platform::WindowHandle dialog, ColumnSearchConditions& conditions, int32_t id);
int32_t FirstColumnConditionFailure(const ColumnSearchConditions& conditions, const char16_t*& message);
// Shows the message, focuses and selects the edit; false when the conditions pass.
bool RefuseColumnConditions(platform::WindowHandle dialog, const ColumnSearchConditions& conditions);

} // namespace pageview
