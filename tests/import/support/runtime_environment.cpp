// Every import test runs with its own runtime folder: the work folder of unpacked books and the
// download cache live there.
#include "../../support/runtime_folder_environment.h"

namespace {
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new rekta::testing::RuntimeFolderEnvironment("rekta-import-run"));
} // namespace
