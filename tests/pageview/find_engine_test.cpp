// The find engine's construction with and without the regular-expression library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pageview/find_engine.h"

#include "support/scoped_env.h"

namespace {

TEST(FindEngine, BindsTheLibraryOrLeavesEveryEntryPointNull) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rekta-engine-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    const rekta::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir);
    auto engine = pageview::ConstructFindEngine();
    EXPECT_TRUE(engine->findMutex);
    EXPECT_NE(engine->library.boMatch, nullptr);
    EXPECT_EQ(engine->block.BRegexpVersion, engine->library.bRegexpVersion);
    EXPECT_EQ(engine->columns.BRegexpVersion, engine->library.bRegexpVersion);
    EXPECT_EQ(engine->columns.regex[9].Enabled, 0);
    EXPECT_EQ(engine->columns.number[5].Operator, 0);

    platform::SetRegexLibraryMissingForTest(true);
    auto missing = pageview::ConstructFindEngine();
    platform::SetRegexLibraryMissingForTest(false);
    EXPECT_EQ(missing->library.boMatch, nullptr);
    EXPECT_EQ(missing->library.bRegfree, nullptr);
    EXPECT_EQ(missing->block.BRegexpVersion, nullptr);
    EXPECT_EQ(missing->columns.BRegexpVersion, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
