// Every search-program test runs with its own runtime folder (named mutexes, the work folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rekta-grep-run-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);

} // namespace
