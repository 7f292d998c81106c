// Settings of the process heap for programs whose threads allocate a great deal at once.
#pragma once

namespace platform {

// Each thread's heap is made whole when it is first taken, and freed room is kept: left to the defaults,
// a heap grows and shrinks a page run at a time, and every step takes the process's mapping lock, which
// a dozen threads allocating together then queue for (some 8,000 steps in one search over a big folder).
// The room is address space until it is touched. Safe to call more than once.
void KeepThreadHeapsWhole();

} // namespace platform
