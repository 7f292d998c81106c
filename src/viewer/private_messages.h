// The main window's private messages (WM_APP + 10 to + 136). The numbers are part of the contract between
// the viewer processes and the sibling programs.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr uint32_t kWindowListChangedMessage = 32778;
inline constexpr uint32_t kWindowListChangedMessage2 = 32779;
inline constexpr uint32_t kRelayoutMessage = 32781;
inline constexpr uint32_t kProgressPercentMessage = 32796;
inline constexpr uint32_t kProgressCaptionMessage = 32797;
inline constexpr uint32_t kRebuildRecentFilesMenuMessage = 32800;
inline constexpr uint32_t kDisableCommandsMessage = 32804;
inline constexpr uint32_t kEnableCommandsMessage = 32805;
inline constexpr uint32_t kSharedSettingsChangedMessage = 32808;
inline constexpr uint32_t kKeyBindingsChangedMessage = 32811;
inline constexpr uint32_t kRefreshMenuKeyTextsMessage = 32812;
inline constexpr uint32_t kRefreshScrapbookKeyTextsMessage = 32815;
inline constexpr uint32_t kUpdateFileStepItemsMessage = 32817;
inline constexpr uint32_t kStyleListChangedMessage = 32795;
inline constexpr uint32_t kOpenHandedOverMessage = 32837;
inline constexpr uint32_t kGoToLineMessage = 32883;
inline constexpr uint32_t kRunHandedOverFindMessage = 32902;
inline constexpr uint32_t kFirstPrivateMessage = 32778;
inline constexpr uint32_t kLastPrivateMessage = 32904;

// True for the numbers the main window answers; the rest of the range goes to default processing.
bool IsListedPrivateMessage(uint32_t msg);

} // namespace viewer
