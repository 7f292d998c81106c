/*
 * Holds the key table, searches it and produces the default settings. Defaults come from running
 * LoadBlocks with a lookup that finds nothing, so they pass through the same conversions and
 * derivations as values from a file.
 */
#include "settings/ini_keys.h"

#include "platform/base/strings.h"
#include "settings/ini_settings.h"

namespace settings {
namespace {

const IniKey kKeys[] = {
#include "settings/ini_keys_table.inc"
};

} // namespace

std::span<const IniKey> AllIniKeys() {
    return kKeys;
}

// Ignores case in both names and returns the first matching row, so table order decides between
// duplicates.
const IniKey* FindIniKey(std::u16string_view section, std::u16string_view key) {
    for (const IniKey& k : kKeys) {
        if (!platform::EqualsNoCase(k.key, key)) continue;
        if (platform::EqualsNoCase(k.section, section) ||
            (k.scrapSection && platform::EqualsNoCase(k.scrapSection, section)))
            return &k;
    }
    return nullptr;
}

void SetDefaults(WindowSettings& ws) {
    // LoadBlocks always fills both blocks; this one is only a discarded partner.
    SharedSettings ss{};
    LoadBlocks([](std::u16string_view, std::u16string_view) { return std::optional<std::u16string>(); },
               false, ws, ss);
}

void SetDefaults(SharedSettings& ss) {
    WindowSettings ws{};
    LoadBlocks([](std::u16string_view, std::u16string_view) { return std::optional<std::u16string>(); },
               false, ws, ss);
}

ColorTable DefaultColorTable() {
    ColorTable t{};
    for (int i = 0; i < kColorCount; ++i)
        *ColorAt(t, i) = ColorFromIni(kDefaultColors[i]);
    return t;
}

} // namespace settings
