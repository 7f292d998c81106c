// The style-file reader: the bytes stored as a style file beside a settings file, read over the defaults
// as a window applies a style, then one page laid out and drawn with the result. Holds: a file shorter
// than the record is refused and leaves the settings as they were; the layout sees only finite lengths.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"
#include "settings/style_settings.h"
#include "support/drawn_layout.h"
#include "support/scratch_folder.h"
#include "support/settings_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 3 * sizeof(settings::StyleSettings)) return 0;
    static const bool folder = std::filesystem::create_directories(fuzz::ScratchFolder() + "/Style");
    (void)folder;
    fuzz::WriteScratchFile("Style/fuzz.syl", data, size);

    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->iniPath, platform::Utf8ToUtf16(fuzz::ScratchFolder() + "/RektaViewer.ini"));
    settings::SetDefaults(app->windowSettings);
    auto before = std::make_unique<settings::WindowSettings>(app->windowSettings);
    uint32_t code = 0;
    const int r = settings::ReadStyleFile(*app, u"fuzz", code);
    if (size < sizeof(settings::StyleSettings)) {
        FUZZ_CHECK(r != 0);
        FUZZ_CHECK(std::memcmp(before.get(), &app->windowSettings, sizeof *before) == 0);
        return 0;
    }
    FUZZ_CHECK(r == 0);
    fuzz::CheckLoadedValues(app->windowSettings);
    FUZZ_CHECK(pageview::testing::LayOutAndDrawFirstPage(app->windowSettings).textKept);
    return 0;
}
