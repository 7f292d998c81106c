// The writers of the viewer's INI file. Each stores one group of keys when the window or a dialog
// changes them and leaves every other key untouched; all keys of one writer go in one locked, atomic
// replacement of the file. A missing file is created (UTF-16LE, BOM first); when it cannot be, the error
// box "構成ファイルが開けません" with the writer's place number is shown and nothing is written.
// Integers are written whole ("%d"); doubles with FormatFixedNumber and the key's digits and decimals.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "settings/app_settings.h"

namespace settings {

using platform::WindowHandle;

// Display, font, page and colour keys (command 40269); ends with the box "初期設定ファイルを出力しました!".
bool SaveDisplaySettings(const AppSettings& app, WindowHandle owner);
// The scrapbook window's keys (command 40270), then the same box.
bool SaveScrapbookDisplaySettings(const AppSettings& app, WindowHandle owner);
bool SavePalette(const AppSettings& app, WindowHandle owner);          // [NormalColor] Palette00..15
bool SaveScrapbookPalette(const AppSettings& app, WindowHandle owner); // [ScrapColor] Palette00..15
bool SaveFindOptions(const AppSettings& app, WindowHandle owner);
// The same four [Find] keys from the given blocks into the given file (the search program writes the
// viewer's INI file from its own copy of the blocks).
bool SaveFindOptionsTo(const WindowSettings& ws, const SharedSettings& shared, std::u16string_view iniPath,
                       WindowHandle owner);
// [Encode]: the fixed encoding, the detected encodings, their shares and the sample size.
bool SaveEncodeSettings(const AppSettings& app, WindowHandle owner);
// Stores the maximised state and, when not maximised, the outer window rectangle's size.
bool SaveWindowSize(AppSettings& app, WindowHandle owner, bool maximised, const platform::Rect& windowRect);
// Stores the outer window rectangle's left and top.
bool SaveWindowPosition(AppSettings& app, WindowHandle owner, const platform::Rect& windowRect);
// Writes FilterIndex and refreshes (without writing) the window position from the rectangle.
bool SaveFilterIndex(AppSettings& app, WindowHandle owner, const platform::Rect& windowRect);
bool SaveBookmarkDialogGeometry(const AppSettings& app, WindowHandle owner);
bool SaveAccessLogDialogGeometry(const AppSettings& app, WindowHandle owner);
bool SaveAccessLogColumns(const AppSettings& app, WindowHandle owner);
bool SaveFavoriteDialogGeometry(const AppSettings& app, WindowHandle owner);
bool SaveFavoriteColumns(const AppSettings& app, WindowHandle owner);
bool SaveFolderDialogGeometry(const AppSettings& app, WindowHandle owner);
bool SaveFolderColumns(const AppSettings& app, WindowHandle owner);
bool SaveSelectMode(const AppSettings& app, WindowHandle owner); // [ScrapSetting] in the scrapbook window
bool SaveNavigationBarShown(const AppSettings& app, WindowHandle owner);
bool SaveNavigationBarPosition(const AppSettings& app, WindowHandle owner);
bool SaveFavoriteShown(const AppSettings& app, WindowHandle owner);
bool SaveFavoriteGroupState(const AppSettings& app, WindowHandle owner);
bool SaveFolderGroupState(const AppSettings& app, WindowHandle owner);
bool SaveBookmarkOptions(const AppSettings& app, WindowHandle owner);
bool SaveFolderShown(const AppSettings& app, WindowHandle owner);
bool SaveColorPicker(const AppSettings& app, WindowHandle owner);
// [OtherSetting]: the shared keys the other-settings sheet edits, in the sheet's order.
bool SaveOtherSettings(const AppSettings& app, WindowHandle owner);
bool SaveEmojiFont(const AppSettings& app, WindowHandle owner); // [OtherSetting] EmojiFont

// The text a writer stores for an integer key: the whole "%d" (never shortened).
std::u16string FormatIniInt(int32_t value);

} // namespace settings
