// GrepSettings: the search program's settings record, built as the viewer's context is (the same
// WindowSettings and SharedSettings blocks, read from the viewer's INI file so that files are laid out as
// a viewer window lays them out) with the search program's own paths and its own block, GrepOwnSettings,
// read from its own INI file. The writers store groups of the own keys, and the viewer's four find options.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "settings/app_settings.h"
#include "settings/color_rgb.h"
#include "settings/ini_settings.h"
#include "settings/opaque_handle.h"
#include "settings/shared_settings.h"
#include "settings/window_settings.h"

namespace grep {

inline constexpr int16_t kGrepWindowNumber = 901;

struct GrepOwnSettings {
    char16_t Charset[32] = {};
    char16_t FaceNameMain[32] = {};
    double FontSizeMain = 10.5;
    uint8_t FaceMainBold = 0;
    double Second = 2.0;
    char16_t StyleName[65] = {};
    int32_t Pos[7] = {};
    uint8_t ZipFileS = 1, ZipFileC = 1, SubfolderS = 1, SubfolderC = 1, AozoraS = 1, AozoraC = 1, GaijiS = 1,
            GaijiC = 1, AccentS = 1, AccentC = 1;
    int16_t EncodeS = 0, EncodeC = 0, FileNameS = 0, FileNameC = 0;
    int16_t CheckSize = 4;
    settings::ColorRgb Standard{}, Header{}, HeaderBorder{}, FooterBorder{}, Highlight{}, Border{},
        Reserved{};
    std::array<settings::ColorRgb, 16> Palette{};
    uint8_t Ligature = 1;
    uint8_t MultiThread = 1;
    uint8_t IgnoredNoteS = 1, IgnoredNoteC = 1;
};

struct GrepSettings {
    // Paths (SetUpGrepPaths).
    char16_t grepIniPath[settings::kPathCapacity] = {}; // GrepIniFile
    char16_t viewerIniPath[settings::kPathCapacity] = {};
    char16_t findHistoryPath[settings::kPathCapacity] = {};
    char16_t folderHistoryPath[settings::kPathCapacity] = {};
    char16_t fileTypeHistoryPath[settings::kPathCapacity] = {};
    char16_t scrapbookPath[settings::kPathCapacity] = {};
    char16_t programPath[settings::kPathCapacity] = {};
    char16_t catalogueProgramPath[settings::kPathCapacity] = {};
    char16_t viewerProgramPath[settings::kPathCapacity] = {};
    char16_t historyDbPath[settings::kPathCapacity] = {};
    char16_t favoriteDbPath[settings::kPathCapacity] = {};
    char16_t fontFallbackDbPath[settings::kPathCapacity] = {};
    char16_t folderDbPath[settings::kPathCapacity] = {};
    char16_t helpPath[settings::kPathCapacity] = {};
    char16_t imageFolder[settings::kPathCapacity] = {};
    // Command-line values the search program never gets.
    int16_t charSelect = -1;
    char16_t documentTitle[settings::kPathCapacity] = {};
    int32_t lineOption = -1;
    settings::WindowSettings windowSettings = {};
    settings::SharedSettings sharedSettings = {};
    GrepOwnSettings own;
    int16_t windowNumber = kGrepWindowNumber;
    char16_t emojiFace[32] = {};
    uint8_t selectMode = 0;
    char16_t webNovelLinkTexts[settings::kLinkTextCount][settings::kLinkTextCapacity] = {};
    int16_t listCount = 0;
    int16_t ownListPosition = -1;
    settings::WindowListEntry windowList[settings::kMaxWindows] = {};
    platform::WindowHandle scrapbookWindow = 0, catalogueIndexWindow = 0, catalogueBookshelfWindow = 0,
                           searchProgramWindow = 0;
    // State flags. A close of the window during a run sets closeRequested, which the run's readers,
    // layouts and searches poll from other threads.
    std::atomic<uint8_t> closeRequested{0};
    uint8_t busyFlag = 0;
    // The window's close state (the commands' closing rules) and the size-move loop.
    uint8_t modalDialogOpen = 0, closing = 0, systemShutdown = 0, sizeMoving = 0;
    int16_t closeCode = 0;
    platform::WindowHandle modalDialog = 0;
    // The registry handles, kept for the life of the program.
    settings::OpaqueHandle registryMutex, registryMapping;
};

// Derives every path from the program path (a leading quoted part, else up to the first blank), creates
// the Scrapbook, Image and Style folders when missing, sets charSelect and the line -1 and the window
// number 901. Always true.
bool SetUpGrepPaths(std::u16string_view commandLine, GrepSettings& settings);
// The program path of a raw command line: the part in double quotes, else up to the first blank.
std::u16string ProgramPathFromCommandLine(std::u16string_view commandLine);

// Reads the viewer's INI file into the blocks (the keys the search program leaves at zero, its own
// defaults for KinsokuH and the two link texts) and the own INI file into GrepOwnSettings. dpiX is the
// main window's horizontal resolution (the column defaults are in 1/144 inch).
void LoadGrepSettings(GrepSettings& settings, int32_t dpiX);

// The viewer-INI lookup with the search program's exceptions over a plain reader.
settings::IniLookup GrepViewerLookup(settings::IniLookup file);

// Copies the blocks and the own settings of one record into another (a run's private copy).
void CopyGrepSettingsBlocks(const GrepSettings& from, GrepSettings& to);

// Writers of the own INI file (places 2130, 2133, 2134, 2129) and of the viewer's find options (2130).
// A missing file is created with its byte-order mark first; when that fails the error box
// "構成ファイルが開けません" is shown and nothing is written.
void SaveFileSearchOptions(const GrepSettings& settings, platform::WindowHandle owner);
void SaveColumnSearchOptions(const GrepSettings& settings, platform::WindowHandle owner);
void SaveResultColumnPositions(const GrepSettings& settings, platform::WindowHandle owner);
void SaveGrepDisplaySettings(const GrepSettings& settings, platform::WindowHandle owner);
void SaveGrepStyleName(const GrepSettings& settings, platform::WindowHandle owner);
void SaveGrepPalette(const GrepSettings& settings, platform::WindowHandle owner);
// [Setting] WindowMax (and the size when not maximised; place 2131), WindowPositionX/Y (2132).
void SaveGrepWindowSize(const GrepSettings& settings, platform::WindowHandle owner, bool maximised,
                        const platform::Rect& windowRect);
void SaveGrepWindowPosition(const GrepSettings& settings, platform::WindowHandle owner,
                            const platform::Rect& windowRect);

} // namespace grep
