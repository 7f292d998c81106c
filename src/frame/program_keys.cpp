/*
 * Builds one command row from a list of key pairs, leaving the unused slots at 0, which ends the
 * row's bindings.
 */
#include "frame/program_keys.h"

namespace frame {

CommandKeyRow MakeKeyRow(uint16_t commandId, const char16_t* name, int16_t enabled,
                         std::initializer_list<std::pair<uint8_t, uint16_t>> keys) {
    CommandKeyRow r{};
    r.enabled = enabled;
    r.commandId = commandId;
    r.displayName = name;
    int i = 0;
    for (auto [virt, key] : keys) {
        // Pairs after the fifth are dropped.
        if (i == kKeySlots) break;
        r.fVirt[i] = virt;
        r.key[i] = key;
        ++i;
    }
    return r;
}

} // namespace frame
