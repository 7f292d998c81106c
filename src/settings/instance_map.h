// The registry of running viewer windows: the shared block InstanceMap "REKTAVIEWER_MAP" guarded by
// "REKTAVIEWER_INIT_MUTEX". The search program and the catalogue program read and write the same block,
// so its layout is fixed to the byte. Every operation takes the mutex, maps a view, works, unmaps and
// releases; broadcasts and activations happen after the release. The hand-over mailbox in the same
// block is handover_mailbox.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"
#include "settings/app_settings.h"
#include "settings/find_request.h"
#include "settings/shared_settings.h"
#include "settings/window_settings.h"

namespace settings {

inline constexpr char16_t kRegistryMutexName[] = u"REKTAVIEWER_INIT_MUTEX";
inline constexpr char16_t kRegistryMapName[] = u"REKTAVIEWER_MAP";
inline constexpr int kInstanceSlotCount = 50;

// Private messages between the programs.
inline constexpr uint32_t kWindowListChangedMessage = 32778;
inline constexpr uint32_t kWindowListChangedMessage2 = 32779;
inline constexpr uint32_t kStyleListChangedMessage = 32795;
inline constexpr uint32_t kOpenHandedOverMessage = 32837;
inline constexpr uint32_t kGoToLineMessage = 32883;
inline constexpr uint32_t kRunHandedOverFindMessage = 32902;
inline constexpr uint32_t kCloseMessage = 0x0010; // WM_CLOSE
inline constexpr intptr_t kCloseAllCode = 4;      // WM_CLOSE lParam: every viewer window closes
inline constexpr intptr_t kStartupCloseCode = 5;  // WM_CLOSE lParam: the window handed over at start

// One registered viewer window; free when `window` is 0.
struct InstanceSlot {
    uint64_t window;               // the viewer's main window
    WindowSettings windowSettings; // whole
    int16_t charSelect;            // that the window was started with
    uint8_t flag;                  // 1 while its access-history dialog runs without a document
    uint8_t reserved;
    int32_t sequence; // given at registration
    char16_t path[512];
    char16_t title[512];
};
static_assert(sizeof(InstanceSlot) == 4272);
static_assert(offsetof(InstanceSlot, window) == 0);
static_assert(offsetof(InstanceSlot, windowSettings) == 8);
static_assert(offsetof(InstanceSlot, charSelect) == 2216);
static_assert(offsetof(InstanceSlot, flag) == 2218);
static_assert(offsetof(InstanceSlot, reserved) == 2219);
static_assert(offsetof(InstanceSlot, sequence) == 2220);
static_assert(offsetof(InstanceSlot, path) == 2224);
static_assert(offsetof(InstanceSlot, title) == 3248);
// The fields other windows copy in and out of a slot's settings.
static_assert(offsetof(InstanceSlot, windowSettings) + offsetof(WindowSettings, EncodeFix) == 1860);
static_assert(offsetof(InstanceSlot, windowSettings) + offsetof(WindowSettings, FixedEncode) == 1862);
static_assert(offsetof(InstanceSlot, windowSettings) + offsetof(WindowSettings, CheckSize) == 1920);
static_assert(offsetof(InstanceSlot, windowSettings) + offsetof(WindowSettings, WordUnit) == 1922);
static_assert(offsetof(InstanceSlot, windowSettings) + offsetof(WindowSettings, AutoClose) == 1925);

// The whole block. Names: the mailbox fields are the HandOverMailbox.
struct InstanceMap {
    int16_t registeredCount; // occupied slots
    int16_t reserved0;
    int32_t sequenceCounter; // the sequence number of the most recently registered window
    InstanceSlot slots[kInstanceSlotCount];
    uint64_t scrapbookWindow; // the viewer window with window number 888
    uint64_t catalogueIndexWindow;
    uint64_t catalogueBookshelfWindow;
    SharedSettings sharedSettings; // as last published
    char16_t mailboxStyleName[65];
    char16_t mailboxPath[512];
    uint8_t reserved1[6];
    uint64_t searchProgramWindow;
    uint8_t mailboxFlag; // 1 when a search goes with the handed-over document
    uint8_t reserved2;
    int16_t mailboxKind; // 0 findRequest, else columnFindRequest
    int32_t mailboxLine;
    FindRequest findRequest;
    uint8_t reserved3[2];
    ColumnFindRequest columnFindRequest;
    uint8_t reserved4[4];
};
static_assert(sizeof(InstanceMap) == 312448);
static_assert(offsetof(InstanceMap, registeredCount) == 0);
static_assert(offsetof(InstanceMap, reserved0) == 2);
static_assert(offsetof(InstanceMap, sequenceCounter) == 4);
static_assert(offsetof(InstanceMap, slots) == 8);
static_assert(offsetof(InstanceMap, scrapbookWindow) == 213608);
static_assert(offsetof(InstanceMap, catalogueIndexWindow) == 213616);
static_assert(offsetof(InstanceMap, catalogueBookshelfWindow) == 213624);
static_assert(offsetof(InstanceMap, sharedSettings) == 213632);
static_assert(offsetof(InstanceMap, mailboxStyleName) == 221992);
static_assert(offsetof(InstanceMap, mailboxPath) == 222122);
static_assert(offsetof(InstanceMap, reserved1) == 223146);
static_assert(offsetof(InstanceMap, searchProgramWindow) == 223152);
static_assert(offsetof(InstanceMap, mailboxFlag) == 223160);
static_assert(offsetof(InstanceMap, reserved2) == 223161);
static_assert(offsetof(InstanceMap, mailboxKind) == 223162);
static_assert(offsetof(InstanceMap, mailboxLine) == 223164);
static_assert(offsetof(InstanceMap, findRequest) == 223168);
static_assert(offsetof(InstanceMap, reserved3) == 283178);
static_assert(offsetof(InstanceMap, columnFindRequest) == 283180);
static_assert(offsetof(InstanceMap, reserved4) == 312444);

// One bracket around the block: the registry mutex taken (opened by name when the context holds none)
// and a view of the mapping. A failure is shown (after the mutex is released) as the mutex or the view
// error with the caller's place numbers; the bracket is then not Ok(). A wait that found the previous
// holder dead, and every writable bracket that asks for it, clears the cells of windows whose process is
// gone and counts the occupied slots anew.
// The two handles a program keeps for the registry (the viewer's are in AppSettings).
struct RegistryHandles {
    OpaqueHandle& mutex;
    OpaqueHandle& mapping;
};

class RegistryAccess {
public:
    RegistryAccess(AppSettings& app, bool writable, int mutexPlace, int viewPlace,
                   platform::WindowHandle owner = platform::kNoWindow);
    RegistryAccess(RegistryHandles handles, bool writable, int mutexPlace, int viewPlace,
                   platform::WindowHandle owner = platform::kNoWindow);
    // Registration: also creates or opens the mapping when the context holds none (place 2101 on
    // failure); `Created()` tells whether it started out zeroed.
    struct OpenMapping {};
    RegistryAccess(AppSettings& app, OpenMapping, int mutexPlace, int viewPlace,
                   platform::WindowHandle owner);
    RegistryAccess(RegistryHandles handles, OpenMapping, int mutexPlace, int viewPlace,
                   platform::WindowHandle owner);
    ~RegistryAccess();
    RegistryAccess(const RegistryAccess&) = delete;
    RegistryAccess& operator=(const RegistryAccess&) = delete;

    bool Ok() const { return map_ != nullptr; }
    InstanceMap& Map() const { return *map_; }
    bool Abandoned() const { return abandoned_; }
    bool Created() const { return created_; }
    // Clears dead windows' handles and recounts; returns how many cells were cleared.
    int SweepDeadWindows();
    // The block's file had been cut short through its SharedSettings copy (now zeros).
    bool SharedSettingsLost() const { return sharedLost_; }

private:
    void Enter(bool openMapping, int mutexPlace, int viewPlace);
    // After the file was cut at `size`: a cell the cut went through names a window whose entry is lost
    // (no path, no title, no settings), so it is freed rather than read as a window without a document.
    void RepairCut(InstanceMap& map, size_t size);
    RegistryHandles handles_;
    platform::NamedMutex* mutex_ = nullptr;
    platform::MappedView view_;
    InstanceMap* map_ = nullptr;
    bool abandoned_ = false;
    bool created_ = false;
    bool sharedLost_ = false;
    bool writable_;
    int failedPlace_ = 0;
    const char16_t* failedText_ = nullptr;
    platform::WindowHandle owner_;
};

// The registry mutex of the context, opened by name when it holds none; null when it cannot be opened.
platform::NamedMutex* RegistryMutex(AppSettings& app);
platform::NamedMutex* RegistryMutex(OpaqueHandle& handle);
// Copies the occupied slots, in slot order, into list entries; untilCount stops once the registry's
// count is reached. Returns the number of entries (the programs' window lists).
int16_t CopyRegisteredWindows(const InstanceMap& map, WindowListEntry* list, bool untilCount);

// 0: the window is registered and carries on; otherwise a running window that takes over (the caller
// hands over with FinishHandOverAtStart and closes).
platform::WindowHandle RegisterInstance(AppSettings& app, platform::WindowHandle window);
// After a non-zero RegisterInstance: activates that window and, when it shows the same document, passes
// on the pending search (32902) or the line option (32883).
void FinishHandOverAtStart(AppSettings& app, platform::WindowHandle target);

void UpdateInstanceSlot(AppSettings& app, std::u16string_view title);
void SetInstanceFlag(AppSettings& app, uint8_t flag);
void PublishSharedSettings(AppSettings& app);
void LoadSharedSettings(AppSettings& app);
void PublishEncodingSettings(AppSettings& app);
void PublishFindOptions(AppSettings& app);
void LoadOwnEncodingSettings(AppSettings& app);
void LoadFirstEncodingSettings(AppSettings& app);
void LoadOwnFindOptions(AppSettings& app);
void LoadFirstFindOptions(AppSettings& app);
void UnregisterInstance(AppSettings& app);
void ClearInstanceRegistry(AppSettings& app);
void ClearOtherInstanceSlots(AppSettings& app);
void RefreshWindowList(AppSettings& app);

void ActivateWindow(platform::WindowHandle window);
// 888 without doing anything when the index is the own entry and this is not the scrapbook window.
int ActivateListedWindow(AppSettings& app, int index);
void ActivateMostRecentWindow(AppSettings& app);
void NotifyOtherWindows(AppSettings& app, bool includeSiblings, uint32_t message);
void NotifyStyleListChanged(AppSettings& app);
void NotifySiblingPrograms(AppSettings& app);
void CloseOtherWindows(AppSettings& app);

// Writes "*Clipboard" and the lowest number 1-50 that no listed window uses (13 units with the NUL).
// With all 50 in use it writes nothing, shows a warning and returns false.
bool MakeClipboardDocumentName(AppSettings& app, std::span<char16_t> out);
// Whether another registered window shows a document inside the folder (an unpack must not empty it).
std::function<bool(std::u16string_view folder)> RegisteredFolderInUse(AppSettings& app);

void SetOpenedFilePath(AppSettings& app, std::u16string_view path);
// The caption texts: "%s - %s" and "%s <%d/%d> - %s" with the program name.
std::u16string MainWindowTitle(const AppSettings& app, std::u16string_view title);
std::u16string MainWindowTitleWithPage(const AppSettings& app, std::u16string_view title, int page,
                                       int pageCount, int16_t pageOffset);
void SetMainWindowTitle(AppSettings& app, platform::WindowHandle window, std::u16string_view title);
void SetMainWindowTitleWithPage(AppSettings& app, platform::WindowHandle window, std::u16string_view title,
                                int page, int pageCount, int16_t pageOffset);
// Where captions go: the window layer installs its caption setter (until then captions are dropped).
using CaptionSetter = std::function<void(platform::WindowHandle, std::u16string_view)>;
void SetCaptionSetter(CaptionSetter setter);

} // namespace settings
