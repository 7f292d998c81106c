/*
 * Prepares the process environment and the graphics objects that font tests share. An object at
 * namespace scope copies the fixture font into a temporary directory and points the XDG variables
 * there during static initialisation, then removes the directory at exit. The Make functions
 * return owning handles, and ScopedWindowsVersion swaps an environment variable and puts the old
 * state back.
 */
#include "test_fonts.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fonts::testing {
namespace {

namespace fs = std::filesystem;

// Before main (and so before the first face lookup) the fixture font goes into a fonts folder of a
// private data home, which fontconfig's default configuration scans.
struct FixtureFontInstaller {
    fs::path root;
    FixtureFontInstaller() {
        // The process id keeps test processes that run side by side out of each other's directory,
        // which the destructor deletes whole.
        root = fs::temp_directory_path() / ("rekta-font-tests-" + std::to_string(getpid()));
        // The error_code overloads report failure without throwing; an exception during static
        // initialisation would terminate the process.
        std::error_code ec;
        fs::create_directories(root / "fonts", ec);
        fs::copy_file(fs::path(REKTA_FIXTURES) / "fonts" / "rekta_fixed_test.ttf",
                      root / "fonts" / "rekta_fixed_test.ttf", fs::copy_options::overwrite_existing, ec);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    }
    ~FixtureFontInstaller() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};
FixtureFontInstaller installer;

} // namespace

platform::ComPtr<platform::dwrite::IDWriteFactory> MakeFactory() {
    platform::ComPtr<platform::IUnknown> unknown;
    platform::dwrite::DWriteCreateFactory(platform::dwrite::DWRITE_FACTORY_TYPE_SHARED,
                                          platform::dwrite::IDWriteFactory4::kIid, unknown.Put());
    platform::ComPtr<platform::dwrite::IDWriteFactory> factory;
    if (unknown) unknown.As(&factory);
    return factory;
}

platform::gfx::UniqueDC MakeDC() {
    return platform::gfx::UniqueDC(platform::gfx::CreateCompatibleDC(nullptr));
}

platform::ComPtr<platform::dwrite::ID2D1BitmapRenderTarget> MakeRenderTarget() {
    namespace dw = platform::dwrite;
    platform::ComPtr<dw::ID2D1Factory> factory;
    dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid, factory.PutVoid());
    platform::ComPtr<dw::ID2D1BitmapRenderTarget> target;
    if (factory) {
        dw::D2D1_RENDER_TARGET_PROPERTIES props{};
        factory->CreateBitmapRenderTarget(&props, dw::D2D1_SIZE_U{400, 400}, target.Put());
    }
    return target;
}

ScopedWindowsVersion::ScopedWindowsVersion(const char* version) {
    const char* old = std::getenv("REKTA_WINVER");
    // An unset variable and an empty one both leave previous_ empty, so this flag tells the
    // destructor whether to restore or unset.
    hadPrevious_ = old != nullptr;
    // The value is copied before setenv, which may invalidate the pointer from getenv.
    if (old) previous_ = old;
    setenv("REKTA_WINVER", version, 1);
}

ScopedWindowsVersion::~ScopedWindowsVersion() {
    if (hadPrevious_) {
        setenv("REKTA_WINVER", previous_.c_str(), 1);
    } else {
        unsetenv("REKTA_WINVER");
    }
}

} // namespace fonts::testing
