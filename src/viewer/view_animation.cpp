#include "viewer/view_animation.h"

#include "pageview/page_view.h"
#include "platform/base/tick_count.h"
#include "platform/ui/paint.h"
#include "render/animation_slots.h"
#include "viewer/main_window.h"

namespace viewer {

intptr_t OnAnimationTimer(MainWindowState& s) {
    if (!s.pageView) return 0;
    if (render::AdvanceAnimationFrames(s.pageView->animations, platform::GetTickCount())) {
        // A full paint: a scroll band left from before would show the frames of the previous picture,
        // and only a full paint frees the slots of pictures no longer in view.
        s.pageView->redrawRects = {};
        const platform::Rect r = GetPageViewRect(s);
        platform::ui::InvalidateRect(s.window, &r, false);
    }
    return 0;
}

} // namespace viewer
