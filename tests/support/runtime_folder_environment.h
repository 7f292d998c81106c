// A test program's own runtime folder (named mutexes and events, work folders), made before the first test
// and removed after the last. A folder's support file registers it with its own prefix.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rekta::testing {

class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    explicit RuntimeFolderEnvironment(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        folder_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string prefix_;
    std::string folder_;
};

} // namespace rekta::testing
