// The back-and-forward history of one viewer window: the places the reader opened, with the one shown now.
// The history decides which of back, forward and reload are possible and tells the navigation bar (or,
// without a bar, the window itself) with the button-state messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/navigation_bar.h"
#include "platform/base/handles.h"
#include "settings/app_settings.h"

namespace viewer {

// The navigation bar's button-state messages.
using frame::kReloadPossibleMessage, frame::kReloadImpossibleMessage, frame::kBackPossibleMessage,
    frame::kBackImpossibleMessage, frame::kForwardPossibleMessage, frame::kForwardImpossibleMessage;

struct NavigationEntry {
    std::u16string path;  // cut before the fragment of an address, HTML or EPUB path
    int64_t position = 0; // TextPosition at the top of the view
    int32_t page = 0;
};

struct NavigationHistory {
    platform::WindowHandle bar = 0;
    platform::WindowHandle owner = 0;
    std::vector<NavigationEntry> entries; // oldest first
    int current = -1;                     // -1 while empty
    settings::AppSettings* settings = nullptr;
    std::function<std::u16string()> documentPath; // the DocumentFile's current path
    // Where the button-state messages go (default: the bar, else the owner).
    std::function<void(uint32_t message)> send;

    const NavigationEntry* Current() const { return current >= 0 ? &entries[current] : nullptr; }
    NavigationEntry* Current() { return current >= 0 ? &entries[current] : nullptr; }
    bool HasPrevious() const { return current > 0; }
    bool HasNext() const { return current >= 0 && current + 1 < static_cast<int>(entries.size()); }
};

void InitNavigationHistory(NavigationHistory& h);
// The path an entry keeps: the part before the first '#' when that part is an address, HTML or EPUB path.
std::u16string NavigationEntryPath(std::u16string_view path);
// Records the place shown now (path empty: the opened document's path, else the DocumentFile's); false
// when nothing new was added (the same place, or the place "forward" would show, which becomes current).
bool PushNavigationEntry(NavigationHistory& h, std::u16string_view path, int64_t position, int32_t page);
void DropForwardEntries(NavigationHistory& h);
// Keeps only the run of entries around the current one that have its path.
void TrimNavigationHistory(NavigationHistory& h);
// Sends forward and back possible or not (with SingleWindow off the neighbouring windows count too).
void UpdateNavigationButtons(NavigationHistory& h);

} // namespace viewer
