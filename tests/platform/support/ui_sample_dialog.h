// A dialog template with one control of each common kind, shared by the headless and GUI tests.
#pragma once

#include "platform/ui/resource.h"

namespace ui_test {

constexpr uint32_t kDialogId = 2001;
enum : int32_t {
    kCheck = 101,
    kRadioA = 102,
    kRadioB = 103,
    kEdit = 104,
    kSpin = 105,
    kCombo = 106,
    kList = 107,
    kTrack = 108,
    kProgress = 109,
    kLabel = 110
};

platform::ui::DialogTemplate SampleTemplate();

} // namespace ui_test
