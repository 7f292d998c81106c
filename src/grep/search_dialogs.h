// The search dialogs of the search program: 1098 "ファイルから検索" (modeless, a text search over the
// files of a folder tree) and 1100 "検索状況" (the running search's status), with the three history
// files: the search texts are the viewer's own search history, the folders and the file types are the
// search program's, one ring per dialog mode over the same files.
#pragma once

#include <cstdint>

#include "grep/grep_settings.h"
#include "grep/search_dialog_state.h"
#include "grep/search_run.h"
#include "platform/ui/resource.h"

namespace grep {

// The texts of the encoding box (the stored value is the index) and of the path box.
inline constexpr int kEncodingChoices = 13;
extern const char16_t* const kPathModeTexts[3];

inline constexpr uint32_t kSearchHistoryLoadedMessage = 32787, kFindOptionsLoadedMessage = 32788;

// Takes the viewer's find options and the file-search options into the state and creates dialog 1098
// hidden, owned by the main window; false when it could not be made.
bool ShowFileSearchDialog(SearchDialogState& state, const GrepSettings& settings,
                          platform::WindowHandle main);
intptr_t FileSearchDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Dialog 1099 "カラム指定検索": the viewer's condition rows with the folder, file types and options of
// the column search; true when it closed with a run to start.
inline constexpr uint32_t kColumnSearchDialogId = 1099;
platform::ui::DialogTemplate ColumnFileSearchDialogTemplate();
bool RunColumnSearchDialog(SearchDialogState& state, const GrepSettings& settings,
                           platform::WindowHandle main);
intptr_t ColumnSearchDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam);

bool CreateStatusDialog(StatusDialogHolder& holder, platform::WindowHandle owner);
intptr_t SearchStatusDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam);

// The options of one mode into the settings' keys ending in S (file search) or C (column search).
void StoreFileSearchOptions(const SearchDialogState& state, GrepSettings& settings);
void StoreColumnSearchOptions(const SearchDialogState& state, GrepSettings& settings);

// History rings and files. Loading into a ring of dialog 1098 refills its box. Lines longer than their
// field (30,000 units for search texts, 511 for folders and file types) are cut.
void LoadSearchTextHistory(SearchDialogState& state, const GrepSettings& settings);
void SaveSearchTextHistory(const SearchDialogState& state, const GrepSettings& settings);
void ClearSearchTextHistory(const GrepSettings& settings);
void LoadFolderHistory(SearchDialogState& state, const GrepSettings& settings, int16_t mode);
void SaveFolderHistory(const SearchDialogState& state, const GrepSettings& settings, int16_t mode);
void LoadFileTypeHistory(SearchDialogState& state, const GrepSettings& settings, int16_t mode);
void SaveFileTypeHistory(const SearchDialogState& state, const GrepSettings& settings, int16_t mode);
// The five rings of start-up: search texts, folders and file types of both modes.
void LoadAllSearchHistories(SearchDialogState& state, const GrepSettings& settings);

} // namespace grep
