/*
 * Puts a search state into its starting values, loading the library first because the column
 * conditions copy its version function.
 */
#include "grep/search_dialog_state.h"

namespace grep {

void ConstructSearchDialogState(SearchDialogState& s) {
    platform::LoadRegexLibrary(&s.library);
    s.searchMode = kFileSearchMode;
    s.searchText.clear();
    s.runSearchText.clear();
    pageview::ClearColumnSearchConditions(s.columns);
    s.columns.BRegexpVersion = s.library.bRegexpVersion;
    s.paused = s.aborted = s.stop = 0;
}

} // namespace grep
