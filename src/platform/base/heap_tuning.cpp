#include "platform/base/heap_tuning.h"

#include <malloc.h>

namespace platform {

void KeepThreadHeapsWhole() {
    static const bool once = [] {
        // A thread heap is at most 64 MiB: asked for whole, it is mapped accessible in one step.
        mallopt(M_TOP_PAD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    (void)once;
}

} // namespace platform
