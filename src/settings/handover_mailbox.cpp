/*
 * Passes a document, and possibly a search, from one window to another through the mailbox in the
 * shared registry. HandOverDocument fills the mailbox and then notifies the target;
 * ReadHandOverMailbox takes the contents out on the receiving side and picks up the search when
 * the flag is set. The previous and next commands share only the window list with this and choose
 * by sequence number.
 */
#include "settings/handover_mailbox.h"

#include "platform/base/strings.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "settings/instance_map.h"

namespace settings {

namespace {

// Call it only while a RegistryAccess is held, since map is shared. Just one request block is
// copied and the other keeps its older contents, so findHandOverKind tells which one is current.
void CopyRequest(AppSettings& app, const InstanceMap& map) {
    app.findHandOverLine = map.mailboxLine;
    app.findHandOverKind = map.mailboxKind;
    if (map.mailboxKind == 0)
        app.findRequest = map.findRequest;
    else
        app.columnFindRequest = map.columnFindRequest;
}

// The listed window whose sequence number is the nearest below (or above) this window's own.
void ActivateNeighbour(AppSettings& app, bool next) {
    if (IsScrapbookWindow(app) || app.ownListPosition < 0 || app.ownListPosition >= app.listCount) return;
    int32_t own = app.windowList[app.ownListPosition].sequence;
    const WindowListEntry* best = nullptr;
    for (int i = 0; i < app.listCount; ++i) {
        const WindowListEntry& e = app.windowList[i];
        // With own sequence 5 and others 2, 7 and 9, next picks 7 and previous picks 2. There is
        // no wrap-around: at either end best stays null and nothing is activated.
        bool inRange = next ? e.sequence > own && e.sequence < 9999 : e.sequence < own && e.sequence > -1;
        if (!inRange) continue;
        if (!best || (next ? e.sequence < best->sequence : e.sequence > best->sequence)) best = &e;
    }
    if (best) ActivateWindow(best->window);
}

} // namespace

int FindHandOverTarget(const AppSettings& app) {
    for (int i = 0; i < app.listCount; ++i) {
        if (i != app.ownListPosition && app.windowList[i].window != 0 &&
            !Text(app.windowList[i].path).empty())
            return i;
    }
    return -1;
}

bool HandOverDocument(AppSettings& app, int index, std::u16string_view path, std::u16string_view style) {
    if (index < 0 || index >= app.listCount || index == app.ownListPosition) return false;
    platform::WindowHandle target = app.windowList[index].window;
    // A dead window would never read the mailbox; leave it to the caller to open the document itself.
    if (!platform::IsWindowAlive(target)) return false;
    {
        // The inner block releases the registry before the target is notified, because the target
        // needs the same registry to read the mailbox.
        RegistryAccess access(app, true, 2145, 2146);
        if (!access.Ok()) return false;
        InstanceMap& map = access.Map();
        SetText(map.mailboxPath, path);
        SetText(map.mailboxStyleName, style);
        map.mailboxFlag = app.findHandOverFlag;
    }
    ActivateWindow(target);
    return platform::SendNotifyMessageToWindow(target, kOpenHandedOverMessage, 0, 0);
}

bool ReadHandOverMailbox(AppSettings& app, std::span<char16_t> path, std::span<char16_t> style) {
    RegistryAccess access(app, true, 2141, 2142);
    if (!access.Ok()) return false;
    InstanceMap& map = access.Map();
    // Another program wrote these: never read past the fields.
    platform::CopyToFixed(path, Text(map.mailboxPath));
    platform::CopyToFixed(style, Text(map.mailboxStyleName));
    // Copied even when zero, so a search left from an earlier hand-over no longer counts as
    // pending.
    app.findHandOverFlag = map.mailboxFlag;
    if (map.mailboxFlag) CopyRequest(app, map);
    // Cleared within the same access, so the next read does not pick up this search again.
    map.mailboxFlag = 0;
    return true;
}

bool ReadHandOverFindRequest(AppSettings& app) {
    RegistryAccess access(app, true, 2145, 2146);
    if (!access.Ok()) return false;
    CopyRequest(app, access.Map());
    return true;
}

void ActivatePreviousWindow(AppSettings& app) {
    ActivateNeighbour(app, false);
}
void ActivateNextWindow(AppSettings& app) {
    ActivateNeighbour(app, true);
}

} // namespace settings
