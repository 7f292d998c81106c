// A folder of the running test's own, new and empty: ctest runs the tests side by side.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace rekta_test {

inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) /
        (prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace rekta_test
