// The find engine's construction with and without the regular-expression library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "pageview/find_engine.h"

namespace {

TEST(FindEngine, BindsTheLibraryOrLeavesEveryEntryPointNull) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rekta-engine-XXXXXX").string();
    // mkdtemp writes the real name over the X characters, so it needs the string's own writable
    // buffer.
    std::string dir = ::mkdtemp(pattern.data());
    // The runtime folder is this test's own while it runs; the tests after it get theirs back.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::optional<std::string> runtime = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    auto engine = pageview::ConstructFindEngine();
    EXPECT_TRUE(engine->findMutex);
    EXPECT_NE(engine->library.boMatch, nullptr);
    // The block and the columns each carry the version function of the library, so both have to
    // match it.
    EXPECT_EQ(engine->block.BRegexpVersion, engine->library.bRegexpVersion);
    EXPECT_EQ(engine->columns.BRegexpVersion, engine->library.bRegexpVersion);
    EXPECT_EQ(engine->columns.regex[9].Enabled, 0);
    EXPECT_EQ(engine->columns.number[5].Operator, 0);

    // Set around the construction alone; the null entry points stay with the engine after the
    // reset.
    platform::SetRegexLibraryMissingForTest(true);
    auto missing = pageview::ConstructFindEngine();
    platform::SetRegexLibraryMissingForTest(false);
    EXPECT_EQ(missing->library.boMatch, nullptr);
    EXPECT_EQ(missing->library.bRegfree, nullptr);
    EXPECT_EQ(missing->block.BRegexpVersion, nullptr);
    EXPECT_EQ(missing->columns.BRegexpVersion, nullptr);
    // With an error code, a failed removal does not throw and the environment is still restored
    // below.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
