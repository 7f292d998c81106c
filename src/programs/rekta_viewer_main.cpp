// The viewer's entry point: one process per viewer window.
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "viewer/viewer_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // The files beside the program are found from its path, which must not depend on the current folder.
    if (!args.empty())
        args[0] = platform::NativePath(platform::AbsoluteProgramPath(platform::NameFromNative(args[0])));
    platform::SetCommandLineArgs(args);
    return viewer::ViewerWinMain();
}
