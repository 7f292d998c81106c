// The floating navigation bar's shared dialog procedure: buttons that send their window a command (the
// default-button style moving to a hidden default button), the hidden default button's own command
// (Enter), the button-state messages 32830 to 32835 that enable or disable the update, back and forward
// buttons and pass on to the window, tooltips, a drag by the body and the moved message at the end of a
// move. The viewer's bar and the catalogue's bar are described by a NavigationBarSpec each.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/handles.h"

namespace frame {

// Button-state messages: reload, back and forward possible / not possible.
inline constexpr uint32_t kReloadPossibleMessage = 32830, kReloadImpossibleMessage = 32831,
                          kBackPossibleMessage = 32832, kBackImpossibleMessage = 32833,
                          kForwardPossibleMessage = 32834, kForwardImpossibleMessage = 32835;

struct NavigationBarButton {
    int32_t id;
    const char16_t* tip;
    uint32_t command;
};

struct NavigationBarSpec {
    std::vector<NavigationBarButton> buttons;
    int32_t defaultButton = 0;
    uint32_t defaultCommand = 0;
    // The buttons switched by 32830/32831, 32832/32833 and 32834/32835.
    int32_t updateButton = 0, backButton = 0, forwardButton = 0;
    platform::WindowHandle owner = platform::kNoWindow; // receives the commands and messages
};

// The shared messages; 1 when handled (0 lets the caller handle or refuse the message).
intptr_t NavigationBarDialogProc(const NavigationBarSpec& spec, platform::WindowHandle bar, uint32_t msg,
                                 uintptr_t wParam, intptr_t lParam);

} // namespace frame
