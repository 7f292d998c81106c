/*
 * Keeps one clipboard state per process behind a mutex and routes text to a local copy or to an
 * installed backend. A change is made between OpenClipboard and CloseClipboard: emptying or
 * setting marks it, and closing reports it once through the change handler. When the backend has a
 * set function, closing stays silent and the backend is left to call NotifyClipboardChanged.
 */
#include "platform/ui/clipboard.h"

#include <mutex>

#include "platform/base/last_error.h"

namespace platform {

namespace {

struct ClipboardState {
    std::mutex mutex;
    bool open = false;
    bool openFails = false;
    std::optional<std::u16string> text;
    bool changed = false;
    ClipboardBackend backend;
    std::function<void()> onChange;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

} // namespace

bool OpenClipboard(WindowHandle) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second open fails even for the same window, since the owner is not recorded.
    if (s.open || s.openFails) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    s.open = true;
    return true;
}

void CloseClipboard() {
    ClipboardState& s = State();
    bool notify = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        notify = s.open && s.changed && !s.backend.set;
        s.open = false;
        s.changed = false;
    }
    // Called with the lock released and the clipboard closed, since the handler may open it again
    // and the mutex is not recursive.
    if (notify) NotifyClipboardChanged();
}

bool EmptyClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return false;
    s.text.reset();
    s.changed = true;
    // set runs under the mutex here and in SetClipboardText, so it must not call back into these
    // functions.
    if (s.backend.set) s.backend.set(u"");
    return true;
}

bool SetClipboardText(std::u16string_view block) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return false;
    s.text = std::u16string(block);
    s.changed = true;
    if (s.backend.set) s.backend.set(block);
    return true;
}

std::optional<std::u16string> GetClipboardText() {
    ClipboardState& s = State();
    std::function<std::optional<std::u16string>()> get;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.open) return std::nullopt;
        // With a backend's get the local copy is not read, even though SetClipboardText still
        // fills it.
        if (!s.backend.get) return s.text;
        get = s.backend.get;
    }
    // The display may run its loop while it fetches the text; no lock is held meanwhile.
    return get();
}

bool ClipboardHasText() {
    ClipboardState& s = State();
    std::function<std::optional<std::u16string>()> get;
    std::function<bool()> has;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.backend.get) return s.text.has_value();
        get = s.backend.get;
        has = s.backend.has;
    }
    // Without has, the whole text is fetched just to learn whether there is one.
    return has ? has() : get().has_value();
}

void SetClipboardBackend(ClipboardBackend backend) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.backend = std::move(backend);
}

void SetClipboardChangedHandler(std::function<void()> handler) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.onChange = std::move(handler);
}

void NotifyClipboardChanged() {
    std::function<void()> handler;
    {
        ClipboardState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied so that the handler runs unlocked and may even replace itself.
        handler = s.onChange;
    }
    if (handler) handler();
}

void SetClipboardOpenFails(bool fails) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openFails = fails;
}

} // namespace platform
