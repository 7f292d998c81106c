// Window handles of this process, and whether a handle of any process still names a window.
// A handle is pid << 32 | serial (platform/base/handles.h). Serials of one process run upwards from a
// random base, so a handle from a dead process is not mistaken for a window of a later process that got
// the same pid. Every process that creates a window holds an exclusive flock on "proc-<pid>.live" in the
// runtime folder for its lifetime, with its serial base and next serial in it; a foreign handle is alive
// while that lock is held and the serial is one the holder gave out.
#pragma once

#include "platform/base/handles.h"

namespace platform {

// A new handle of this process; kNoWindow with the last error set when the runtime folder is unusable.
WindowHandle CreateWindowHandle();
// The handle no longer names a window of this process.
void DestroyWindowHandle(WindowHandle window);
// This process: the handle was created and not destroyed. Another process: that process is alive and
// the serial is one it gave out (a window it destroyed still counts until it exits).
bool IsWindowAlive(WindowHandle window);
// True when the handle belongs to this process.
bool IsOwnWindow(WindowHandle window);

} // namespace platform
