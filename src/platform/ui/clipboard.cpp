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
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

} // namespace

bool OpenClipboard(WindowHandle) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.open || s.openFails) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    s.open = true;
    return true;
}

void CloseClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.open = false;
}

bool EmptyClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return false;
    s.text.reset();
    return true;
}

bool SetClipboardText(std::u16string_view block) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return false;
    s.text = std::u16string(block);
    return true;
}

std::optional<std::u16string> GetClipboardText() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open) return std::nullopt;
    return s.text;
}

void SetClipboardOpenFails(bool fails) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openFails = fails;
}

} // namespace platform
