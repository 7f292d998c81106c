// The catalogue program. Its windows come later; until then it prepares its context and settings as its
// window would and runs the opening of the catalogue headless (the first start downloads and builds it).
#include "catalogue/catalogue_program.h"
#include "platform/base/command_line.h"

int main(int argc, char** argv) {
    platform::SetCommandLineArgs(argc, argv);
    return catalogue::RunCatalogueProgram();
}
