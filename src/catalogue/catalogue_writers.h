// The writers of the catalogue program's INI file. Each stores one group of keys when it changes and
// leaves every other key alone; a missing file is created (UTF-16LE, BOM first), and when it cannot be,
// the box "構成ファイルが開けません" with the writer's place is shown and nothing is written. Integers are
// written whole (a value is never shortened), decimals with FormatFixedNumber.
#pragma once

#include "catalogue/catalogue_context.h"

namespace catalogue {

// Command 40002: the fonts, ruby switches, window geometry, DPI values, new-works range and page-count
// switch, then "初期設定ファイルを出力しました!".
bool WriteCatalogueSettingsExport(const CatalogueContext& context, platform::WindowHandle owner);
bool SaveCatalogueWindowSize(CatalogueContext& context, platform::WindowHandle owner, bool maximised,
                             const platform::Rect& windowRect);
bool SaveCatalogueWindowPosition(CatalogueContext& context, platform::WindowHandle owner,
                                 const platform::Rect& windowRect);
bool SaveCatalogueColumnPositions(const CatalogueContext& context, platform::WindowHandle owner);
bool SaveCatalogueStyleName(const CatalogueContext& context, platform::WindowHandle owner);
bool SaveDownloadFolderSettings(std::u16string_view iniPath, const CatalogueSettings& settings,
                                platform::WindowHandle owner);
bool SaveNarrowingQueryState(const CatalogueContext& context, const CatalogueQueryState& state,
                             platform::WindowHandle owner);
bool SaveCategoryQueryState(const CatalogueContext& context, const CatalogueQueryState& state,
                            platform::WindowHandle owner);
bool SaveNewWorksQueryState(const CatalogueContext& context, const CatalogueQueryState& state,
                            platform::WindowHandle owner);
bool SaveAccessRankingQueryState(const CatalogueContext& context, const CatalogueQueryState& state,
                                 platform::WindowHandle owner);
bool SaveCatalogueCategoryDialogPosition(const CatalogueContext& context, platform::WindowHandle owner);
bool SaveCatalogueNavBarPosition(const CatalogueContext& context, platform::WindowHandle owner);
bool SaveCatalogueNavBarSwitch(const CatalogueContext& context, platform::WindowHandle owner);

} // namespace catalogue
