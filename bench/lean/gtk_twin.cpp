// This build of rekta-bench leaves the GTK libraries out: loading and relocating them costs every process
// about 14 ms, which a search or a layout measured here never uses. A command that asks for GTK (REKTA_UI=gtk,
// or a display with no REKTA_UI) runs again in rekta-bench-gtk, the same commands linked with GTK.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench.h"
#include "platform/ui/backend.h"

namespace platform::ui::detail {

std::unique_ptr<Backend> MakeGtkBackend() {
    std::error_code ec;
    const std::filesystem::path twin =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "rekta-bench-gtk";
    char** argv = bench::CommandLine();
    if (!ec && argv) {
        std::fflush(nullptr);
        argv[0] = const_cast<char*>(twin.c_str());
        ::execv(twin.c_str(), argv);
    }
    std::fprintf(stderr, "rekta-bench: cannot start %s for GTK (%s); the command runs without a display\n",
                 twin.c_str(), ec ? ec.message().c_str() : std::strerror(errno));
    return nullptr;
}

} // namespace platform::ui::detail
