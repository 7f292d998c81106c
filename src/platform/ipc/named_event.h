// Named events inside one program: objects of the process, found by name, with manual or automatic
// reset. Set wakes every waiter of a manual-reset event (it stays signalled until Reset) and one waiter
// of an automatic one (which it then resets). An event lives as long as someone holds it; opening a name
// nobody holds gives null.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ipc/wait.h"

namespace platform {

class NamedEvent {
public:
    // Creates the event, or gives the living event of that name (whose reset kind and state stay).
    static std::shared_ptr<NamedEvent> Create(std::u16string_view name, bool manualReset, bool signalled);
    // The living event of that name, or null.
    static std::shared_ptr<NamedEvent> Open(std::u16string_view name);

    explicit NamedEvent(bool manualReset, bool signalled) : manual_(manualReset), signalled_(signalled) {}
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    void Set();
    void Reset();
    // kSignaled, or kTimeout after timeoutMs (kInfinite: no limit).
    WaitResult Wait(uint32_t timeoutMs = kInfinite);
    bool IsSet();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manual_;
    bool signalled_;
};

} // namespace platform
