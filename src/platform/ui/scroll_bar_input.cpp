#include "platform/ui/scroll_bar_input.h"

#include "platform/ui/messages.h"

namespace platform::ui {

uint32_t ScrollStepCode(ScrollStep step) {
    switch (step) {
    case ScrollStep::LineBack:
        return SB_LINEUP;
    case ScrollStep::LineForward:
        return SB_LINEDOWN;
    case ScrollStep::PageBack:
        return SB_PAGEUP;
    case ScrollStep::PageForward:
        return SB_PAGEDOWN;
    case ScrollStep::Start:
        return SB_TOP;
    case ScrollStep::End:
        return SB_BOTTOM;
    }
    return SB_ENDSCROLL;
}

std::vector<ScrollCode> ScrollBarInput::Stepped(ScrollStep step) {
    if (!held_) return KeyStep(step);
    // A step while the thumb is held is the toolkit's own move of the thumb: it stays a drag.
    if (tracking_) return {};
    return {{ScrollStepCode(step), 0}};
}

std::vector<ScrollCode> ScrollBarInput::ThumbMoved(int32_t pos) {
    if (!held_) {
        // A jump without a held button (a toolkit key binding): the place and the end at once.
        return {{SB_THUMBPOSITION, pos}, {SB_ENDSCROLL, 0}};
    }
    if (tracking_ && pos == track_) return {};
    tracking_ = true;
    track_ = pos;
    return {{SB_THUMBTRACK, pos}};
}

std::vector<ScrollCode> ScrollBarInput::Released() {
    if (!held_) return {};
    held_ = false;
    std::vector<ScrollCode> out;
    if (tracking_) out.push_back({SB_THUMBPOSITION, track_});
    tracking_ = false;
    out.push_back({SB_ENDSCROLL, 0});
    return out;
}

std::vector<ScrollCode> ScrollBarInput::KeyStep(ScrollStep step) {
    return {{ScrollStepCode(step), 0}, {SB_ENDSCROLL, 0}};
}

} // namespace platform::ui
