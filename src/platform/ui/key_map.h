// Virtual keys from the keysyms of a key event, by the printed key the active layout puts there, as the
// system maps its US (101) and Japanese (106) keyboards.
#pragma once

#include <cstdint>

namespace platform::ui {

// keysym: what the key gives now (with Shift and Num Lock); base and shifted: the key's first two keysyms
// in the active layout, 0 when not known. 0 when the key has no virtual key.
uint32_t VirtualKeyOfKeysym(uint32_t keysym, uint32_t base, uint32_t shifted);

} // namespace platform::ui
