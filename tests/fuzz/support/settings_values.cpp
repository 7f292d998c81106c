/*
 * Walks the table of ini keys and checks each floating-point value of the window block.
 */
#include "support/settings_values.h"

#include <cmath>
#include <cstring>

#include "fuzz_check.h"
#include "settings/ini_keys.h"

namespace fuzz {

void CheckLoadedValues(const settings::WindowSettings& ws) {
    for (const settings::IniKey& k : settings::AllIniKeys()) {
        // The offset is added to the address of ws, so keys of other blocks must not get past
        // here.
        if (k.block != settings::IniBlock::Window) continue;
        const auto* at = reinterpret_cast<const uint8_t*>(&ws) + k.offset;
        if (k.kind == settings::IniKind::Double) {
            double v;
            // Copied out because the address comes from a byte offset.
            std::memcpy(&v, at, sizeof v);
            FUZZ_CHECK(std::isfinite(v));
        } else if (k.kind == settings::IniKind::Float) {
            float v;
            std::memcpy(&v, at, sizeof v);
            FUZZ_CHECK(std::isfinite(v));
        }
    }
}

} // namespace fuzz
