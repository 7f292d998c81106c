// A sibling program's key table: its command rows (made by the program's builder and put back by it),
// seen by the key machinery in the count-only file form with the program's title on its message boxes.
// The search program and the catalogue each keep one for the process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "frame/key_table.h"

namespace frame {

// A row with the command, its name, its enabled value and up to five (modifier byte, key code) pairs.
CommandKeyRow MakeKeyRow(uint16_t commandId, const char16_t* name, int16_t enabled,
                         std::initializer_list<std::pair<uint8_t, uint16_t>> keys);

template <size_t N> struct ProgramKeys {
    using Rows = std::array<CommandKeyRow, N>;

    ProgramKeys(Rows (*builtIn)(), std::u16string_view programTitle) : rows(builtIn()) {
        table.rows = rows;
        table.form = KeyFileForm::kCountOnly;
        table.programTitle = programTitle;
    }
    // The table's span points into rows.
    ProgramKeys(const ProgramKeys&) = delete;
    ProgramKeys& operator=(const ProgramKeys&) = delete;

    Rows rows;
    KeyTable table;
};

} // namespace frame
