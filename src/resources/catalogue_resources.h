// The catalogue program's menu 105 and its dialog templates 1074 (progress), 1078 (narrowing search),
// 1079 (key assignment), 1080 (settings), 1081 (category tree) and 1082 (navigation bar), with their
// control ids. The windows build them from these functions directly, so the viewer's resources of the same
// numbers never stand in for them.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

// The one dialog here that RegisterCatalogueResources also registers under its number.
inline constexpr uint32_t kCatalogueProgressDialog = 1074;
inline constexpr int32_t kCatalogueProgressBar = 40287;
inline constexpr int32_t kCatalogueProgressText = 40288;
// Equals IDCANCEL, so the button, Esc and the close box all arrive as the same command.
inline constexpr int32_t kCatalogueProgressCancel = 2;

inline constexpr uint32_t kCatalogueMainMenu = 105;
// Menu commands.
inline constexpr uint32_t kCatUpdateCommand = 47001, kCatCloseCommand = 47002, kCatExitCommand = 40089,
                          kCatNarrowCommand = 47003, kCatCategoryCommand = 47016, kCatNewWorksCommand = 47025,
                          kCatRankingCommand = 47030, kCatBackCommand = 47022, kCatForwardCommand = 47023,
                          kCatSettingsCommand = 47005, kCatKeysCommand = 47015, kCatNavBarCommand = 47024,
                          kCatExportCommand = 40002, kCatHelpCommand = 40003, kCatVersionCommand = 40004,
                          kCatIndexWindowCommand = 41201, kCatBookshelfWindowCommand = 41202,
                          kCatGrepWindowCommand = 41203, kCatScrapbookCommand = 41000,
                          kCatFirstViewerCommand = 41001, kCatFirstRecentCommand = 44001;

inline constexpr uint32_t kNarrowingDialog = 1078;
// The kana ids run without a gap, and 45146 - 45101 + 1 = 46 has to equal the number of kana in
// catalogue_resources.cpp. kNarrowClear sits one below the run, so a range test must start at
// kNarrowFirstKana.
inline constexpr int32_t kNarrowTitle = 45001, kNarrowAuthor = 45002, kNarrowAuthorType = 45003,
                         kNarrowClear = 45100, kNarrowFirstKana = 45101, kNarrowLastKana = 45146,
                         kNarrowEdit = 46001, kNarrowLeft = 46002, kNarrowRight = 46003, kNarrowBack = 46004,
                         kNarrowNewKana = 46005, kNarrowSearch = 46006;

inline constexpr uint32_t kCatalogueKeysDialog = 1079;
// The tilt buttons lie outside the run 47010 to 47014, and the next number, 47015, is the menu
// command kCatKeysCommand.
inline constexpr int32_t kKeysCommandList = 47010, kKeysAssigned = 47011, kKeysEdit = 47012,
                         kKeysTiltLeft = 47028, kKeysTiltRight = 47029, kKeysAdd = 47013, kKeysRemove = 47014;

// color_dialog.h uses 1080 too, for kColorDialog, so a lookup by number alone cannot tell the two
// apart.
inline constexpr uint32_t kCatalogueSettingsDialog = 1080;
// 40352 and 40353 also occur in display_sheet.h. They do not clash, because each is looked up in
// its own window.
inline constexpr int32_t kSetRubyAuthor = 40349, kSetRubyProduct = 40350, kSetFace = 40351, kSetSize = 40352,
                         kSetQuality = 40353, kSetBold = 40354, kSetFolderAssign = 47008, kSetFolder = 47007,
                         kSetBrowse = 47009, kSetDays = 47026, kSetPageCounts = 47027;

inline constexpr uint32_t kCategoryDialog = 1081;
inline constexpr int32_t kCategoryTree = 47017;

inline constexpr uint32_t kCatalogueNavBar = 1082;
// These differ from the menu's ids for the same actions: back is 47019 here and kCatBackCommand,
// 47022, in the menu. A handler for one set does not see the other.
inline constexpr int32_t kNavBack = 47019, kNavForward = 47020, kNavUpdate = 47021, kNavDefault = 47018;

// The kana of buttons 45101 to 45146 in order, and their places (dialog units).
char16_t NarrowingKana(int index);

// This and the builders below return a fresh copy on each call, so a caller may alter its template
// freely.
platform::ui::MenuTemplate CatalogueMainMenuTemplate();
platform::ui::DialogTemplate CatalogueProgressDialogTemplate();
platform::ui::DialogTemplate NarrowingDialogTemplate();
platform::ui::DialogTemplate CatalogueKeysDialogTemplate();
platform::ui::DialogTemplate CatalogueSettingsDialogTemplate();
platform::ui::DialogTemplate CategoryDialogTemplate();
platform::ui::DialogTemplate CatalogueNavBarTemplate();

// Call it before the progress dialog is opened by number; repeated calls do nothing.
void RegisterCatalogueResources();

} // namespace resources
