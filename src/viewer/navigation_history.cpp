/*
 * Keeps the visited places in a list with an index to the one shown, and works out from it which
 * navigation buttons apply. A visit has its path resolved and cut, is compared with the current
 * and the following entry, and only then replaces the forward part. DropForwardEntries and
 * TrimNavigationHistory change the list without sending messages; UpdateNavigationButtons brings
 * the buttons in line afterwards.
 */
#include "viewer/navigation_history.h"

#include "platform/ui/window.h"
#include "settings/paths.h"

namespace viewer {

namespace {

// A send hook, when set, replaces the window messages altogether; with neither bar nor owner the
// message is dropped.
void Send(NavigationHistory& h, uint32_t message) {
    if (h.send) {
        h.send(message);
        return;
    }
    platform::WindowHandle to = h.bar ? h.bar : h.owner;
    if (to) platform::ui::SendMessage(to, message, 0, 0);
}

std::u16string PathOfPlace(const NavigationHistory& h, std::u16string_view path) {
    if (!path.empty()) return std::u16string(path);
    if (h.settings) {
        std::u16string_view opened = settings::Text(h.settings->documentPath);
        if (!opened.empty()) return std::u16string(opened);
    }
    if (h.documentPath) return h.documentPath();
    return {};
}

} // namespace

void InitNavigationHistory(NavigationHistory& h) {
    h.bar = 0;
    h.entries.clear();
    h.current = -1;
}

std::u16string NavigationEntryPath(std::u16string_view path) {
    const size_t hash = path.find(u'#');
    if (hash == std::u16string_view::npos) return std::u16string(path);
    // A file name may hold '#': only an address or a page's path has a fragment.
    std::u16string_view before = path.substr(0, hash);
    return settings::ClassifyPath(before) > 0 ? std::u16string(before) : std::u16string(path);
}

bool PushNavigationEntry(NavigationHistory& h, std::u16string_view path, int64_t position, int32_t page) {
    NavigationEntry entry{NavigationEntryPath(PathOfPlace(h, path)), position, page};
    if (const NavigationEntry* now = h.Current()) {
        // The page takes no part in the comparison: equal path and position count as the same
        // place.
        if (now->path == entry.path && now->position == entry.position) {
            UpdateNavigationButtons(h);
            return false;
        }
        if (h.HasNext()) {
            const NavigationEntry& next = h.entries[h.current + 1];
            if (next.path == entry.path && next.position == entry.position) {
                ++h.current;
                UpdateNavigationButtons(h);
                return false;
            }
        }
        // A new place discards the forward branch: with five entries and current 2, three stay and
        // the new one gets index 3.
        h.entries.resize(static_cast<size_t>(h.current) + 1);
    }
    h.entries.push_back(std::move(entry));
    h.current = static_cast<int>(h.entries.size()) - 1;
    Send(h, kReloadPossibleMessage);
    Send(h, kForwardImpossibleMessage);
    Send(h, h.HasPrevious() ? kBackPossibleMessage : kBackImpossibleMessage);
    return true;
}

void DropForwardEntries(NavigationHistory& h) {
    if (h.HasNext()) h.entries.resize(static_cast<size_t>(h.current) + 1);
}

void TrimNavigationHistory(NavigationHistory& h) {
    if (h.current < 0) return;
    const std::u16string path = h.entries[h.current].path;
    int first = h.current, last = h.current;
    while (first > 0 && h.entries[first - 1].path == path)
        --first;
    while (last + 1 < static_cast<int>(h.entries.size()) && h.entries[last + 1].path == path)
        ++last;
    // The tail goes first, since erasing the head would shift the index in last. For paths A B B C
    // with current 2, first is 1 and last is 2; the two B entries stay and current becomes 1.
    h.entries.erase(h.entries.begin() + last + 1, h.entries.end());
    h.entries.erase(h.entries.begin(), h.entries.begin() + first);
    h.current -= first;
}

void UpdateNavigationButtons(NavigationHistory& h) {
    if (h.current < 0) return;
    bool forward = h.HasNext(), back = h.HasPrevious();
    const settings::AppSettings* app = h.settings;
    // Other windows count only when this one has a valid slot in the list; a higher sequence
    // enables forward, a lower one back.
    if (app && !app->sharedSettings.SingleWindow && app->ownListPosition >= 0 &&
        app->ownListPosition < app->listCount) {
        const int32_t own = app->windowList[app->ownListPosition].sequence;
        for (int i = 0; i < app->listCount; ++i) {
            if (i == app->ownListPosition || app->windowList[i].window == 0) continue;
            if (app->windowList[i].sequence > own) forward = true;
            if (app->windowList[i].sequence < own) back = true;
        }
    }
    Send(h, forward ? kForwardPossibleMessage : kForwardImpossibleMessage);
    Send(h, back ? kBackPossibleMessage : kBackImpossibleMessage);
}

} // namespace viewer
