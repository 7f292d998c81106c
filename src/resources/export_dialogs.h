// The strips below the save dialogs that write text (the document's selected records 1062, the
// scrapbook 1073) and the scrapbook question 1067 "スクラップブックチェック", with their control ids.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kExportDialog = 1062, kScrapbookExportDialog = 1073, kScrapbookBusyDialog = 1067;
inline constexpr int32_t kExportEncodingList = 1122, kExportLineEndList = 1123, kExportMarkBox = 1124,
                         kScrapbookEntryList = 1125;
inline constexpr int32_t kScrapbookAppend = 40250, kScrapbookOverwrite = 40251, kScrapbookInUseLine = 40252;

// An empty strip of the given height below a save dialog, the place for an export's controls.
platform::ui::DialogTemplate ExportStripTemplate(uint32_t id, int16_t height);
// The encoding list with its "BOM" box and the line-end list, from (left, top) on: the controls every
// export strip shares, the search program's included.
std::vector<platform::ui::ControlTemplate> ExportEncodingControls(int16_t left, int16_t top);

platform::ui::DialogTemplate ExportDialogTemplate();
platform::ui::DialogTemplate ScrapbookExportDialogTemplate();
platform::ui::DialogTemplate ScrapbookBusyDialogTemplate();

} // namespace resources
