/*
 * Keeps the search program's side of the instance map that the programs share. Functions that
 * touch the map open a RegistryAccess for the copying alone and leave the map alone when it is not
 * Ok. Window handles are copied into GrepSettings at join, leave and refresh, so the notifications
 * work from those copies without the map. A clicked hit goes from OpenHitInViewer through the
 * mailbox and a message to a listed viewer, or to a new process when none takes it.
 */
#include "grep/grep_registry.h"

#include <algorithm>
#include <cstring>

#include "platform/base/strings.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/program_launch.h"

namespace grep {

namespace {

using settings::InstanceMap;
using settings::RegistryAccess;

settings::RegistryHandles Handles(GrepSettings& s) {
    return {s.registryMutex, s.registryMapping};
}

// These are copies from the last join, leave or refresh; a program that starts or ends later does
// not change them.
void CopySiblingCells(GrepSettings& s, const InstanceMap& map) {
    s.scrapbookWindow = map.scrapbookWindow;
    s.catalogueIndexWindow = map.catalogueIndexWindow;
    s.catalogueBookshelfWindow = map.catalogueBookshelfWindow;
    s.searchProgramWindow = map.searchProgramWindow;
}

// Call it with the access still held and after SweepDeadWindows, or closed windows come back into
// the list. The own position is a fixed number because this program registers in a cell of its own
// and not in a slot.
void RebuildList(GrepSettings& s, const InstanceMap& map) {
    s.listCount = settings::CopyRegisteredWindows(map, s.windowList, true);
    s.ownListPosition = kGrepWindowNumber;
    CopySiblingCells(s, map);
}

// Cuts the text to N - 1 units to leave room for the terminating zero: "abcde" into a field of 4
// becomes "abc".
template <size_t N> void CopyBounded(char16_t (&to)[N], std::u16string_view text) {
    platform::CopyToFixed(to, text.substr(0, std::min(text.size(), N - 1)));
}

void EmptyMailbox(InstanceMap& map) {
    map.mailboxStyleName[0] = 0;
    map.mailboxPath[0] = 0;
    map.mailboxFlag = 0;
    map.mailboxKind = 0;
    map.mailboxLine = 0;
    settings::FindRequest& f = map.findRequest;
    f.searchText[0] = 0;
    f.WordUnit = f.Uppercase = f.RegularExpression = f.Aozora = f.FindOptionGaiji = f.FindOptionAccent = 0;
    settings::ColumnFindRequest& c = map.columnFindRequest;
    for (int i = 0; i < settings::kColumnRegexRows; ++i) {
        c.regexEnabled[i] = 0;
        c.regexColumn[i] = 0;
        c.regexPattern[i][0] = 0;
    }
    for (int i = 0; i < settings::kColumnNumberRows; ++i) {
        c.numberEnabled[i] = 0;
        c.numberColumn[i] = c.numberLength[i] = 0;
        c.numberOperator[i] = 0;
        c.numberValue[i][0] = 0;
    }
    for (int i = 0; i < settings::kColumnTextRows; ++i) {
        c.textEnabled[i] = 0;
        c.textColumn[i] = c.textLength[i] = 0;
        c.textOperator[i] = 0;
        c.textValue[i][0] = 0;
    }
}

// The assertion ties the dialog's field sizes to the mailbox's: a size changed on one side alone
// stops the build instead of cutting conditions.
template <size_t N, size_t M> void CopyCondition(char16_t (&to)[N], const std::array<char16_t, M>& from) {
    static_assert(N == M);
    CopyBounded(to, platform::FixedView(from));
}

} // namespace

// Ends in one of three ways: a new map is filled in here, a free cell in an existing map is taken,
// or the cell belongs to another search program, whose window is returned while the cell stays as
// it was and the list stays empty. A registry that cannot be opened also gives kNoWindow, so that
// result alone does not prove that the window was registered.
platform::WindowHandle JoinInstanceMapAsGrep(GrepSettings& s, platform::WindowHandle window) {
    platform::WindowHandle result = platform::kNoWindow;
    {
        RegistryAccess access(Handles(s), RegistryAccess::OpenMapping{}, 2106, 2107, window);
        if (access.Ok()) {
            InstanceMap& map = access.Map();
            if (!access.Created()) {
                // A search program that was killed left its cell: it is not activated, this one registers.
                access.SweepDeadWindows();
                s.sharedSettings.SingleWindow = map.sharedSettings.SingleWindow;
                s.listCount = 0;
                s.ownListPosition = kGrepWindowNumber;
                // A cell that already holds this window counts as free, so a second join registers
                // again instead of reporting this program as the running one.
                if (map.searchProgramWindow != 0 && map.searchProgramWindow != window) {
                    result = map.searchProgramWindow;
                } else {
                    map.searchProgramWindow = window;
                    s.listCount = settings::CopyRegisteredWindows(map, s.windowList, false);
                }
            } else {
                map.registeredCount = 0;
                map.sequenceCounter = 0;
                for (settings::InstanceSlot& slot : map.slots)
                    slot.window = 0;
                map.scrapbookWindow = map.catalogueIndexWindow = map.catalogueBookshelfWindow = 0;
                map.searchProgramWindow = window;
                EmptyMailbox(map);
                s.listCount = 0;
                s.ownListPosition = kGrepWindowNumber;
                // The first program seeds the map with its shared settings; in the branch above
                // the flow is reversed and SingleWindow comes from the map.
                map.sharedSettings = s.sharedSettings;
            }
            CopySiblingCells(s, map);
        }
    }
    // Done after the inner block, when the access has ended, so the registry is not held during
    // the window call.
    platform::ui::SetWindowText(window, u"001 - kibGrep");
    return result;
}

void LeaveInstanceMapAsGrep(GrepSettings& s, platform::WindowHandle window) {
    RegistryAccess access(Handles(s), true, 2116, 2117);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    // The comparison matters for a program that was turned away at the join: its leaving must not
    // wipe the entry of the one still running.
    if (map.searchProgramWindow == window) map.searchProgramWindow = 0;
    access.SweepDeadWindows();
    RebuildList(s, map);
}

// When the access fails the old list stays in place, so a caller cannot take the entries to be
// alive afterwards.
void RefreshGrepWindowList(GrepSettings& s) {
    RegistryAccess access(Handles(s), true, 2118, 2119);
    if (!access.Ok()) return;
    access.SweepDeadWindows();
    RebuildList(s, access.Map());
}

// Holds no access while it sends. A viewer that registered after the last refresh is not in the
// copied list and gets nothing.
void NotifyListedWindows(const GrepSettings& s, uint32_t message) {
    auto send = [&](platform::WindowHandle w) {
        if (w != platform::kNoWindow) platform::SendNotifyMessageToWindow(w, message, 0, 0);
    };
    for (int i = 0; i < s.listCount && i < settings::kMaxWindows; ++i)
        if (i != s.ownListPosition) send(s.windowList[i].window);
    send(s.scrapbookWindow);
    send(s.catalogueIndexWindow);
    send(s.catalogueBookshelfWindow);
}

void LoadGrepSharedSettings(GrepSettings& s) {
    // Accesses that only read the map pass false; those that change it, a sweep included, pass
    // true.
    RegistryAccess access(Handles(s), false, 2136, 2137);
    if (!access.Ok()) return;
    s.sharedSettings = access.Map().sharedSettings;
}

// Takes the first used slot in slot order, which need not be the viewer used last. With no viewer
// registered the options keep their values.
void LoadFirstGrepFindOptions(GrepSettings& s) {
    RegistryAccess access(Handles(s), false, 2124, 2125);
    if (!access.Ok()) return;
    for (const settings::InstanceSlot& slot : access.Map().slots) {
        if (slot.window == 0) continue;
        s.windowSettings.WordUnit = slot.windowSettings.WordUnit;
        s.windowSettings.Uppercase = slot.windowSettings.Uppercase;
        s.windowSettings.RegularExpression = slot.windowSettings.RegularExpression;
        s.windowSettings.AutoClose = slot.windowSettings.AutoClose;
        return;
    }
}

// The slots get the options from the settings, the mailbox gets its own from the dialog state; the
// two agree only when the caller has brought them in line first.
void PublishFileSearchRequest(GrepSettings& s, const SearchDialogState& state) {
    RegistryAccess access(Handles(s), true, 2147, 2148);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    int done = 0;
    for (settings::InstanceSlot& slot : map.slots) {
        // Free slots are skipped without being counted. With the slots A, 0, B and a count of 2,
        // the walk stops on reaching the fourth slot.
        if (done >= map.registeredCount) break;
        if (slot.window == 0) continue;
        slot.windowSettings.WordUnit = s.windowSettings.WordUnit;
        slot.windowSettings.Uppercase = s.windowSettings.Uppercase;
        slot.windowSettings.RegularExpression = s.windowSettings.RegularExpression;
        slot.windowSettings.AutoClose = s.windowSettings.AutoClose;
        ++done;
    }
    settings::FindRequest& f = map.findRequest;
    CopyBounded(f.searchText, state.searchText);
    const SearchModeState& mode = state.modes[kFileSearchMode];
    f.WordUnit = state.WordUnit;
    f.Uppercase = state.Uppercase;
    f.RegularExpression = state.RegularExpression;
    f.Aozora = mode.Aozora;
    f.FindOptionGaiji = mode.Gaiji;
    f.FindOptionAccent = mode.Accent;
    f.IgnoredNote = mode.IgnoredNote;
    // The kind tells which request is current: 0 this one, 1 the column conditions. The other
    // request keeps its values from an earlier run, so the kind has to be looked at first.
    map.mailboxKind = 0;
}

void PublishColumnSearchRequest(GrepSettings& s, const SearchDialogState& state) {
    RegistryAccess access(Handles(s), true, 2149, 2150);
    if (!access.Ok()) return;
    InstanceMap& map = access.Map();
    settings::ColumnFindRequest& c = map.columnFindRequest;
    const pageview::ColumnSearchConditions& k = state.columns;
    // Rows are copied by index, disabled ones too, so each condition keeps the row it has in the
    // dialog.
    for (int i = 0; i < settings::kColumnRegexRows; ++i) {
        c.regexEnabled[i] = k.regex[i].Enabled;
        c.regexColumn[i] = k.regex[i].Column;
        CopyCondition(c.regexPattern[i], k.regex[i].RegexPattern);
    }
    for (int i = 0; i < settings::kColumnNumberRows; ++i) {
        c.numberEnabled[i] = k.number[i].Enabled;
        c.numberColumn[i] = k.number[i].Column;
        c.numberLength[i] = k.number[i].Length;
        CopyCondition(c.numberValue[i], k.number[i].Value);
        c.numberOperator[i] = k.number[i].Operator;
    }
    for (int i = 0; i < settings::kColumnTextRows; ++i) {
        c.textEnabled[i] = k.text[i].Enabled;
        c.textColumn[i] = k.text[i].Column;
        c.textLength[i] = k.text[i].Length;
        CopyCondition(c.textValue[i], k.text[i].Value);
        c.textOperator[i] = k.text[i].Operator;
    }
    const SearchModeState& mode = state.modes[kColumnSearchMode];
    c.Aozora = mode.Aozora;
    c.FindOptionGaiji = mode.Gaiji;
    c.FindOptionAccent = mode.Accent;
    c.IgnoredNote = mode.IgnoredNote;
    map.mailboxKind = 1;
}

bool HandHitToViewer(GrepSettings& s, std::u16string_view path, std::u16string_view style, int32_t line) {
    if (s.listCount <= 0) return false;
    const platform::WindowHandle target = s.windowList[0].window;
    // A viewer killed without leaving the registry would never read the mailbox.
    if (!platform::IsWindowAlive(target)) return false;
    {
        RegistryAccess access(Handles(s), true, 2145, 2146);
        if (!access.Ok()) return false;
        InstanceMap& map = access.Map();
        CopyBounded(map.mailboxPath, path);
        CopyBounded(map.mailboxStyleName, style);
        map.mailboxLine = line;
        map.mailboxFlag = 1;
    }
    // The access has ended by now. The viewer needs the same registry to read the mailbox, so
    // activating or messaging it inside the block could leave it waiting.
    settings::ActivateWindow(target);
    // On false the mailbox stays filled; OpenHitInViewer then falls back to a new viewer and sets
    // flag and line again.
    return platform::SendNotifyMessageToWindow(target, settings::kOpenHandedOverMessage, 0, 0);
}

// Path and style reach a new viewer as arguments of StartViewerWithDocument, so flag and line are
// enough here.
void MarkMailboxForNewViewer(GrepSettings& s, int32_t line) {
    RegistryAccess access(Handles(s), true, 2151, 2152);
    if (!access.Ok()) return;
    access.Map().mailboxFlag = 1;
    access.Map().mailboxLine = line;
}

void ClearMailboxFlag(GrepSettings& s) {
    RegistryAccess access(Handles(s), true, 2151, 2152);
    if (access.Ok()) access.Map().mailboxFlag = 0;
}

// Without SingleWindow the hit goes straight to a new process. With it, a dead entry 0 is first
// swept out, so that another live viewer can stand there and take the hit: from a dead A and a
// live B, B gets it.
void OpenHitInViewer(GrepSettings& s, std::u16string_view path, int32_t line) {
    const std::u16string_view style = platform::FixedView(s.own.StyleName);
    if (s.sharedSettings.SingleWindow) {
        if (s.listCount > 0 && !platform::IsWindowAlive(s.windowList[0].window)) RefreshGrepWindowList(s);
        if (HandHitToViewer(s, path, style, line)) return;
        // The window went between the look and the message: its cell goes, a new viewer takes the hit.
        if (s.listCount > 0) RefreshGrepWindowList(s);
    }
    // Must come before the start, since the new viewer may look at the mailbox as soon as it runs.
    MarkMailboxForNewViewer(s, line);
    // A viewer that never starts must not leave the flag for the next one anyone starts.
    if (!settings::StartViewerWithDocument(platform::FixedView(s.viewerProgramPath), path, u"", 0, style))
        ClearMailboxFlag(s);
}

} // namespace grep
