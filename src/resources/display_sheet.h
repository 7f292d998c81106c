// The pages of the property sheet "表示設定": 1053 options, 1054 line-breaking rules, 1055 ruler and
// page-number fonts, 1089 automatic tate-chu-yoko.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

// The numbers are not one run: 1089 stands apart from 1053 to 1055, so the pages cannot be stepped
// through by adding one.
inline constexpr uint32_t kDisplayOptionsPage = 1053, kKinsokuPage = 1054, kDisplayFontPage = 1055,
                          kAutoTatePage = 1089;

// Page 1053.
inline constexpr int32_t kRulerTopCheck = 40066, kRulerLeftCheck = 40058, kReturnCheck = 40079,
                         kTabCheck = 40140, kPageFrameCheck = 40082, kAreaSeparatorCheck = 40089,
                         kWordwrapCheck = 40232, kCacheCheck = 40264, kSeparateCheck = 40265,
                         kMouseWheelCheck = 40344, kVScrollBarCheck = 40352, kTPageNumberCheck = 40353,
                         kDisableHyperlinkCheck = 40436;
// Page 1054.
inline constexpr int32_t kKinsokuCheck = 40233, kOikomiCheck = 40539, kKinsokuTEdit = 40107,
                         kKinsokuHEdit = 40017, kKinsokuBEdit = 40065, kYokofontEdit = 40346;
// Page 1055.
inline constexpr int32_t kRulerFaceList = 40073, kRulerSizeList = 40078, kPageNumberFaceList = 40085,
                         kPageNumberSizeList = 40088;
// Page 1089.
inline constexpr int32_t kAutoTateCheck = 40437, kAutoTateCharsList = 40438, kTateReplaceCheck = 40490;

// Control ids are unique within a page but not across the program: 40089 is kAreaSeparatorCheck
// here and kCatExitCommand in catalogue_resources.h. Look a control up in its own page, and check
// a new id against the other controls of that page.
std::vector<platform::ui::DialogTemplate> DisplaySheetTemplates();

} // namespace resources
