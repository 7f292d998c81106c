// CatalogueContext: the catalogue program's application context (one per process): its paths, the
// settings record CatalogueSettings read from its INI file, the window mode, the registry copies and the
// state flags of its one window. CatalogueQueryState is the query a window shows. The INI file is read
// once at start; only FolderAssign and FolderPath are read again when the other window moved the folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "settings/opaque_handle.h"
#include "settings/window_list_entry.h"

namespace catalogue {

inline constexpr int32_t kSettingsStamp = 2061900;
inline constexpr int16_t kIndexMode = 895;
inline constexpr int16_t kBookshelfMode = 896;
inline constexpr char16_t kProgramName[] = u"青空ヴェンダロア";
inline constexpr std::u16string_view kDefaultIndexServer = u"https://www.aozora.gr.jp";
inline constexpr std::u16string_view kIndexArchiveUrlPath = u"/index_pages/list_person_all_extended_utf8.zip";
inline constexpr std::u16string_view kPageCountFileName = u"VendalorePages.db";
inline constexpr int32_t kDefaultIndexDownloadSeconds = 120;
inline constexpr int32_t kDefaultWorkDownloadSeconds = 60;
inline constexpr int32_t kMaxDownloadSeconds = 3600;

struct CatalogueSettings {
    int32_t stamp = kSettingsStamp;
    uint8_t rubyAuthor = 1;                 // [Setting] RubiAuthor
    uint8_t rubyProduct = 1;                // [Setting] RubiProduct
    std::u16string charset;                 // [Font] Charset, at most 31
    std::u16string faceNameMain;            // [Font] FaceNameMain, at most 31
    double fontSizeMain = 10.5;             // [Font] FontSizeMain
    uint8_t faceMainBold = 0;               // [Font] FaceMainBold
    int16_t antiAliasing = 0;               // [Font] AntiAliasing
    double font3Rate = 60.0;                // [Setting] Font3Rate
    double dpiX = 96.0, dpiY = 96.0;        // [Setting] DpiX, DpiY
    int16_t dpiPreset = 0;                  // [Setting] DpiPreset
    std::u16string styleName;               // [Setting] StyleName, at most 64
    uint8_t windowMax = 1;                  // window's section
    int32_t windowPositionX = 0, windowPositionY = 0;
    int32_t windowSizeX = 800, windowSizeY = 600;
    std::array<int32_t, 10> columnPositions{}; // Pos01 … Pos10
    uint8_t encodeFix = 0;                  // [Encode]
    int16_t fixedEncode = 0;
    std::array<uint8_t, 11> detectionSwitches{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<double, 5> detectionRates{6.5, 0.0, 2.0, 2.0, 0.01}; // UTF7, JIS, EUCJP, UHC, CP1252
    int32_t checkSize = 64;
    int32_t maxDownloadX = 3;               // [Setting] MaxDownloadX, at most 3
    uint8_t folderAssign = 0;               // [Setting] FolderAssign
    std::u16string folderPath;              // [Setting] FolderPath, at most 511
    int32_t categoryDlgPosX = -9999, categoryDlgPosY = -9999;
    int32_t navigationBarPosX = -9999, navigationBarPosY = -9999;
    uint8_t navigationBar = 1;
    uint8_t vendaloreDownload = 1;          // [Setting] VendaloreDownload
    int32_t newProductDay = 30;             // [Setting] NewProductDay
    // The servers, read and never written: [Setting] IndexServer and PageCountServer (empty: none).
    std::u16string indexServer{kDefaultIndexServer};
    std::u16string pageCountServer;
    // The downloads' deadlines in seconds, read and never written: [Setting] IndexDownloadSeconds (the
    // catalogue archive and the page counts) and WorkDownloadSeconds (each work).
    int32_t indexDownloadSeconds = kDefaultIndexDownloadSeconds;
    int32_t workDownloadSeconds = kDefaultWorkDownloadSeconds;
};

struct CatalogueQueryState {
    platform::WindowHandle mainWindow = platform::kNoWindow;
    std::u16string queryString; // at most 1000 units
    int16_t querySelect = 0;    // 0 author names, else titles
    int16_t queryAuthorType = 0;
    uint8_t queryNewKana = 0;
    int32_t authorId = -1;
    std::u16string categoryParm = u"%"; // at most 5 units
    int16_t categoryQuery = 0;          // 0 search list, 1 category, 2 new works, 3 access ranking
};

struct CatalogueContext {
    std::u16string iniPath;
    std::u16string indexArchivePath; // folder + "Index/AozoraIndex.zip"
    std::u16string programPath;
    std::u16string viewerPath;
    std::u16string grepPath;
    std::u16string catalogueDatabasePath;
    std::u16string pageCountDatabasePath;
    std::u16string historyDatabasePath;
    std::u16string downloadFolder; // folder + "Download/"
    std::u16string helpPath;
    std::u16string csvPath;
    std::u16string csvName;
    CatalogueSettings settings;
    int16_t mode = kIndexMode;
    int16_t windowCount = 0;
    std::array<settings::WindowListEntry, settings::kMaxWindows> windowList{};
    platform::WindowHandle scrapbookWindow = 0, indexWindow = 0, bookshelfWindow = 0, grepWindow = 0;
    uint8_t singleWindow = 0;
    uint8_t closing = 0;
    uint8_t sizing = 0;
    platform::Rect windowRect{};
    settings::OpaqueHandle initMutex; // "REKTAVIEWER_INIT_MUTEX"
    settings::OpaqueHandle mapping;   // InstanceMap
    uint8_t busy = 0;
    uint8_t closeRequested = 0;
    uint8_t dialogOpen = 0;
    uint8_t closePending = 0;
    uint8_t endingSession = 0;
    uint8_t cancelRequested = 0;
    std::u16string windowTitle; // set by the registration
};

bool IsIndexWindow(const CatalogueContext& context);
// The window's INI section: "Index" or "Bookshelf".
std::u16string_view WindowSection(const CatalogueContext& context);

// The program path (inside leading quotes, else up to the first blank; a relative one made absolute from
// the current folder, a bare name the running program's path), the INI path beside it and the mode: the
// number after the first '-' behind the program path, 895 when there is none.
void ParseCatalogueCommandLine(std::u16string_view line, std::u16string& programPath, std::u16string& iniPath,
                               int16_t& mode);
// Fills the path fields and the mode; creates the folders "Index/" and "Download/".
void BuildCataloguePaths(CatalogueContext& context, std::u16string_view commandLine);
// BuildCataloguePaths on the process's command line, the registry mutex created, every flag cleared.
CatalogueContext& InitCatalogueContext(CatalogueContext& context);
CatalogueContext& InitCatalogueContext(CatalogueContext& context, std::u16string_view commandLine);
// Reads every settings field; dpi is the screen's horizontal dots per inch. Returns VendaloreDownload.
bool LoadCatalogueSettings(CatalogueContext& context, double dpi);
void LoadCatalogueQueryState(const CatalogueContext& context, CatalogueQueryState& state);
void ReloadFolderSettings(CatalogueContext& context);

// The download folder in force: FolderPath + "/" when FolderAssign is on and FolderPath is set.
std::u16string CurrentDownloadFolder(const CatalogueSettings& settings, const CatalogueContext& context);

// "%s Place=%d LastCode=%d" titled "RektaViewer" (the SQLite texts are ANSI; shown as they are).
void ShowCatalogueSqlError(platform::WindowHandle owner, std::string_view text, int place, int code);
// A warning box titled with the program's name.
int ShowCatalogueMessage(platform::WindowHandle owner, std::u16string_view text, uint32_t flags = 0x30);

bool EndsWithZip(std::u16string_view path);

} // namespace catalogue
