// Every text test runs with its own runtime folder: the document file opens a named mutex there.
#include "../../support/runtime_folder_environment.h"

namespace {
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new rekta::testing::RuntimeFolderEnvironment("rekta-text-run"));
} // namespace
