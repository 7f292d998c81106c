// The INI loader: the file's bytes parsed as the viewer reads its settings file, both blocks loaded from
// it, then one page laid out and drawn with them. Holds: a serialized snapshot reads back the same
// values, and the layout sees only finite lengths.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "platform/profile/ini_file.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "support/drawn_layout.h"
#include "support/settings_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::IniFile ini = platform::IniFile::Parse(bytes);
    const platform::IniFile again = platform::IniFile::Parse(ini.Serialize());
    for (const settings::IniKey& k : settings::AllIniKeys()) {
        FUZZ_CHECK(ini.Find(k.section, k.key) == again.Find(k.section, k.key));
        if (k.scrapSection) FUZZ_CHECK(ini.Find(k.scrapSection, k.key) == again.Find(k.scrapSection, k.key));
    }

    auto ws = std::make_unique<settings::WindowSettings>();
    auto ss = std::make_unique<settings::SharedSettings>();
    // The scrapbook window's sections for files whose last byte is odd.
    const bool scrapbook = size > 0 && (data[size - 1] & 1);
    settings::LoadBlocks([&ini](std::u16string_view s, std::u16string_view k) { return ini.Find(s, k); },
                         scrapbook, *ws, *ss);
    fuzz::CheckLoadedValues(*ws);
    FUZZ_CHECK(pageview::testing::LayOutAndDrawFirstPage(*ws).textKept);
    return 0;
}
