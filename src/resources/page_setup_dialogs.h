// The four pages of the page setup sheet: dialogs 1051, 1082, 1083 and 1085 with their control ids.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

// Template ids of the pages, in the order in which the sheet lists them.
inline constexpr uint32_t kPageSetupPage = 1051, kPageNumberAdjustPage = 1082, kPrintSettingsPage = 1083,
                          kCharsAndLinesPage = 1085;

// Page 1.
inline constexpr int32_t kUnitList = 40086, kDirectionList = 40000;
// These ids are neither consecutive nor in display order. The range from 40072 to 40271 also holds
// the orientation buttons, so select a paper button by its own id and not by a range.
inline constexpr int32_t kPaperA3 = 40103, kPaperB4 = 40072, kPaperA4 = 40091, kPaperB5 = 40104,
                         kPaperA5 = 40109, kSpreadPaperButton = 40271, kScreenPaperButton = 40110,
                         kCustomPaperButton = 40118;
// kLandscape has the lower id, and kCustomPaperButton (40118) lies between the two.
inline constexpr int32_t kPortrait = 40119, kLandscape = 40115;
// An edit's arrows can't be found by adding to its id: 40125 goes with 40121, so use the names in
// pairs.
inline constexpr int32_t kWidthEdit = 40125, kWidthSpin = 40121, kHeightEdit = 40123, kHeightSpin = 40127;
inline constexpr int32_t kTopEdit = 40060, kLeftEdit = 40062, kRightEdit = 40077, kBottomEdit = 40093;
// Same order as the edits above: top, left, right, bottom.
inline constexpr int32_t kTopSpin = 40092, kLeftSpin = 40069, kRightSpin = 40084, kBottomSpin = 40102;
inline constexpr int32_t kMarginSwapCheck = 40384, kPatternList = 40136;
inline constexpr int32_t kIntervalXEdit = 40106, kIntervalXSpin = 40111, kIntervalYEdit = 40114,
                         kIntervalYSpin = 40116;
inline constexpr int32_t kPageNumberCheck = 40101, kTotalPageCheck = 40405, kPageNumberPositionList = 40105;
// Page 2.
inline constexpr int32_t kAdjustXEdit = 40387, kAdjustXSpin = 40388, kAdjustYEdit = 40389,
                         kAdjustYSpin = 40390;
// Page 3.
inline constexpr int32_t kPrintModeList = 40385, kBookletSizeList = 40386;
// Page 4.
inline constexpr int32_t kAutoAdjustCheck = 40408, kDigitsEdit = 40409, kDigitsSpin = 40410,
                         kLinesEdit = 40411, kLinesSpin = 40412;

// Returns the pages by value, so the caller may change them freely.
std::vector<platform::ui::DialogTemplate> PageSetupDialogTemplates();

} // namespace resources
