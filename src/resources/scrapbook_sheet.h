// The pages of the scrapbook window's sheet "表示設定": 1063 options, 1064 source file name (the running
// head), 1065 page numbers, 1066 ruler and page-number fonts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kScrapOptionsPage = 1063, kScrapSourceNamePage = 1064, kScrapPageNumberPage = 1065,
                          kScrapFontPage = 1066;

inline constexpr int32_t kScrapRulerTopCheck = 40234, kScrapRulerLeftCheck = 40235, kScrapReturnCheck = 40236,
                         kScrapTabCheck = 40237, kScrapPageFrameCheck = 40238,
                         kScrapAreaSeparatorCheck = 40239, kScrapMouseWheelCheck = 40345,
                         kScrapTPageNumberCheck = 40354;
inline constexpr int32_t kScrapHashiraCheck = 40320, kScrapHashiraXEdit = 40321, kScrapHashiraXSpin = 40322,
                         kScrapHashiraYEdit = 40323, kScrapHashiraYSpin = 40324, kScrapPoleFaceList = 40325,
                         kScrapPoleSizeList = 40326, kScrapPoleQualityList = 40327,
                         kScrapPoleBoldCheck = 40328;
inline constexpr int32_t kScrapPageNumberCheck = 40240, kScrapTotalPageNumberCheck = 40406,
                         kScrapPageNumberPositionList = 40241;
inline constexpr int32_t kScrapRulerFaceList = 40242, kScrapRulerSizeList = 40243,
                         kScrapPageNumberFaceList = 40245, kScrapPageNumberSizeList = 40246;

std::vector<platform::ui::DialogTemplate> ScrapbookSheetTemplates();

// The running-head page's controls, which the Aozora Bunko sheet's page lays out the same way.
struct RunningHeadPageIds {
    int32_t check, xEdit, xSpin, yEdit, ySpin, face, size, quality, bold;
};
void AddRunningHeadControls(platform::ui::DialogTemplate& t, const RunningHeadPageIds& ids,
                            const char16_t* checkLabel, const char16_t* faceLabel, const char16_t* sizeLabel,
                            const char16_t* qualityLabel, const char16_t* boldLabel);
// A column of check boxes from (x, y), one every step dialog units; the first box may stand further left.
struct CheckBoxLabel {
    int32_t id;
    const char16_t* label;
};
void AddCheckBoxColumn(platform::ui::DialogTemplate& t, std::span<const CheckBoxLabel> boxes, int16_t x,
                       int16_t y, int16_t step, int16_t firstX = -1);
// A property page template of the settings sheets.
platform::ui::DialogTemplate SettingsPage(uint32_t id, const char16_t* caption);

} // namespace resources
