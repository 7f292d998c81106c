// The search program's menu 105 and its dialog templates: 1098 "ファイルから検索" and 1100 "検索状況",
// with their control ids. The window builds them from these functions directly, so the viewer's resources
// of the same numbers in a process that holds both never stand in for them.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kGrepMainMenu = 105;

// Menu commands of the search program.
inline constexpr uint32_t kGrepExportCommand = 40574, kGrepExitCommand = 40087, kGrepFindCommand = 40001,
                          kGrepColumnFindCommand = 40231, kGrepClearHistoryCommand = 40255,
                          kGrepDisplaySettingsCommand = 40051, kGrepColorCommand = 40375,
                          kGrepKeysCommand = 40377, kGrepWriteSettingsCommand = 40269,
                          kGrepHelpCommand = 40128, kGrepVersionCommand = 40130;

inline constexpr uint32_t kFileSearchDialog = 1098;
inline constexpr int32_t kFsText = 40538, kFsWordUnit = 40539, kFsUppercase = 40540, kFsRegex = 40541,
                         kFsAutoClose = 40542, kFsStart = 40543, kFsVersion = 40544, kFsSubfolder = 40545,
                         kFsPathMode = 40546, kFsEncoding = 40547, kFsFolder = 40548, kFsBrowse = 40549,
                         kFsZip = 40550, kFsAozora = 40551, kFsGaiji = 40552, kFsAccent = 40553,
                         kFsFileTypes = 40554, kFsIgnoredNote = 40572;

inline constexpr uint32_t kSearchStatusDialog = 1100;
inline constexpr int32_t kStatusText = 40555, kStatusPath = 40556;

platform::ui::MenuTemplate GrepMainMenuTemplate();
platform::ui::DialogTemplate FileSearchDialogTemplate();
platform::ui::DialogTemplate SearchStatusDialogTemplate();

} // namespace resources
