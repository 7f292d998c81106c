// The catalogue program: its index window, or with "-896" its bookshelf window.
#include "catalogue/catalogue_main.h"
#include "platform/base/command_line.h"

int main(int argc, char** argv) {
    platform::SetCommandLineArgs(argc, argv);
    return catalogue::CatalogueWinMain();
}
