// The search program in the viewer's registry InstanceMap: one search-program cell (a second program
// finds it set and hands over to the first), the viewer windows for the Window menu, the notifications
// to the other programs, the search requests published in the mailbox at every run start, and the hand
// over of a clicked hit to a viewer. Every access holds "REKTAVIEWER_INIT_MUTEX" only while it copies.
#pragma once

#include <cstdint>
#include <string_view>

#include "grep/grep_settings.h"
#include "grep/search_dialog_state.h"

namespace grep {

// Registers the window (a cell whose window's process is gone is taken over) and sets the title
// "001 - kibGrep". Returns the running search program's window when one is registered, else 0.
platform::WindowHandle JoinInstanceMapAsGrep(GrepSettings& settings, platform::WindowHandle window);
// Clears the cell when it holds this window and rebuilds the window list.
void LeaveInstanceMapAsGrep(GrepSettings& settings, platform::WindowHandle window);
void RefreshGrepWindowList(GrepSettings& settings);
// To every listed viewer window, the scrapbook and the two catalogue windows.
void NotifyListedWindows(const GrepSettings& settings, uint32_t message);
void LoadGrepSharedSettings(GrepSettings& settings);
// The four find options of the first registered viewer slot into the settings.
void LoadFirstGrepFindOptions(GrepSettings& settings);

// Copies the find options into every used slot and the file search into the mailbox (kind 0).
void PublishFileSearchRequest(GrepSettings& settings, const SearchDialogState& state);
// The column conditions into the mailbox (kind 1); the slots stay as they are.
void PublishColumnSearchRequest(GrepSettings& settings, const SearchDialogState& state);

// A hit to the viewer window of list entry 0: path, style, flag 1 and the line, then 32837. False when
// that window is gone (nothing is written then) or the message could not be delivered.
bool HandHitToViewer(GrepSettings& settings, std::u16string_view path, std::u16string_view style,
                     int32_t line);
// The mailbox's flag and line for a viewer about to be started (places 2151, 2152), and the flag
// cleared again when that start failed.
void MarkMailboxForNewViewer(GrepSettings& settings, int32_t line);
void ClearMailboxFlag(GrepSettings& settings);

// Opens a hit: to the running viewer in single-window mode, else to a new viewer process. A listed
// viewer found dead is dropped from the list and a new viewer started in its place.
void OpenHitInViewer(GrepSettings& settings, std::u16string_view path, int32_t line);

} // namespace grep
