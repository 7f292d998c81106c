// The pages of the property sheet "青空文庫設定": 1069 options, 1070 ruby, emphasis dots and side lines,
// 1071 other fonts, 1072 the running head.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kAozoraOptionsPage = 1069, kRubyDotLinePage = 1070, kOtherFontsPage = 1071,
                          kHashiraPage = 1072;

// Control ids need to be unique only within one page, since a control is looked up in the window
// of its own page.
inline constexpr int32_t kAozoraCheck = 40142, kTitleCheck = 40308, kPictureCheck = 40309,
                         kWarichuCheck = 40391, kCaptionCheck = 40392, kTeihonCheck = 40404,
                         kCoverCheck = 40432, kPictScalingCheck = 40489, kAozoraCommentCheck = 40541,
                         kIgnoredNoteCheck = 40542;
// A spin's id is its edit's id plus one, as in 40274 and 40275. The dot font list and its bold box
// lie outside the run 40273 to 40286, so a range test over that run misses them.
inline constexpr int32_t kRubiCheck = 40273, kRubySizeEdit = 40274, kRubySizeSpin = 40275,
                         kRubyOffsetEdit = 40276, kRubyOffsetSpin = 40277, kRubyPlacementList = 40278,
                         kDotmarkCheck = 40279, kDotSizeEdit = 40280, kDotSizeSpin = 40281,
                         kDotOffsetEdit = 40282, kDotOffsetSpin = 40283, kDotFaceList = 40331,
                         kDotBoldCheck = 40338, kLinemarkCheck = 40284, kLineOffsetEdit = 40285,
                         kLineOffsetSpin = 40286;
// A quality list's id is its face list's plus one, but the bold box has no fixed distance: 40315 +
// 2 is kPoleFaceList on the next page, while kGothicBoldCheck is 40339.
inline constexpr int32_t kGothicFaceList = 40315, kGothicQualityList = 40316, kGothicBoldCheck = 40339,
                         kOdoriziFaceList = 40332, kOdoriziQualityList = 40333, kOdoriziBoldCheck = 40340,
                         kSmallSizeEdit = 40329, kSmallSizeSpin = 40330, kDashReplaceCheck = 40370,
                         kDashFaceList = 40371, kDashQualityList = 40372, kDashBoldCheck = 40373;
// The Y pair is numbered before the X pair, yet Hashira() passes X first, so go by the names and
// not by the numbers.
inline constexpr int32_t kHashiraCheck = 40310, kHashiraXEdit = 40313, kHashiraXSpin = 40314,
                         kHashiraYEdit = 40311, kHashiraYSpin = 40312, kPoleFaceList = 40317,
                         kPoleSizeList = 40318, kPoleQualityList = 40319, kPoleBoldCheck = 40341,
                         kHeadingPriorityCheck = 40475, kTitleFlagCheck = 40476;

std::vector<platform::ui::DialogTemplate> AozoraSheetTemplates();

} // namespace resources
