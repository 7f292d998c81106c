// The pages of the sheet "フォント": 1075 the font and 1094 the DirectWrite details.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

// These number the pages themselves. The control ids below are listed per page and do not overlap,
// so a control's number also tells which of the two pages it is on.
inline constexpr uint32_t kFontPage = 1075, kDirectWriteDetailPage = 1094;

// 1075
inline constexpr int32_t kHorizontalRadio = 40289, kVerticalRadio = 40290, kCharsetList = 40291,
                         kFaceEdit = 40292, kFaceList = 40293, kSizeEdit = 40294, kSizeList = 40295,
                         kSampleEdit = 40296, kKerningCheck = 40297, kKerningScopeList = 40298,
                         kSpacingEdit = 40299, kSpacingSpin = 40300, kQualityList = 40301,
                         kBoldCheck = 40342, kDirectWriteCheck = 40486, kColorEmojiCheck = 40525,
                         kLigatureCheck = 40540;
// 1094
inline constexpr int32_t kRenderingModeList = 40479, kGammaTrack = 40480, kGammaEdit = 40481,
                         kContrastTrack = 40482, kContrastEdit = 40483, kClearTypeTrack = 40484,
                         kClearTypeEdit = 40485, kDirectWriteDefaults = 40487, kPixelGeometryList = 40488;

// Builds both pages anew on each call and returns them by value, 1075 first and 1094 second. Code
// that picks a page by its index depends on this order.
std::vector<platform::ui::DialogTemplate> FontSheetTemplates();

} // namespace resources
