/*
 * Keeps the registry of open windows in a named shared mapping guarded by a named mutex, through
 * which separate processes find each other, share settings and hand over documents. RegistryAccess
 * is the bracket for it: the constructor waits for the mutex and maps the view, the destructor
 * undoes both and reports a failure, and callers test Ok() before they use Map(). RegisterInstance
 * comes first and gives the window its number; the update, publish and load functions then work on
 * slots, and UnregisterInstance frees the window's own. Activation and notification run without
 * the mutex on the copy of the list in AppSettings, which is as fresh as its last rebuild.
 */
#include "settings/instance_map.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"
#include "settings/command_line.h"
#include "settings/error_box.h"
#include "settings/paths.h"
#include "settings/work_folder.h"

namespace settings {

namespace {

// The bracket keeps a pointer to one of its three texts until its destructor shows the box, so
// they need static lifetime.
constexpr char16_t kMutexOpenError[] = u"ミューテックスオープンエラー";
constexpr char16_t kViewError[] = u"共有ファイルマッピングエラー";
constexpr char16_t kMapCreateError[] = u"共有ファイル作成エラー";
constexpr char16_t kNoMoreWindows[] = u"これ以上ウィンドウを開けません（最大50）";
constexpr char16_t kNoMoreClipboards[] = u"これ以上クリップボードの文書を開けません（最大50）";

// The encoding settings and the four find options as byte ranges of WindowSettings.
constexpr size_t kEncodingBegin = offsetof(WindowSettings, EncodeFix);
// The end is exclusive and assumes that CheckSize is an int16_t; a wider field would be copied in
// part. The find range likewise takes AutoClose as one byte.
constexpr size_t kEncodingEnd = offsetof(WindowSettings, CheckSize) + sizeof(int16_t);
constexpr size_t kFindBegin = offsetof(WindowSettings, WordUnit);
constexpr size_t kFindEnd = offsetof(WindowSettings, AutoClose) + 1;
// The two ranges must meet exactly. A field added between CheckSize and WordUnit stops the build
// here, while one added inside a range travels with it.
static_assert(kEncodingEnd == kFindBegin);

// The setter is empty until SetCaptionSetter stores one; until then the title functions do
// nothing.
CaptionSetter& Captions() {
    static CaptionSetter setter;
    return setter;
}

// Copies the bytes from begin up to but not including end and leaves the rest of the block alone.
// Both offsets apply to the same struct type on both sides.
void CopyRange(WindowSettings& to, const WindowSettings& from, size_t begin, size_t end) {
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + begin, reinterpret_cast<const uint8_t*>(&from) + begin,
                end - begin);
}

// Guards windowNumber before it is used as a slot index, since the field also holds special
// numbers for windows without a slot.
bool HasSlot(const AppSettings& app) {
    return app.windowNumber >= 0 && app.windowNumber < kInstanceSlotCount;
}

// A slot counts as occupied by its window handle alone; the other fields of a free slot may still
// hold old data.
int16_t CountOccupied(const InstanceMap& map) {
    int16_t count = 0;
    for (const InstanceSlot& slot : map.slots)
        count += slot.window != 0;
    return count;
}

// The document path as the registry keeps it: a URL without its fragment.
void RegistryPath(std::u16string_view path, char16_t (&out)[kPathCapacity]) {
    std::u16string text(path);
    // Without its fragment, a URL ending in page.html#note is kept as page.html, so Join
    // recognises two links into the same page as one document.
    if (ClassifyPath(text) == 1) StripUrlFragment(text);
    SetText(out, text);
}

// Appends the list entry of one occupied slot.
void AppendEntry(AppSettings& app, const InstanceSlot& slot, int16_t index, bool own) {
    // There is no bounds check here: callers reset listCount first and append at most once per
    // slot, so the list must have room for kInstanceSlotCount entries.
    WindowListEntry& e = app.windowList[app.listCount];
    e.window = slot.window;
    e.sequence = slot.sequence;
    e.flag = slot.flag;
    e.slot = index;
    SetText(e.title, Text(slot.title));
    SetText(e.path, Text(slot.path));
    // This is a position in the list, not a slot number. With the slots 0, 3 and 7 occupied and
    // this window in 7, it becomes 2.
    if (own) app.ownListPosition = app.listCount;
    ++app.listCount;
}

// Takes local copies of the handles so that messages can be sent later without entering the
// registry.
void CopySiblingCells(AppSettings& app, const InstanceMap& map) {
    app.scrapbookWindow = map.scrapbookWindow;
    app.catalogueIndexWindow = map.catalogueIndexWindow;
    app.catalogueBookshelfWindow = map.catalogueBookshelfWindow;
    app.searchProgramWindow = map.searchProgramWindow;
}

// The list rebuild of RefreshWindowList and UnregisterInstance, inside the bracket.
void RebuildList(AppSettings& app, const InstanceMap& map) {
    app.listCount = 0;
    // Stays -1 when this window's slot is free, as after UnregisterInstance; every entry then
    // counts as another window.
    app.ownListPosition = -1;
    // Stops once registeredCount entries are found, so the count has to match the slots. If it
    // were too low, the windows in the last slots would be missing from the list.
    for (int16_t i = 0; i < kInstanceSlotCount && app.listCount < map.registeredCount; ++i) {
        if (map.slots[i].window != 0) AppendEntry(app, map.slots[i], i, i == app.windowNumber);
    }
    CopySiblingCells(app, map);
}

void FillSlot(InstanceSlot& slot, const AppSettings& app, platform::WindowHandle window, int32_t sequence,
              const char16_t (&path)[kPathCapacity]) {
    // Leaves the slot's windowSettings to the caller, because a joining window may inherit them
    // from another slot.
    slot.window = window;
    slot.charSelect = app.charSelect;
    slot.flag = 0;
    slot.sequence = sequence;
    SetText(slot.path, Text(path));
    SetText(slot.title, GetOpenedFileName(app));
}

// Picks up a pending search from the mailbox (step 7 of registration).
void PickUpMailbox(AppSettings& app, InstanceMap& map) {
    // Set in either case, so a context without a waiting request ends up with the flag cleared.
    app.findHandOverFlag = map.mailboxFlag;
    if (map.mailboxFlag) {
        app.findHandOverLine = map.mailboxLine;
        app.findHandOverKind = map.mailboxKind;
        // The kind decides which of the two requests is copied: 0 means the plain find, any other
        // value the column find.
        if (map.mailboxKind == 0)
            app.findRequest = map.findRequest;
        else
            app.columnFindRequest = map.columnFindRequest;
    }
    // Cleared while the mutex is still held, so one window picks up a request and the next one
    // finds the mailbox empty.
    map.mailboxFlag = 0;
}

bool IsDocumentLess(const AppSettings& app) {
    return Text(app.documentPath).empty();
}

// Join: result 0 when registered, else the window that takes over.
platform::WindowHandle Join(AppSettings& app, InstanceMap& map, platform::WindowHandle window,
                            const char16_t (&path)[kPathCapacity], bool* slotsFull) {
    app.listCount = 0;
    bool scrapbook = IsScrapbookWindow(app);
    if (scrapbook) {
        // (A scrapbook window already in the cell took over before the join.)
        map.scrapbookWindow = window;
        // A scrapbook window takes no slot; this special position stands in for a place in the
        // list.
        app.ownListPosition = kScrapbookWindowNumber;
    } else {
        for (const InstanceSlot& slot : map.slots) {
            if (slot.window != 0 && Text(slot.path) == Text(path)) {
                // The document is already open, so this window takes no slot and its list stays
                // empty. FinishHandOverAtStart tests this number before it sends a line or a find.
                app.windowNumber = app.ownListPosition = kAlreadyShownWindowNumber;
                return slot.window;
            }
        }
    }
    // Saved now because windowNumber is overwritten when a slot is taken. At this point it names
    // the slot whose settings the new window takes over, if it is in range.
    int16_t inherit = app.windowNumber;
    bool wantsSlot = !scrapbook && !IsDocumentLess(app);
    bool took = false;
    int16_t taken = -1;
    const InstanceSlot* mostRecent = nullptr;
    for (int16_t i = 0; i < kInstanceSlotCount; ++i) {
        InstanceSlot& slot = map.slots[i];
        // Takes the first free slot and no further one. The loop still runs to the end, because
        // the list needs the windows behind it too.
        if (slot.window == 0 && wantsSlot && !took) {
            took = true;
            // The counter goes up with each join, so a larger sequence means a later registration.
            map.sequenceCounter += 1;
            map.registeredCount += 1;
            FillSlot(slot, app, window, map.sequenceCounter, path);
            if (inherit >= 0 && inherit < kInstanceSlotCount) {
                // Another process wrote this block: its texts must end inside their fields.
                WindowSettings inherited = map.slots[inherit].windowSettings;
                // The copy is repaired first and then given to both the slot and this context, so
                // neither receives a text without an end.
                TerminateTexts(inherited);
                slot.windowSettings = inherited;
                app.windowSettings = inherited;
            } else {
                slot.windowSettings = app.windowSettings;
            }
            app.windowNumber = taken = i;
        }
        // Tested after the slot may have been filled, so a window that has just joined also gets
        // into its own list.
        if (slot.window == 0) continue;
        AppendEntry(app, slot, i, i == taken);
        // This window may win here after taking a slot, but the result is then kNoWindow and the
        // candidate is not used.
        if (!mostRecent || slot.sequence > mostRecent->sequence) mostRecent = &slot;
    }
    if (scrapbook || took) return platform::kNoWindow;
    if (wantsSlot) {
        *slotsFull = true;
        // All slots are occupied: the newest window takes over, and the flag makes
        // RegisterInstance show the warning once the mutex is free.
        return mostRecent ? mostRecent->window : platform::kNoWindow;
    }
    // A window without a document gets no slot while others are registered; the newest of them
    // takes over instead.
    app.windowNumber = app.ownListPosition = kNoDocumentWindowNumber;
    return mostRecent ? mostRecent->window : map.scrapbookWindow;
}

void Initialise(AppSettings& app, InstanceMap& map, platform::WindowHandle window,
                const char16_t (&path)[kPathCapacity], bool created) {
    // The sibling and mailbox cells are reset for a new mapping alone. An existing registry
    // without registered windows may still hold handles of running sibling programs, and those
    // must survive.
    if (created) {
        map.catalogueIndexWindow = map.catalogueBookshelfWindow = map.searchProgramWindow = 0;
        map.mailboxFlag = 0;
        map.mailboxKind = 0;
        map.mailboxLine = 0;
        // Only the first four bytes of each request are cleared. With mailboxFlag at 0,
        // PickUpMailbox does not copy the rest.
        std::memset(&map.findRequest, 0, 4);
        std::memset(&map.columnFindRequest, 0, 4);
        if (!IsScrapbookWindow(app)) map.scrapbookWindow = 0;
    }
    for (InstanceSlot& slot : map.slots)
        slot.window = 0;
    app.listCount = 0;
    if (IsScrapbookWindow(app)) {
        // The count stays 0 beside a scrapbook window, so the first document window after it also
        // comes through here. The mapping is not new then, and the scrapbook cell is kept.
        map.registeredCount = 0;
        map.sequenceCounter = 0;
        map.scrapbookWindow = window;
        app.ownListPosition = kScrapbookWindowNumber;
    } else {
        // Unlike Join, this gives slot 0 to a window without a document as well, since there is no
        // other window to take over.
        map.registeredCount = 1;
        map.sequenceCounter = 1;
        FillSlot(map.slots[0], app, window, 1, path);
        map.slots[0].windowSettings = app.windowSettings;
        app.windowNumber = 0;
        app.ownListPosition = -1;
        AppendEntry(app, map.slots[0], 0, true);
    }
    // The first window supplies the shared block for everybody; a joining window leaves the one it
    // finds, unless part of it was lost.
    map.sharedSettings = app.sharedSettings;
}

void Notify(platform::WindowHandle window, uint32_t message) {
    // Empty cells are skipped here, so callers may pass any stored handle without a test.
    if (window != platform::kNoWindow) platform::SendNotifyMessageToWindow(window, message, 0, 0);
}

} // namespace

platform::NamedMutex* RegistryMutex(AppSettings& app) {
    return RegistryMutex(app.registryMutex);
}

platform::NamedMutex* RegistryMutex(OpaqueHandle& handle) {
    // Opened at first use and kept in the handle for later brackets. Enter treats a null mutex
    // like a failed wait.
    if (!handle) handle = OpaqueHandle::Own(platform::NamedMutex::Open(kRegistryMutexName));
    return handle.Get<platform::NamedMutex>();
}

RegistryAccess::RegistryAccess(AppSettings& app, bool writable, int mutexPlace, int viewPlace,
                               platform::WindowHandle owner)
    : RegistryAccess(RegistryHandles{app.registryMutex, app.registryMapping}, writable, mutexPlace, viewPlace,
                     owner) {}

RegistryAccess::RegistryAccess(AppSettings& app, OpenMapping, int mutexPlace, int viewPlace,
                               platform::WindowHandle owner)
    : RegistryAccess(RegistryHandles{app.registryMutex, app.registryMapping}, OpenMapping{}, mutexPlace,
                     viewPlace, owner) {}

RegistryAccess::RegistryAccess(RegistryHandles handles, bool writable, int mutexPlace, int viewPlace,
                               platform::WindowHandle owner)
    : handles_(handles), writable_(writable), owner_(owner) {
    // Expects a mapping that was opened earlier; without one the bracket fails with the view
    // error.
    Enter(false, mutexPlace, viewPlace);
}

RegistryAccess::RegistryAccess(RegistryHandles handles, OpenMapping, int mutexPlace, int viewPlace,
                               platform::WindowHandle owner)
    : handles_(handles), writable_(true), owner_(owner) {
    // Opening may create the registry, and its first user has to fill it in, so the view is always
    // writable in this form.
    Enter(true, mutexPlace, viewPlace);
}

void RegistryAccess::Enter(bool openMapping, int mutexPlace, int viewPlace) {
    platform::NamedMutex* mutex = RegistryMutex(handles_.mutex);
    platform::WaitResult result = mutex ? mutex->Wait() : platform::WaitResult::kFailed;
    // An abandoned wait still gives this thread the mutex, so it counts as success; the flag is
    // kept for the sweep at the end.
    if (result != platform::WaitResult::kSignaled && result != platform::WaitResult::kAbandoned) {
        failedText_ = kMutexOpenError;
        failedPlace_ = mutexPlace;
        return;
    }
    // Set once the mutex is really held, because the destructor releases whatever is stored here.
    mutex_ = mutex;
    abandoned_ = result == platform::WaitResult::kAbandoned;
    // A handle kept from an earlier bracket is used again; opening by name happens once per set of
    // handles.
    if (openMapping && !handles_.mapping) {
        bool existed = false;
        auto mapping = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap), &existed);
        if (!mapping) {
            failedText_ = kMapCreateError;
            failedPlace_ = 2101;
            return;
        }
        // A new mapping holds no registry yet, and RegisterInstance uses this to choose Initialise
        // over Join.
        created_ = !existed;
        handles_.mapping = OpaqueHandle::Own(std::move(mapping));
    }
    auto* mapping = handles_.mapping.Get<platform::NamedMapping>();
    // Under the mutex: a file cut short is made whole again before any view reads past its end.
    const size_t found = mapping ? mapping->RestoreSize() : sizeof(InstanceMap);
    // The size found before the restoring is kept, because it tells further down which parts of
    // the registry were lost.
    if (mapping) view_ = mapping->Map(writable_);
    if (!view_) {
        // Without a mapping no system call has failed, so an error code is set for the box to
        // show.
        if (!mapping) platform::SetLastError(platform::kErrorInvalidHandle);
        failedText_ = kViewError;
        failedPlace_ = viewPlace;
        return;
    }
    map_ = view_.As<InstanceMap>();
    if (found < sizeof(InstanceMap)) {
        // Whoever finds the cut first repairs it, also on the way to reading.
        if (writable_) {
            RepairCut(*map_, found);
        } else if (platform::MappedView repair = mapping->Map(true)) {
            // A read-only view cannot be written, so the repair goes through a second, short-lived
            // view. Both show the same memory, and map_ sees the result.
            RepairCut(*repair.As<InstanceMap>(), found);
        }
    }
    // The previous holder died inside its bracket: the count may not match the slots.
    if (abandoned_ && writable_) SweepDeadWindows();
}

void RegistryAccess::RepairCut(InstanceMap& map, size_t size) {
    // True when the cut lies strictly inside the range. A slot from 100 to 150 is damaged by a cut
    // at 120, but not by one at 100, where it is gone entirely and leaves no half-valid content.
    auto cutThrough = [size](size_t begin, size_t length) { return size > begin && size < begin + length; };
    for (size_t i = 0; i < kInstanceSlotCount; ++i) {
        // A slot cut in the middle mixes old bytes with lost ones, so it is given up as a whole.
        if (cutThrough(offsetof(InstanceMap, slots) + i * sizeof(InstanceSlot), sizeof(InstanceSlot)))
            map.slots[i].window = 0;
    }
    for (auto cell :
         {offsetof(InstanceMap, scrapbookWindow), offsetof(InstanceMap, catalogueIndexWindow),
          offsetof(InstanceMap, catalogueBookshelfWindow), offsetof(InstanceMap, searchProgramWindow)}) {
        // A few surviving bytes of a handle would name a different window, so the whole cell is
        // cleared.
        if (cutThrough(cell, sizeof(uint64_t))) std::memset(reinterpret_cast<uint8_t*>(&map) + cell, 0, 8);
    }
    // True even if just the end of the block is missing. RegisterInstance then fills the block
    // from its own context.
    sharedLost_ = size < offsetof(InstanceMap, sharedSettings) + sizeof(SharedSettings);
    // A request cut in two is no request.
    if (size < sizeof(InstanceMap) && size > offsetof(InstanceMap, mailboxStyleName)) map.mailboxFlag = 0;
    // Lost or given-up slots no longer count, and the list loops rely on this number.
    map.registeredCount = CountOccupied(map);
}

RegistryAccess::~RegistryAccess() {
    // The order matters. The error code is saved before the cleanup calls can change it, the view
    // goes while the mutex is still held, and the box comes last, so that other processes do not
    // wait until the user closes it.
    uint32_t code = platform::GetLastError();
    view_ = {};
    if (mutex_) mutex_->Release();
    if (failedText_) ShowErrorBox(owner_, failedText_, failedPlace_, code);
}

int RegistryAccess::SweepDeadWindows() {
    // Does nothing without a writable view, so it may be called on a failed bracket.
    if (!map_ || !writable_) return 0;
    int cleared = 0;
    // The result counts sibling cells as well as slots, so it can be larger than the drop in
    // registeredCount.
    auto sweep = [&](uint64_t& cell) {
        if (cell != 0 && !platform::IsWindowAlive(cell)) {
            cell = 0;
            ++cleared;
        }
    };
    for (InstanceSlot& slot : map_->slots)
        sweep(slot.window);
    sweep(map_->scrapbookWindow);
    sweep(map_->catalogueIndexWindow);
    sweep(map_->catalogueBookshelfWindow);
    sweep(map_->searchProgramWindow);
    map_->registeredCount = CountOccupied(*map_);
    return cleared;
}

platform::WindowHandle RegisterInstance(AppSettings& app, platform::WindowHandle window) {
    platform::WindowHandle result = platform::kNoWindow;
    bool slotsFull = false;
    {
        // The inner scope ends the bracket before the warning box and the title call, so neither
        // holds up other processes.
        RegistryAccess access(app, RegistryAccess::OpenMapping{}, 2106, 2107, window);
        if (access.Ok()) {
            InstanceMap& map = access.Map();
            char16_t path[kPathCapacity];
            RegistryPath(Text(app.documentPath), path);
            // Windows whose process is gone take no part: their cells are free again.
            if (!access.Created()) access.SweepDeadWindows();
            if (IsScrapbookWindow(app) && map.scrapbookWindow != 0) {
                // One scrapbook window only, also while no slot is occupied.
                app.listCount = 0;
                app.ownListPosition = kScrapbookWindowNumber;
                // The window already in the cell takes over, and its handle is left in place.
                result = map.scrapbookWindow;
            } else if (!access.Created() && map.registeredCount != 0) {
                // The sweep came first, so a registry with nothing but dead windows has a count of
                // 0 and is initialised again.
                result = Join(app, map, window, path, &slotsFull);
            } else {
                Initialise(app, map, window, path, access.Created());
            }
            // Zeros are no settings: the block gets this window's again.
            if (access.SharedSettingsLost()) map.sharedSettings = app.sharedSettings;
            CopySiblingCells(app, map);
            // Also done when another window takes over: the request then waits in this context for
            // FinishHandOverAtStart to pass on.
            PickUpMailbox(app, map);
        }
    }
    // A failed bracket leaves the result at kNoWindow, so the window carries on unregistered and
    // still gets its title.
    if (slotsFull) platform::MessageBox(window, kNoMoreWindows, ProgramName(), platform::kMbIconWarning);
    SetMainWindowTitle(app, window, u"");
    return result;
}

void FinishHandOverAtStart(AppSettings& app, platform::WindowHandle target) {
    if (target == platform::kNoWindow) return;
    // Any window that takes over is brought forward, also when it shows a different document.
    ActivateWindow(target);
    // Only a window that shows the same document may be sent to a line of it.
    if (app.windowNumber != kAlreadyShownWindowNumber) return;
    // A waiting find goes before the line from the command line; with neither, the window is just
    // activated.
    if (app.findHandOverFlag)
        platform::SendNotifyMessageToWindow(target, kRunHandedOverFindMessage, 0, app.findHandOverLine);
    else if (app.lineOption >= 1)
        platform::SendNotifyMessageToWindow(target, kGoToLineMessage, 0, app.lineOption);
}

std::function<bool(std::u16string_view folder)> RegisteredFolderInUse(AppSettings& app) {
    // The function keeps a reference to the context, so it must not be called after the context is
    // gone.
    return [&app](std::u16string_view folder) {
        const std::u16string prefix = std::u16string(folder) + u"/";
        // Asked before this window registers too: the mapping is opened (or made) here then.
        RegistryAccess access(app, RegistryAccess::OpenMapping{}, 2108, 2109, platform::kNoWindow);
        // A folder nobody can vouch for is taken as used: emptying it could lose another window's texts.
        if (!access.Ok()) return true;
        const InstanceMap& map = access.Map();
        // Before registration the window number is still the command line's: only a slot taken counts.
        const int own = app.ownListPosition >= 0 && app.ownListPosition < kInstanceSlotCount
                            ? app.windowList[app.ownListPosition].slot
                            : -1;
        for (int i = 0; i < kInstanceSlotCount; ++i) {
            const InstanceSlot& slot = map.slots[i];
            // Dead windows are passed over but not cleared here; their slots are left to the next
            // sweep.
            if (slot.window == 0 || i == own || !platform::IsWindowAlive(slot.window)) continue;
            if (Text(slot.path).starts_with(prefix)) return true;
        }
        return false;
    };
}

void UpdateInstanceSlot(AppSettings& app, std::u16string_view title) {
    std::u16string shown;
    {
        RegistryAccess access(app, true, 2108, 2109);
        // A window without a slot has nothing to update, and its number must not be used as an
        // index.
        if (!access.Ok() || !HasSlot(app)) return;
        InstanceSlot& slot = access.Map().slots[app.windowNumber];
        RegistryPath(Text(app.documentPath), slot.path);
        // The same rule as in CaptionText, so other windows list the document under the name its
        // caption shows.
        bool useTitle = app.windowSettings.Aozora == 1 && app.windowSettings.Title == 1 && !title.empty();
        shown = useTitle ? std::u16string(title) : std::u16string(GetOpenedFileName(app));
        SetText(slot.title, shown);
        slot.windowSettings = app.windowSettings;
    }
    // The list belongs to this process, so it is updated after the mutex is released. The position
    // is tested because it may be -1 or a special number.
    if (app.ownListPosition >= 0 && app.ownListPosition < kInstanceSlotCount)
        SetText(app.windowList[app.ownListPosition].title, shown);
}

void SetInstanceFlag(AppSettings& app, uint8_t flag) {
    RegistryAccess access(app, true, 2110, 2111);
    if (!access.Ok() || !HasSlot(app)) return;
    // Changed in the slot for other processes and in the own list entry below, so both agree
    // without a rebuild.
    access.Map().slots[app.windowNumber].flag = flag;
    if (app.ownListPosition >= 0 && app.ownListPosition < kInstanceSlotCount)
        app.windowList[app.ownListPosition].flag = flag;
}

void PublishSharedSettings(AppSettings& app) {
    RegistryAccess access(app, true, 2134, 2135);
    // Replaces the whole shared block; changes another window published before and this context
    // has not loaded are overwritten.
    if (access.Ok()) access.Map().sharedSettings = app.sharedSettings;
}

void LoadSharedSettings(AppSettings& app) {
    RegistryAccess access(app, false, 2136, 2137);
    if (!access.Ok()) return;
    app.sharedSettings = access.Map().sharedSettings;
    // Another process wrote the block, so its texts are ended inside their fields before anything
    // here reads them. On a failed bracket the context keeps the settings it had.
    TerminateTexts(app.sharedSettings);
}

namespace {

void PublishRange(AppSettings& app, int mutexPlace, size_t begin, size_t end) {
    RegistryAccess access(app, true, mutexPlace, mutexPlace + 1);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    int done = 0;
    // Ends as soon as registeredCount occupied slots are done. With windows in the slots 0 and 5,
    // it stops after 5.
    for (int i = 0; i < kInstanceSlotCount && done < map.registeredCount; ++i) {
        if (map.slots[i].window == 0) continue;
        // Other windows do not notice this by themselves: the new values reach a context when it
        // calls one of the load functions.
        CopyRange(map.slots[i].windowSettings, app.windowSettings, begin, end);
        ++done;
    }
}

void LoadRange(AppSettings& app, bool own, int mutexPlace, size_t begin, size_t end) {
    if (own && !HasSlot(app)) return;
    RegistryAccess access(app, false, mutexPlace, mutexPlace + 1);
    if (!access.Ok()) return;
    const InstanceMap& map = access.Map();
    // With own set, the first pass copies this window's slot and returns. Otherwise free slots are
    // skipped: if 0 and 1 are free and 2 is taken, slot 2 is the source. With no window registered
    // the settings stay as they were.
    for (int i = own ? app.windowNumber : 0; i < kInstanceSlotCount; ++i) {
        if (!own && map.slots[i].window == 0) continue;
        CopyRange(app.windowSettings, map.slots[i].windowSettings, begin, end);
        return;
    }
}

} // namespace

void PublishEncodingSettings(AppSettings& app) {
    PublishRange(app, 2112, kEncodingBegin, kEncodingEnd);
}
void PublishFindOptions(AppSettings& app) {
    PublishRange(app, 2114, kFindBegin, kFindEnd);
}
void LoadOwnEncodingSettings(AppSettings& app) {
    LoadRange(app, true, 2120, kEncodingBegin, kEncodingEnd);
}
void LoadFirstEncodingSettings(AppSettings& app) {
    // Works for a context without a slot of its own. Publishing writes the range to each
    // registered slot, so the first one can stand for all.
    LoadRange(app, false, 2122, kEncodingBegin, kEncodingEnd);
}
void LoadOwnFindOptions(AppSettings& app) {
    LoadRange(app, true, 2124, kFindBegin, kFindEnd);
}
void LoadFirstFindOptions(AppSettings& app) {
    LoadRange(app, false, 2126, kFindBegin, kFindEnd);
}

void UnregisterInstance(AppSettings& app) {
    bool empty = false;
    {
        RegistryAccess access(app, true, 2116, 2117);
        if (!access.Ok()) return;
        InstanceMap& map = access.Map();
        if (HasSlot(app)) {
            // Free the slot only while it still names this window: after another window cleared the
            // registry it may belong to someone else. The count follows the slots.
            InstanceSlot& slot = map.slots[app.windowNumber];
            if (platform::IsOwnWindow(slot.window)) slot.window = 0;
            map.registeredCount = CountOccupied(map);
            // Set by a window that had a slot. A closing scrapbook window leaves the temporary
            // folder alone.
            empty = map.registeredCount == 0;
        } else if (IsScrapbookWindow(app)) {
            if (platform::IsOwnWindow(map.scrapbookWindow)) map.scrapbookWindow = 0;
        }
        // Done after the slot is free, so the list names the windows that remain and can be used
        // to tell them.
        RebuildList(app, map);
        app.scrapbookWindow = map.scrapbookWindow;
    }
    // The last document window clears the folder, after the mutex is released.
    if (empty) ClearTempFolder();
}

void ClearInstanceRegistry(AppSettings& app) {
    {
        RegistryAccess access(app, true, 2138, 2139);
        if (!access.Ok()) return;
        InstanceMap& map = access.Map();
        // The windows themselves are not closed and may still run, which is why UnregisterInstance
        // checks whose window a slot names. The catalogue and search cells are kept.
        for (InstanceSlot& slot : map.slots)
            slot.window = 0;
        map.scrapbookWindow = 0;
        map.registeredCount = 0;
    }
    ClearTempFolder();
}

void ClearOtherInstanceSlots(AppSettings& app) {
    RegistryAccess access(app, true, 2138, 2139);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    for (int i = 0; i < kInstanceSlotCount; ++i) {
        // A window without a slot matches no index, so all slots are cleared then.
        if (i != app.windowNumber) map.slots[i].window = 0;
    }
    map.registeredCount = CountOccupied(map);
    RebuildList(app, map);
}

int16_t CopyRegisteredWindows(const InstanceMap& map, WindowListEntry* list, bool untilCount) {
    int16_t count = 0;
    for (int16_t i = 0; i < kInstanceSlotCount; ++i) {
        // With untilCount the copy ends at the registered number; without it every slot is looked
        // at, whatever the count says. The list needs room for kInstanceSlotCount entries, and the
        // caller must hold the bracket the map came from.
        if (untilCount && count >= map.registeredCount) break;
        const InstanceSlot& slot = map.slots[i];
        if (slot.window == 0) continue;
        WindowListEntry& e = list[count++];
        e.window = slot.window;
        e.sequence = slot.sequence;
        e.flag = slot.flag;
        e.slot = i;
        SetText(e.title, Text(slot.title));
        SetText(e.path, Text(slot.path));
    }
    return count;
}

void RefreshWindowList(AppSettings& app) {
    // Opened for writing although it looks like a read, because the sweep clears cells of dead
    // windows.
    RegistryAccess access(app, true, 2118, 2119);
    if (!access.Ok()) return;
    access.SweepDeadWindows();
    RebuildList(app, access.Map());
}

void ActivateWindow(platform::WindowHandle window) {
    if (window != platform::kNoWindow) platform::RequestWindowActivation(window);
}

int ActivateListedWindow(AppSettings& app, int index) {
    if (index < 0 || index >= app.listCount) return 0;
    // The own entry is not activated; the caller learns of this choice from the special return
    // value. An index outside the list gives 0, like a normal activation.
    if (index == app.ownListPosition && !IsScrapbookWindow(app)) return kScrapbookWindowNumber;
    ActivateWindow(app.windowList[index].window);
    return 0;
}

void ActivateMostRecentWindow(AppSettings& app) {
    if (!HasSlot(app)) return;
    const WindowListEntry* best = nullptr;
    for (int i = 0; i < app.listCount; ++i) {
        const WindowListEntry& e = app.windowList[i];
        // Leaves out this window, empty entries and those without a positive sequence.
        if (i == app.ownListPosition || e.window == 0 || e.sequence <= 0) continue;
        // The highest sequence wins: with 4, 9 and 6 the window with 9 is activated, or the one
        // with 6 if 9 is this window.
        if (!best || e.sequence > best->sequence) best = &e;
    }
    if (best) {
        ActivateWindow(best->window);
        return;
    }
    // With no other document window, the first sibling present in this order is taken.
    for (platform::WindowHandle w : {app.catalogueBookshelfWindow, app.catalogueIndexWindow,
                                     app.scrapbookWindow, app.searchProgramWindow}) {
        if (w != 0) {
            ActivateWindow(w);
            return;
        }
    }
}

void NotifyOtherWindows(AppSettings& app, bool includeSiblings, uint32_t message) {
    for (int i = 0; i < app.listCount; ++i) {
        // Windows registered since the last rebuild are not in the list and get no message, so
        // callers refresh it first when that matters.
        if (i != app.ownListPosition) Notify(app.windowList[i].window, message);
    }
    if (!includeSiblings) return;
    // The scrapbook cell may hold this very window, which must not notify itself.
    if (!IsScrapbookWindow(app)) Notify(app.scrapbookWindow, message);
    Notify(app.catalogueIndexWindow, message);
    Notify(app.catalogueBookshelfWindow, message);
    Notify(app.searchProgramWindow, message);
}

void NotifyStyleListChanged(AppSettings& app) {
    for (int i = 0; i < app.listCount; ++i) {
        if (i != app.ownListPosition) Notify(app.windowList[i].window, kStyleListChangedMessage);
    }
    // The scrapbook window is left out of this message, unlike in NotifyOtherWindows with
    // siblings.
    Notify(app.catalogueIndexWindow, kStyleListChangedMessage);
    Notify(app.catalogueBookshelfWindow, kStyleListChangedMessage);
    Notify(app.searchProgramWindow, kStyleListChangedMessage);
}

void NotifySiblingPrograms(AppSettings& app) {
    // Goes to the three sibling programs alone; neither document windows nor the scrapbook are
    // told.
    Notify(app.catalogueIndexWindow, kWindowListChangedMessage2);
    Notify(app.catalogueBookshelfWindow, kWindowListChangedMessage2);
    Notify(app.searchProgramWindow, kWindowListChangedMessage2);
}

void CloseOtherWindows(AppSettings& app) {
    for (int i = 0; i < app.listCount; ++i) {
        // Covers the windows in the list; the scrapbook and the sibling programs stay open.
        if (i != app.ownListPosition && app.windowList[i].window != 0)
            platform::SendMessageToWindow(app.windowList[i].window, kCloseMessage, 0, kCloseAllCode);
    }
}

bool MakeClipboardDocumentName(AppSettings& app, std::span<char16_t> out) {
    // Indexed by the number itself, 1 to 50; element 0 is unused.
    bool used[51] = {};
    for (int i = 0; i < app.listCount; ++i) {
        std::u16string_view path = Text(app.windowList[i].path);
        if (path.size() < 2 || path.substr(0, 2) != u"*C") continue;
        int number = 0;
        // "*Clipboard" has ten characters, so the number starts at index 10 and has at most two
        // digits: "*Clipboard7" gives 7, "*Clipboard12" gives 12.
        for (size_t k = 10; k < 12 && k < path.size() && path[k] >= u'0' && path[k] <= u'9'; ++k)
            number = number * 10 + (path[k] - u'0');
        // The range test protects the array, since two digits could reach 99.
        if (number >= 1 && number <= 50) used[number] = true;
    }
    for (int n = 1; n <= 50; ++n) {
        // The lowest free number is used: with 1, 2 and 4 taken, the new name ends in 3.
        if (used[n]) continue;
        platform::CopyToFixed(out, u"*Clipboard" + platform::ToU16(n));
        return true;
    }
    // Reusing a number would give two documents one name.
    platform::MessageBox(platform::kNoWindow, kNoMoreClipboards, ProgramName(), platform::kMbIconWarning);
    return false;
}

void SetOpenedFilePath(AppSettings& app, std::u16string_view path) {
    // One file, one name: an absolute path loses its "." and ".." parts; other names stay as given.
    SetText(app.documentPath, !path.empty() && path.front() == u'/' ? AbsoluteDocumentPath(path)
                                                                   : std::u16string(path));
    // Read back from the field, so the file name comes from the path as it was stored, after "."
    // and ".." are gone.
    std::u16string_view stored = Text(app.documentPath);
    // "/a/b/c.txt" gives "c.txt"; a name without a slash, such as "*Clipboard3", is used whole.
    size_t slash = stored.find_last_of(u'/');
    SetText(app.documentFileName, slash == std::u16string_view::npos ? stored : stored.substr(slash + 1));
}

namespace {

// The text a caption shows: the placeholder without a document, the title when the settings ask for it.
std::u16string CaptionText(const AppSettings& app, std::u16string_view title, bool* usesTitle) {
    *usesTitle = false;
    std::u16string_view name = GetOpenedFileName(app);
    // The placeholder comes before the title test, so a window without a document does not show a
    // title and usesTitle stays false.
    if (name.empty()) return IsScrapbookWindow(app) ? u"スクラップブック" : u"空白";
    if (app.windowSettings.Aozora == 1 && app.windowSettings.Title == 1 && !title.empty()) {
        *usesTitle = true;
        return std::u16string(title);
    }
    return std::u16string(name);
}

} // namespace

std::u16string MainWindowTitle(const AppSettings& app, std::u16string_view title) {
    bool usesTitle;
    return CaptionText(app, title, &usesTitle) + u" - " + ProgramName();
}

std::u16string MainWindowTitleWithPage(const AppSettings& app, std::u16string_view title, int page,
                                       int pageCount, int16_t pageOffset) {
    bool usesTitle;
    std::u16string text = CaptionText(app, title, &usesTitle);
    if (usesTitle) {
        // With a title in use, both numbers are shifted by the offset: page 5 of 20 with offset 2
        // shows as <3/18>.
        page -= pageOffset;
        pageCount -= pageOffset;
    } else {
        // Without a title the offset is ignored, and zeros are shown as 1, so page 0 of 0 appears
        // as <1/1>.
        if (page == 0) page = 1;
        if (pageCount == 0) pageCount = 1;
    }
    return text + u" <" + platform::ToU16(page) + u"/" + platform::ToU16(pageCount) + u"> - " + ProgramName();
}

void SetMainWindowTitle(AppSettings& app, platform::WindowHandle window, std::u16string_view title) {
    if (Captions()) Captions()(window, MainWindowTitle(app, title));
}

void SetMainWindowTitleWithPage(AppSettings& app, platform::WindowHandle window, std::u16string_view title,
                                int page, int pageCount, int16_t pageOffset) {
    if (Captions()) Captions()(window, MainWindowTitleWithPage(app, title, page, pageCount, pageOffset));
}

void SetCaptionSetter(CaptionSetter setter) {
    // Has to run before RegisterInstance if the title set there is to show. An empty setter turns
    // caption changes off again.
    Captions() = std::move(setter);
}

} // namespace settings
