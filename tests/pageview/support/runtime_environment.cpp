// Every page-view test runs with its own runtime folder: the find engine opens its named mutex there and
// the window layer keeps its windows' records there.
#include "../../support/runtime_folder_environment.h"

namespace {
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new rekta::testing::RuntimeFolderEnvironment("rekta-pageview-run"));
} // namespace
