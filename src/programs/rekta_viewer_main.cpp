// The viewer's entry point.
#include "platform/base/command_line.h"

int main(int argc, char** argv) {
    platform::SetCommandLineArgs(argc, argv);
    return 0;
}
