// Dialog 1052 "段落": alignment, indents, line spacing and tab width of the current paragraph format.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

// ParagraphDialogTemplate stores this id in the template, and the template is registered under it.
inline constexpr uint32_t kParagraphDialog = 1052;
// The numbers follow no pattern (kFirstIndentEdit is 40113, its spin 40100), so an edit box and
// its spin can be paired only by name, not by adding an offset.
inline constexpr int32_t kAlignmentList = 40096, kIndentUnitList = 40112, kIndentSide1 = 40349,
                         kIndentSide2 = 40350, kIndentSide3 = 40351, kFirstIndentEdit = 40113,
                         kFirstIndentSpin = 40100, kEndIndentEdit = 40129, kEndIndentSpin = 40081,
                         kFollowingIndentEdit = 40132, kFollowingIndentSpin = 40117, kSpacingUnitList = 40067,
                         kSpacingModeList = 40138, kSpacingValueEdit = 40137, kSpacingValueSpin = 40126,
                         kSpaceBeforeEdit = 40134, kSpaceBeforeSpin = 40120, kSpaceAfterEdit = 40135,
                         kSpaceAfterSpin = 40122, kTabUnitList = 40139, kTabWidthEdit = 40140,
                         kTabWidthSpin = 40131;

// Returns a new, independent template by value on each call; RegisterViewerResources hands it to
// the window layer.
platform::ui::DialogTemplate ParagraphDialogTemplate();

} // namespace resources
