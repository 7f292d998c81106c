// The shell's "open" for web addresses and local files, and the thread keyboard hooks.
#include "platform/ui/shell.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ui/backend.h"
#include "platform/ui/messages.h"

namespace platform::ui {
namespace {

// Vets a target before the backend's opener sees it, and keeps the chain of keyboard hooks.
// ShellOpen passes on http(s) URLs without blanks or control characters, and existing absolute
// paths turned into file URIs. Hooks sit in one map under rising handles, so map order is age
// order: RunKeyboardHooks enters at the highest handle, and a hook reaches the next older one by
// calling CallNextHookEx with its own handle.
bool HasPrefixNoCase(const std::string& s, const char* prefix) {
    return g_ascii_strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

struct Hooks {
    std::map<HookHandle, HookProc> procs; // newest = highest handle
    HookHandle next = 1;
    bool failNext = false;
};

Hooks& H() {
    static Hooks h;
    return h;
}

} // namespace

bool ShellOpen(std::u16string_view target, std::function<void(int32_t)> failed) {
    std::string t = Utf16ToUtf8(target);
    if (t.empty()) return false;
    if (HasPrefixNoCase(t, "http://") || HasPrefixNoCase(t, "https://")) {
        // A URL with control characters or blanks could be taken apart by the opener; refuse it.
        if (std::any_of(t.begin(), t.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
            return false;
        return detail::CurrentBackend().ShellOpen(t, std::move(failed));
    }
    // Other schemes are refused, and so is a leading dash, which a command-line opener could read
    // as an option.
    if (t.find("://") != std::string::npos || t[0] == '-') return false;
    struct stat st;
    // Relative paths are refused, so the result does not depend on the current directory. A
    // directory passes as well as a file.
    if (t[0] != '/' || ::stat(t.c_str(), &st) != 0) return false;
    gchar* uri = g_filename_to_uri(t.c_str(), nullptr, nullptr);
    if (!uri) return false;
    std::string u(uri);
    g_free(uri);
    return detail::CurrentBackend().ShellOpen(u, std::move(failed));
}

HookHandle SetWindowsHookEx(int32_t kind, HookProc proc) {
    if (kind != WH_KEYBOARD || !proc) return 0;
    if (H().failNext) {
        H().failNext = false;
        platform::SetLastError(8); // not enough memory
        return 0;
    }
    HookHandle h = H().next++;
    H().procs[h] = proc;
    return h;
}

void FailNextHookForTest() {
    H().failNext = true;
}

bool UnhookWindowsHookEx(HookHandle hook) {
    return H().procs.erase(hook) > 0;
}

intptr_t CallNextHookEx(HookHandle hook, int32_t code, uintptr_t wParam, intptr_t lParam) {
    auto& procs = H().procs;
    auto it = procs.find(hook);
    // The oldest hook has nothing to pass on to, and a removed one has lost its place; both end
    // the chain with 0, which lets the message through.
    if (it == procs.end() || it == procs.begin()) return 0;
    --it;
    return it->second(code, wParam, lParam);
}

namespace detail {
bool RunKeyboardHooks(const Message& m) {
    auto& procs = H().procs;
    if (procs.empty()) return false;
    // Bit 31 is cleared, then set only for releases: 0x1E0001 stays so for a press and becomes
    // 0x801E0001 for a release. Where intptr_t has 64 bits the result is still positive, so hooks
    // must test the bit, not the sign.
    intptr_t flags = m.lParam & 0x7FFFFFFF;
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP)
        flags |= static_cast<intptr_t>(0x80000000u);
    else if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
        return false;
    // The newest hook runs first; it passes on with CallNextHookEx.
    auto newest = std::prev(procs.end());
    return newest->second(HC_ACTION, m.wParam, flags) != 0;
}
} // namespace detail

} // namespace platform::ui
