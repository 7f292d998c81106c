// The search program's entry point: one process with one window.
#include <string>
#include <vector>

#include "grep/grep_main.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // Started through PATH, argv[0] has no folder: the program's own path locates its INI file.
    if (!args.empty() && args[0].find('/') == std::string::npos) {
        std::u16string self = platform::ModuleFileName();
        if (!self.empty()) args[0] = platform::Utf16ToUtf8(self);
    }
    platform::SetCommandLineArgs(args);
    return grep::GrepWinMain();
}
