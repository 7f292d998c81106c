// The running-head page of the scrapbook display sheet (1064) and of the Aozora Bunko sheet (1072): its
// switch, two offsets in centimetres with their arrows and checks, face, size, quality and bold, and the
// page's further boxes.
#pragma once

#include <cstdint>

#include "dialogs/settings_pages.h"
#include "platform/base/handles.h"
#include "resources/scrapbook_sheet.h"

namespace dialogs {

struct RunningHeadPage {
    resources::RunningHeadPageIds ids;
    CheckBoxField groupBox; // enabled with the switch (id 0: none)
    CheckBoxField freeBox;  // always enabled (id 0: none)
};

// The page's procedure; with followsAozora the page is enabled only while the Aozora display is on.
intptr_t RunningHeadPageMessage(platform::WindowHandle page, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                                const RunningHeadPage& p, bool followsAozora);

} // namespace dialogs
