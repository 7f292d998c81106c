// The access-history dialog 1076 "アクセス履歴": every row of logTable in one of three orders, sorted by
// any column, the ticked (or selected, or double-clicked) entries opened in this window or each in a new
// viewer, the ticked ones deleted. Its connections take no mutex (SQLite's locking and the busy wait
// order them against the other writers).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/handles.h"

namespace databases {

inline constexpr uint32_t kReloadHistoryListMessage = 32799;
inline constexpr uint32_t kStoreHistoryColumnsMessage = 32826;
inline constexpr uint32_t kSaveAccessLogGeometryMessage = 32825;
inline constexpr int kHistoryColumns = 8;
// AdjustAccesslogDlgPosX, PosY, X, Y, then AdjustAccesslogColumn0 to 7.
using AccessLogGeometry = std::array<int32_t, 4 + kHistoryColumns>;

struct AccessHistoryRequest {
    std::u16string programPath;
    std::u16string databasePath;
    std::u16string currentPath; // the window's document path
    bool openHere = true;       // SingleWindow, never in the scrapbook window
    int16_t order = 0;          // LogSequence
    double scale[2] = {1.0, 1.0};
    AccessLogGeometry geometry{-9999, -9999, 0, 0};
    platform::WindowHandle mainWindow = 0; // receives 32825
};

struct AccessHistoryResult {
    bool opened = false; // at least one entry was opened
    std::u16string path, openPath; // the entry to open here
    int16_t charSelect = 0;
    std::vector<std::u16string> files; // the texts unpacked from a chosen archive (at most 50)
    bool currentDeleted = false;
    AccessLogGeometry geometry{}; // the column adjustments at the end (positions as requested)
};

// Runs the dialog modally. True when an entry is to be opened in this window (the result holds it).
bool ShowAccessHistoryDialog(platform::WindowHandle owner, const AccessHistoryRequest& request,
                             AccessHistoryResult& result);
// The dialog while it runs (the main window cancels it when every window is told to close), else 0.
platform::WindowHandle RunningAccessHistoryDialog();

intptr_t AccessHistoryDlgProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// The cells of a row: date "YYYY/MM/DD", time "HH:MM:SS".
std::u16string HistoryDateText(int32_t date);
std::u16string HistoryTimeText(int32_t time);

} // namespace databases
