// SearchDialogState: what the two search dialogs set up (one set of options per search mode), the text
// and options of the file search, the column conditions, the bound regular-expression library and the
// run control flags that the window thread writes and the run's threads read (atomics).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "grep/file_type_patterns.h"
#include "pageview/find_engine.h"
#include "platform/regex/regex.h"

namespace grep {

inline constexpr int16_t kFileSearchMode = 0, kColumnSearchMode = 1;

struct SearchModeState {
    std::u16string folder, runFolder;
    uint8_t Subfolder = 1, ZipFile = 0, Aozora = 1, Gaiji = 1, Accent = 1, IgnoredNote = 1;
    int16_t encoding = 0; // 0 automatic, 1-12 a fixed charSelect
    int16_t pathMode = 0;
    std::u16string fileTypes, runFileTypes;
    FileTypePatterns patterns;
    uint8_t running = 0;
    pageview::HistoryRing folderHistory, fileTypeHistory;
};

struct SearchDialogState {
    platform::RegexLibrary library; // all null when the library is missing
    platform::WindowHandle fileDialog = platform::kNoWindow;  // dialog 1098
    platform::WindowHandle mainWindow = platform::kNoWindow;
    platform::WindowHandle columnOwner = platform::kNoWindow; // set before dialog 1099 opens
    pageview::HistoryRing searchHistory;
    int16_t searchMode = kFileSearchMode;
    std::u16string searchText, runSearchText;
    uint8_t WordUnit = 0, WordUnitStart = 0, Uppercase = 0, UppercaseStart = 0, RegularExpression = 0,
            RegularExpressionStart = 0, AutoClose = 0;
    std::array<SearchModeState, 2> modes;
    pageview::ColumnSearchConditions columns;
    std::atomic<uint8_t> paused{0}, aborted{0}, stop{0};
};

// Binds the library and clears the state (the search program's build of the find engine's constructor).
void ConstructSearchDialogState(SearchDialogState& state);

inline SearchModeState& CurrentMode(SearchDialogState& s) {
    return s.modes[s.searchMode == kColumnSearchMode ? 1 : 0];
}
inline const SearchModeState& CurrentMode(const SearchDialogState& s) {
    return s.modes[s.searchMode == kColumnSearchMode ? 1 : 0];
}

} // namespace grep
