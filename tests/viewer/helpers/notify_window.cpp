// Sends messages to a window of another process, as a program of the family does, without waiting for
// them to be handled: notify_window <window> <message>:<wParam>... (lParam 0). Exits 0 when each one
// was delivered, 1 at the first that was not, 2 on bad arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ipc/window_messages.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: notify_window <window> <message>:<wParam>...\n");
        return 2;
    }
    const platform::WindowHandle target = std::strtoull(argv[1], nullptr, 10);
    for (int i = 2; i < argc; ++i) {
        std::string item = argv[i];
        size_t colon = item.find(':');
        if (colon == std::string::npos) return 2;
        const auto message = static_cast<uint32_t>(std::strtoul(item.substr(0, colon).c_str(), nullptr, 10));
        const auto wParam =
            static_cast<uintptr_t>(std::strtoull(item.substr(colon + 1).c_str(), nullptr, 10));
        if (!platform::SendNotifyMessageToWindow(target, message, wParam, 0)) return 1;
    }
    return 0;
}
