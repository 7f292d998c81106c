// The open dialog with its encoding and style strip, the file-information dialog, and the open command
// that uses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"
#include "text/document_file.h"

namespace viewer {

struct MainWindowState;

inline constexpr uint32_t kOpenDialogTemplate = 1058, kFileInfoDialogTemplate = 1059;
inline constexpr int32_t kEncodingList = 1120, kStyleList = 1121;

// The open dialog: on a choice the DocumentFile holds the chosen path (buffer 1), the forced charSelect,
// the style kind (1 the INI file's settings, 2 the window's, 3 a named style) and the style name; a ZIP
// is unpacked into `archiveFiles` (count = their number; a ZIP without text is refused). filterChanged
// tells that [OtherSetting] FilterIndex changed. False on cancel.
bool ChooseTextFile(text::DocumentFile& doc, platform::WindowHandle owner, settings::AppSettings& app,
                    int& count, std::vector<std::u16string>& archiveFiles, bool& filterChanged);
// The strip of the open dialog while it is shown (0 otherwise).
platform::WindowHandle OpenDialogStrip();
// Dialog 1059 with the path, the bytes read, the encoding and the detection scores of the last read.
bool ShowFileInfoDialog(text::DocumentFile& doc, platform::WindowHandle owner, std::u16string_view path);
// The texts of the file-information dialog, control by control (for the dialog and its tests).
std::vector<std::pair<int32_t, std::u16string>> FileInfoTexts(const text::DocumentFile& doc,
                                                              std::u16string_view path);

// 40075.
void OpenWithDialog(MainWindowState& s);
// A viewer for one file chosen in the open dialog: the window number follows the style choice.
void StartViewerForArchiveFile(MainWindowState& s, std::u16string_view path);

} // namespace viewer
