// The main window's private messages (WM_APP + 10 to + 136). The numbers are part of the contract between
// the viewer processes and the sibling programs.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr uint32_t kWindowListChangedMessage = 32778;
inline constexpr uint32_t kWindowListChangedMessage2 = 32779;
inline constexpr uint32_t kReloadEncodingSettingsMessage = 32780;
inline constexpr uint32_t kRelayoutMessage = 32781;
inline constexpr uint32_t kApplyVerticalScrollMessage = 32785;
inline constexpr uint32_t kApplyHorizontalScrollMessage = 32786;
inline constexpr uint32_t kRepositionPagesMessage = 32793;
inline constexpr uint32_t kProgressPercentMessage = 32796;
inline constexpr uint32_t kProgressCaptionMessage = 32797;
inline constexpr uint32_t kRebuildRecentFilesMenuMessage = 32800;
inline constexpr uint32_t kRefreshHeadingsMessage = 32801;
inline constexpr uint32_t kRebuildBookmarkMenuMessage = 32802;
inline constexpr uint32_t kDisableCommandsMessage = 32804;
inline constexpr uint32_t kEnableCommandsMessage = 32805;
inline constexpr uint32_t kDisableScrapbookCommandsMessage = 32806;
inline constexpr uint32_t kEnableScrapbookCommandsMessage = 32807;
inline constexpr uint32_t kSharedSettingsChangedMessage = 32808;
inline constexpr uint32_t kOpenRecentFileMessage = 32809;
inline constexpr uint32_t kKeyBindingsChangedMessage = 32811;
inline constexpr uint32_t kRefreshMenuKeyTextsMessage = 32812;
inline constexpr uint32_t kRefreshRecentFileKeyTextsMessage = 32813;
inline constexpr uint32_t kRefreshDynamicKeyTextsMessage = 32814;
inline constexpr uint32_t kRefreshScrapbookKeyTextsMessage = 32815;
inline constexpr uint32_t kPrepareDocumentSwitchMessage = 32816;
inline constexpr uint32_t kUpdateFileStepItemsMessage = 32817;
inline constexpr uint32_t kFitFontToAreaMessage = 32819;
inline constexpr uint32_t kScrollToNextPageMessage = 32820;
inline constexpr uint32_t kScrollToPreviousPageMessage = 32821;
inline constexpr uint32_t kWheelScrollVerticalMessage = 32822;
inline constexpr uint32_t kWheelScrollHorizontalMessage = 32823;
inline constexpr uint32_t kOpenUrlMessage = 32827;
inline constexpr uint32_t kApplyViewSettingsMessage = 32838;
inline constexpr uint32_t kFavoritePositionChangedMessage = 32846;
inline constexpr uint32_t kSelectHeadingMessage = 32880;
inline constexpr uint32_t kRecreateTextRenderingMessage = 32881;
inline constexpr uint32_t kFontFallbackChangedMessage = 32882;
inline constexpr uint32_t kRecreateRenderTargetMessage = 32884;
inline constexpr uint32_t kFolderPositionChangedMessage = 32889;
inline constexpr uint32_t kRunPendingFindRequestMessage = 32900;
inline constexpr uint32_t kRunPendingColumnRequestMessage = 32901;
inline constexpr uint32_t kSetZoomLevelMessage = 32904;
inline constexpr uint32_t kStyleListChangedMessage = 32795;
inline constexpr uint32_t kOpenHandedOverMessage = 32837;
inline constexpr uint32_t kGoToLineMessage = 32883;
inline constexpr uint32_t kRunHandedOverFindMessage = 32902;
inline constexpr uint32_t kFirstPrivateMessage = 32778;
inline constexpr uint32_t kLastPrivateMessage = 32904;

// Posted by the window to itself only, outside the shared range: draw the pages that come next off
// screen while the window is idle.
inline constexpr uint32_t kPrepareNextPagesMessage = 0xBF00;

// True for the numbers the main window answers; the rest of the range goes to default processing.
bool IsListedPrivateMessage(uint32_t msg);

} // namespace viewer
