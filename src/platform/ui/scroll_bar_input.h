// What a person does to a scroll bar, turned into the scroll codes its owner receives (WM_VSCROLL /
// WM_HSCROLL), in the order the system sends them: a held arrow or trough click gives its line or page
// code, again at each repeat, and SB_ENDSCROLL when let go; a dragged thumb gives SB_THUMBTRACK for each
// new place, then SB_THUMBPOSITION with the last one and SB_ENDSCROLL when let go; a key on a focused bar
// gives its code and SB_ENDSCROLL at once. The backends feed it; it knows nothing of any toolkit.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::ui {

struct ScrollCode {
    uint32_t code = 0;
    int32_t pos = 0; // the thumb's place for SB_THUMBTRACK and SB_THUMBPOSITION, else 0
    bool operator==(const ScrollCode&) const = default;
};

enum class ScrollStep { LineBack, LineForward, PageBack, PageForward, Start, End };

class ScrollBarInput {
public:
    // The mouse button went down on an arrow or in the trough, or the held button repeats it.
    std::vector<ScrollCode> Stepped(ScrollStep step);
    // The thumb, held by the mouse, now stands at pos.
    std::vector<ScrollCode> ThumbMoved(int32_t pos);
    // The mouse button was let go.
    std::vector<ScrollCode> Released();
    // A key on the focused bar, or any other step without a held button.
    std::vector<ScrollCode> KeyStep(ScrollStep step);
    bool Held() const { return held_; }
    bool Tracking() const { return tracking_; }
    int32_t TrackPos() const { return track_; }
    // The button went down on the bar (before GTK says what it hit).
    void Pressed() { held_ = true; }

private:
    bool held_ = false;
    bool tracking_ = false;
    int32_t track_ = 0;
};

uint32_t ScrollStepCode(ScrollStep step);

} // namespace platform::ui
