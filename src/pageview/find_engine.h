// The find engine: one per viewer window. It binds the regular-expression library, holds the text and
// options of the current search, the search history ring, and the record-search conditions. The find
// dialog works on the dialog block (main window to BRegexpVersion), the column dialog on a copy of the
// ColumnSearchConditions. The search program builds its own state from the same pieces
// (ConstructFindEngine, HistoryRing, ColumnSearchConditions).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pageview/find_history.h"
#include "platform/base/handles.h"
#include "platform/ipc/named_mutex.h"
#include "platform/regex/regex.h"
#include "settings/find_request.h"

namespace settings {
struct AppSettings;
}

namespace pageview {

// Sent by the history and option operations to the find dialog, lParam the dialog block.
inline constexpr uint32_t kHistoryLoadedMessage = 32787;      // WM_APP + 19
inline constexpr uint32_t kFindOptionsChangedMessage = 32788; // WM_APP + 20
inline constexpr char16_t kFindProgramName[] = u"RektaViewer";

inline constexpr int kSearchTextCapacity = 30001; // 30000 characters and the terminator

struct RegexCondition {
    uint8_t Enabled = 0;
    int32_t Column = 0; // 1-based position in the record where the match must begin
    int16_t ColumnInvalid = 0;
    std::array<char16_t, settings::kColumnPatternCapacity> RegexPattern{};
};
struct NumberCondition {
    uint8_t Enabled = 0;
    int32_t Column = 0;
    int16_t ColumnInvalid = 0;
    int32_t Length = 0; // 1 to 32 characters
    int16_t LengthInvalid = 0;
    std::array<char16_t, settings::kColumnNumberValueCapacity> Value{};
    int16_t ValueInvalid = 0;
    int16_t Operator = 0; // 0 equal .. 5 less or equal
};
struct TextCondition {
    uint8_t Enabled = 0;
    int32_t Column = 0;
    int16_t ColumnInvalid = 0;
    int32_t Length = 0; // 1 to 1024 characters
    int16_t LengthInvalid = 0;
    std::array<char16_t, settings::kColumnTextValueCapacity> Value{};
    int16_t Operator = 0;
};

// The record-search conditions. The invalid-entry flags are non-zero only in the column dialog's copy.
struct ColumnSearchConditions {
    std::array<RegexCondition, settings::kColumnRegexRows> regex{};
    std::array<NumberCondition, settings::kColumnNumberRows> number{};
    std::array<TextCondition, settings::kColumnTextRows> text{};
    // A second copy of the version entry point, so that the dialog's copy knows whether regular
    // expressions are available.
    platform::BRegexpVersionFn BRegexpVersion = nullptr;
};

// What the find dialog works on.
struct FindDialogBlock {
    platform::WindowHandle mainWindow = platform::kNoWindow;
    std::array<char16_t, kSearchTextCapacity> SearchText{};
    std::array<char16_t, kSearchTextCapacity> LastSearchText{};
    HistoryRing history;
    uint8_t WordUnit = 0;
    uint8_t LastWordUnit = 0;
    uint8_t Uppercase = 0; // 1: upper and lower case are told apart
    uint8_t LastUppercase = 0;
    uint8_t RegularExpression = 0;
    uint8_t LastRegularExpression = 0;
    uint8_t AutoClose = 0;
    // 1 while the document holds the hits of the search the dialog last started with LastSearchText and
    // the last-option bytes: a repeated press then only steps between hits.
    uint8_t LastSearchValid = 0;
    // Regular expressions are available exactly when this is set.
    platform::BRegexpVersionFn BRegexpVersion = nullptr;
};

struct FindEngine {
    platform::RegexLibrary library; // boMatch, bRegfree, bRegexpVersion; all null when missing
    platform::WindowHandle findDialog = platform::kNoWindow;
    FindDialogBlock block;
    ColumnSearchConditions columns;
    std::unique_ptr<platform::NamedMutex> findMutex;
};

// Opens the find mutex, binds the library and clears the search state and the conditions. Never fails.
FindEngine& ConstructFindEngine(FindEngine& engine);
std::unique_ptr<FindEngine> ConstructFindEngine();
void ClearColumnSearchConditions(ColumnSearchConditions& conditions);

// The history file operations over the engine's ring and the AppSettings' history path. Load: 0 or 1001 to
// 1006, the dialog is told to refill its list on success only; save: 0 or 1007 to 1009; clear: 0, 1013
// or 1014 (the ring stays; callers reload).
int16_t LoadFindHistory(FindEngine& engine, const settings::AppSettings& app);
int16_t SaveFindHistory(const FindEngine& engine, const settings::AppSettings& app);
int16_t ClearFindHistory(const FindEngine& engine, const settings::AppSettings& app);
// While LastSearchValid is 1 nothing changes (returns 1); otherwise the window's four options are taken
// into the engine and the dialog is told (returns 0).
int16_t SendFindOptionsToDialog(FindEngine& engine, const settings::AppSettings& app);
// The engine's four options into the window settings.
void StoreFindOptions(const FindEngine& engine, settings::AppSettings& app);

// A request handed over by the search program, checked as it is copied in: the search text is cut to
// 30000 units, every pattern and value to its capacity; the three options are taken, AutoClose stays.
void TakeFindRequest(FindEngine& engine, const settings::FindRequest& request);
// The conditions of a handed-over record search. A condition whose column is 0 or less, whose length
// lies outside 1 to 32 (numbers) or 1 to 1024 (texts), whose operator lies outside 0 to 5, or whose
// number value is not a decimal text as the dialog accepts it, is disabled; the invalid-entry flags
// are cleared.
void TakeColumnRequest(FindEngine& engine, const settings::ColumnFindRequest& request);

} // namespace pageview
