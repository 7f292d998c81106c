// What the layout may rely on in a loaded settings block, whatever the file held.
#pragma once

#include "settings/window_settings.h"

namespace fuzz {

// Stops the run when a length or number of the block is not finite.
void CheckLoadedValues(const settings::WindowSettings& ws);

} // namespace fuzz
