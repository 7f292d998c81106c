// AppSettings: the application context of one viewer window (one per process): program and file paths,
// the command line's values, the WindowSettings and SharedSettings blocks, the window number, the local
// window list, the sibling programs' windows, the registry handles, a pending search hand-over and the
// window's state flags. Every subsystem reaches it through CurrentAppSettings(); settings dialogs work
// on a copy of one block. Texts are NUL-terminated UTF-16 in fixed fields (capacity includes the NUL).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "platform/base/strings.h"
#include "platform/base/system_time.h"
#include "settings/find_request.h"
#include "settings/opaque_handle.h"
#include "settings/shared_settings.h"
#include "settings/window_list_entry.h"
#include "settings/window_settings.h"

namespace settings {

inline constexpr int kPathCapacity = 512;
inline constexpr int kStyleNameCapacity = 65;
inline constexpr int kLinkPatternCapacity = 2000;
// [Setting] RegularExpressionScript when the INI file has none: http and https addresses.
inline constexpr const char16_t* kDefaultLinkPattern =
    u"https?(:\\/\\/[-_.!~*\\'()a-zA-Z0-9;\\/?:\\@&=+\\$,%#]+)";
inline constexpr int kDialogGeometryCount = 44;
inline constexpr int kLinkTextCount = 8;
inline constexpr int kLinkTextCapacity = 30;
inline constexpr int kSiteHostCount = 5;
inline constexpr int kSiteHostCapacity = 128;
// The public hosts of the library and of web-novel sites A to D (the sites of the NarouNext,
// KakuyomuNext, HamelnNext and AlphapolisNext link texts).
inline constexpr const char16_t* kDefaultSiteHosts[kSiteHostCount] = {
    u"www.aozora.gr.jp", u"ncode.syosetu.com", u"kakuyomu.jp", u"syosetu.org", u"www.alphapolis.co.jp"};

// Window numbers with a meaning of their own.
inline constexpr int16_t kDefaultWindowNumber = 999;
inline constexpr int16_t kScrapbookWindowNumber = 888;
inline constexpr int16_t kAlreadyShownWindowNumber = 900;
inline constexpr int16_t kNoDocumentWindowNumber = 997;

struct AppSettings {
    // Paths derived from the program path (DESIGN: "/app/RektaViewer" -> "/app/RektaViewer.ini").
    char16_t iniPath[kPathCapacity] = {};
    char16_t findHistoryPath[kPathCapacity] = {}; // the search-history file (".log")
    char16_t scrapbookPath[kPathCapacity] = {};   // folder + "Scrapbook/RektaViewer.srp"
    char16_t programPath[kPathCapacity] = {};     // as the command line gives it, without quotes
    char16_t catalogueProgramPath[kPathCapacity] = {};
    char16_t searchProgramPath[kPathCapacity] = {};
    char16_t documentPath[kPathCapacity] = {}; // from the command line, later the opened document
    char16_t historyDbPath[kPathCapacity] = {};
    char16_t helpPath[kPathCapacity] = {};
    char16_t imageFolder[kPathCapacity] = {}; // with trailing '/'
    char16_t favoriteDbPath[kPathCapacity] = {};
    char16_t fontFallbackDbPath[kPathCapacity] = {};
    char16_t folderDbPath[kPathCapacity] = {};
    int16_t charSelect = -1; // -1: take the encoding from the settings; 0-12 the encoding choices
    char16_t documentFileName[kPathCapacity] = {};
    char16_t styleName[kStyleNameCapacity] = {};
    char16_t extraPath[kPathCapacity] = {};
    char16_t linkPattern[kLinkPatternCapacity] = {}; // [Setting] RegularExpressionScript
    int32_t lineOption = -1;                         // -1 none, else at least 1
    WindowSettings windowSettings = {};
    SharedSettings sharedSettings = {};
    int16_t windowNumber = kDefaultWindowNumber;
    char16_t emojiFace[32] = {}; // [OtherSetting] EmojiFont
    int16_t listCount = 0;
    int16_t ownListPosition = -1;
    WindowListEntry windowList[kMaxWindows] = {};
    platform::WindowHandle scrapbookWindow = 0;
    platform::WindowHandle catalogueIndexWindow = 0;
    platform::WindowHandle catalogueBookshelfWindow = 0;
    platform::WindowHandle searchProgramWindow = 0;
    uint8_t closingFlag = 0;
    uint8_t sizeMoveFlag = 0;
    platform::Rect savedWindowRect = {};
    OpaqueHandle registryMutex;   // "REKTAVIEWER_INIT_MUTEX", filled through platform/ipc
    OpaqueHandle registryMapping; // the registry's mapping
    uint8_t busyFlag = 0;
    uint8_t closeRequested = 0;
    uint8_t relayoutFlag = 0;
    int16_t keptCloseCode = 0;
    uint8_t shutdownFlag = 0;
    uint8_t archiveFlag = 0; // the document or extra path came from an unpacked archive
    uint8_t sizeChangeSkip = 0;
    uint8_t printingFlag = 0;
    uint8_t fullScreenFlag = 0;
    uint8_t findHandOverFlag = 0;
    int32_t findHandOverLine = 0;
    int16_t findHandOverKind = 0; // 0 findRequest, else columnFindRequest
    FindRequest findRequest = {};
    ColumnFindRequest columnFindRequest = {};
    int32_t fullScreenSavedStyle = 0;
    int32_t fullScreenSavedExStyle = 0;
    platform::WindowPlacement fullScreenSavedPlacement = {};
    uint8_t fullScreenSwitchFlag = 0;
    int32_t dialogGeometry[kDialogGeometryCount] = {}; // AdjustBookmarkDlgPosX .. AdjustFolderColumn24
    uint8_t selectMode = 0;
    uint8_t pointerOperationFlag = 0;
    int32_t favoriteGroups[3] = {}; // [Favorite] GroupId, GroupId2, DisplaySeq
    int32_t folderGroups[3] = {};   // [Folder] Group2Id, Group2Id2, Display2Seq
    char16_t webNovelLinkTexts[kLinkTextCount][kLinkTextCapacity] = {};
    // [OtherSetting] SiteHost1 to SiteHost5 (SiteHostRules): the host text of the library and of web-novel
    // sites A to D, which the importers look for in a document's path or address (kDefaultSiteHosts when
    // the INI file names none).
    char16_t siteHosts[kSiteHostCount][kSiteHostCapacity] = {};
    platform::SystemTime accessTime = {};
    void* fontFallbackStore = nullptr; // the window's font-fallback store, owned by the main window
};

// Builds the context from the process's command line (platform::CommandLine()): parses it, creates the
// Scrapbook, Image and Style folders beside the program and opens the registry mutex (left null when
// it cannot be opened).
std::unique_ptr<AppSettings> CreateAppSettings();
// The same from a given command line, for the programs' own start-up and for tests.
std::unique_ptr<AppSettings> CreateAppSettings(std::u16string_view commandLine);
// Closes the registry handles and frees the record.
void DestroyAppSettings(std::unique_ptr<AppSettings> app);

// The process-wide context every subsystem reads (null before the main window sets it).
AppSettings* CurrentAppSettings();
void SetCurrentAppSettings(AppSettings* app);

bool IsScrapbookWindow(const AppSettings& app);
std::u16string_view GetOpenedFileName(const AppSettings& app);

// Fixed text fields as views and bounded assignment (cut at capacity - 1, rest zeroed).
template <size_t N> std::u16string_view Text(const char16_t (&field)[N]) {
    return platform::FixedView(std::span<const char16_t>(field, N));
}
template <size_t N> bool SetText(char16_t (&field)[N], std::u16string_view text) {
    return platform::CopyToFixed(std::span<char16_t>(field, N), text);
}

} // namespace settings
