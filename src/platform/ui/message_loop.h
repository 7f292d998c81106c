// The message queue of the UI thread, run on the GLib main context in both backends.
//
// Contract:
// - PostMessage queues (any thread may post; the loop is woken). GetMessage blocks until a message is
//   there and returns 0 for WM_QUIT; PeekMessage never blocks. Retrieval order: posted messages first,
//   then WM_QUIT once posted, then WM_PAINT for a window with an invalid area, then WM_TIMER for a due
//   timer. While waiting, GLib sources (backend events, timers, watched descriptors) are dispatched.
// - Timers post WM_TIMER (wParam = id) at most once while one is pending; SetTimer with an existing
//   (window, id) restarts it. Timers die with their window. While the fake tick clock stands in
//   (platform/base/tick_count.h), a timer is due when that clock has moved on by its time, and only then.
// - Messages sent from another thread wait until the UI thread retrieves messages again.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/ui_types.h"

namespace platform::ui {

bool PostMessage(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int32_t exitCode);
// Returns 1 for a message, 0 for WM_QUIT (its wParam is the exit code), -1 on error.
int32_t GetMessage(Message* msg, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg);
bool PeekMessage(Message* msg, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg, uint32_t removeFlags);
intptr_t DispatchMessage(const Message* msg);
// Posts WM_CHAR after a WM_KEYDOWN that carries a character.
bool TranslateMessage(const Message* msg);
// Waits for a message or until the time-out (ms; -1 forever); returns whether one is there.
bool WaitMessage(int32_t timeoutMs);

uintptr_t SetTimer(WindowHandle w, uintptr_t id, uint32_t elapseMs);
bool KillTimer(WindowHandle w, uintptr_t id);

// Watches a descriptor on the loop: the callback runs on the UI thread when it is readable, until it
// returns false or RemoveWatch is called. Returns 0 on failure.
using WatchId = uint32_t;
WatchId AddWatch(int fd, std::function<bool()> onReadable);
bool RemoveWatch(WatchId id);

// Runs one round of pending GLib events without waiting.
void ProcessPendingEvents();

// Posts a key message with the character the key produced (TranslateMessage turns it into WM_CHAR).
bool PostKeyMessage(WindowHandle w, uint32_t msg, uint32_t vk, intptr_t lParam, char16_t ch);

// Runs a nested loop until `done` says so or WM_QUIT arrives (which is re-posted); used by modal dialogs,
// popup menus and message boxes. Every message is offered to `filter` first (IsDialogMessage and the like).
void RunModalLoop(const std::function<bool()>& done, const std::function<bool(Message&)>& filter);

} // namespace platform::ui
