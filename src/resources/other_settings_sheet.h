// The pages of the sheet "その他設定": 1079 options, 1078 external programs, 1086 selection mode, 1087
// search options, 1095 font fallback, 1096 colour font.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kOtherOptionsPage = 1079, kExternalProgramsPage = 1078, kSelectionModePage = 1086,
                          kFindOptionsPage = 1087, kFontFallbackPage = 1095, kColorFontPage = 1096;

// 1079
inline constexpr int32_t kStartupFileCheck = 40367, kVendaloreCheck = 40369, kSingleWindowCheck = 40393,
                         kEnableBackgroundCheck = 40394, kBackgroundImageList = 40395,
                         kLinkProgramCheck = 40435, kMouseButtonFunctionCheck = 40472,
                         kNextPrevFunctionCheck = 40473, kAutoRemoveCheck = 40543, kAutoRemoveCountEdit = 40544,
                         kAutoRemoveCountSpin = 40545, kAutoRemoveFavoriteCheck = 40546,
                         kHideMouseCursorCheck = 40575, kActivateWindowCheck = 40576;
// 1078: identifier, path, parameters, ZIP parameters of programs 1 to 3; 6 and 7 have no ZIP parameters.
inline constexpr int32_t kProgram1Id = 40355, kProgram1Path = 40356, kProgram1Param = 40357,
                         kProgram1Zparam = 40358, kProgram2Id = 40359, kProgram2Path = 40360,
                         kProgram2Param = 40361, kProgram2Zparam = 40362, kProgram3Id = 40363,
                         kProgram3Path = 40364, kProgram3Param = 40365, kProgram3Zparam = 40366,
                         kProgram6Id = 40547, kProgram6Path = 40548, kProgram6Param = 40549,
                         kProgram7Id = 40550, kProgram7Path = 40551, kProgram7Param = 40552;
// 1086
inline constexpr int32_t kCopyInSelectModeList = 40417, kLeftMouseUpCopyCheck = 40418,
                         kLeftMouseUpProgram4Radio = 40419, kLeftMouseUpProgram5Radio = 40420,
                         kLeftMouseUpNoneRadio = 40421, kProgram4Id = 40422, kProgram5Id = 40423,
                         kProgram4Path = 40424, kProgram5Path = 40425, kProgram4Param = 40426,
                         kProgram5Param = 40427, kMaxExtractEdit = 40430, kMaxExtractSpin = 40431;
// 1087
inline constexpr int32_t kFindGaijiCheck = 40428, kFindAccentCheck = 40429;
// 1095: row k (1 to 9) has its FROM edit at kFallbackFromEdit1 + 3(k-1), TO at kFallbackToEdit1 + 3(k-1)
// and its face list at kFallbackFaceList1 + 3(k-1).
inline constexpr int32_t kKeyFaceList = 40491, kKeyFromEdit = 40522, kKeyToEdit = 40523, kFallbackState = 40519,
                         kFallbackFaceList1 = 40492, kFallbackFromEdit1 = 40493, kFallbackToEdit1 = 40494,
                         kFallbackRegister = 40520, kFallbackDelete = 40521;
inline constexpr int kFallbackRows = 9;
// 1096
inline constexpr int32_t kColorFontList = 40524;

std::vector<platform::ui::DialogTemplate> OtherSettingsSheetTemplates();

} // namespace resources
