// The one table of the INI keys held in WindowSettings and SharedSettings: section (and the section the
// scrapbook window reads instead), key, kind, place and default. The loader, the writers and the
// defaults all work from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/shared_settings.h"
#include "settings/window_settings.h"

namespace settings {

enum class IniKind : uint8_t {
    Int16, // read as an integer, low 16 bits kept
    Int32,
    Byte,    // read as an integer, low 8 bits kept (RubiCentering)
    Switch,  // 1 exactly when the integer is 1
    Double,  // read as text, converted as a decimal number
    Float,   // as Double, kept in single precision
    Text,    // copied, cut at capacity - 1
    Color,   // three bytes from red + 256 * green + 65536 * blue
    IntText, // read as text, converted as a signed decimal number into an int16 (CheckSize)
};

enum class IniBlock : uint8_t { Window, Shared };

struct IniKey {
    const char16_t* section;
    const char16_t* scrapSection; // section of the scrapbook window, or nullptr for the same
    const char16_t* key;
    IniBlock block;
    IniKind kind;
    uint16_t offset;   // in the block
    uint16_t capacity; // units of a Text field
    int32_t intDefault;
    const char16_t* textDefault; // for Double, Float, Text and IntText
};

// Every key of both blocks, in the order of the blocks.
std::span<const IniKey> AllIniKeys();
// The key of a block by section and key name (either section for scrapbook keys); nullptr if none.
const IniKey* FindIniKey(std::u16string_view section, std::u16string_view key);

// Every field of the blocks at its default (paper derived, stamp set, reserved bytes zero); the
// scrapbook window's defaults are the same.
void SetDefaults(WindowSettings& ws);
void SetDefaults(SharedSettings& ss);

} // namespace settings
