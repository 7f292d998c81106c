// Every test of this binary runs with a runtime folder of its own (creating a context opens the
// registry's named mutex there), never the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class PrivateRuntimeFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/rekta-settings-rt-XXXXXX";
        if (mkdtemp(tmpl)) {
            dir_ = tmpl;
            setenv("XDG_RUNTIME_DIR", tmpl, 1);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

} // namespace
