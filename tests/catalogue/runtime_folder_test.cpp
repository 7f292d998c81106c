// Every catalogue test runs with its own runtime folder: named mutexes, the registry and the work folder.
#include "../support/runtime_folder_environment.h"

namespace {
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new rekta::testing::RuntimeFolderEnvironment("rekta-catalogue-run"));
} // namespace
