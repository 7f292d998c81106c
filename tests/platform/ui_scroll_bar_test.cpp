// Scroll bars: the codes a person's actions on a bar send to its owner, and the bars' state in the layer
// (a window's bar shows with its range and carries its style bit; a SCROLLBAR control keeps its own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/resource.h"
#include "platform/ui/scroll_bar_input.h"
#include "platform/ui/window.h"
#include "support/ui_test_support.h"

using namespace platform::ui;

namespace {

// One action of a person on a bar.
struct Act {
    // The kind decides which field counts: step for Step and Key, pos for Thumb, neither for Press
    // and Release.
    enum Kind { Press, Step, Thumb, Release, Key } kind;
    ScrollStep step = ScrollStep::LineForward;
    int32_t pos = 0;
};

// A script of actions, the exact codes it must yield, and the text shown when they differ.
struct Case {
    const char* what;
    std::vector<Act> acts;
    std::vector<ScrollCode> codes;
};

// One input object serves the whole script, so a held button or a drag carries over from action to
// action, while each case starts fresh. The codes from each action are joined in order, which
// hides which action produced them.
std::vector<ScrollCode> Play(const std::vector<Act>& acts) {
    ScrollBarInput in;
    std::vector<ScrollCode> out;
    for (const Act& a : acts) {
        std::vector<ScrollCode> got;
        switch (a.kind) {
        case Act::Press:
            // A press yields no codes by itself; it only changes how the following actions are
            // read.
            in.Pressed();
            break;
        case Act::Step:
            got = in.Stepped(a.step);
            break;
        case Act::Thumb:
            got = in.ThumbMoved(a.pos);
            break;
        case Act::Release:
            got = in.Released();
            break;
        case Act::Key:
            got = in.KeyStep(a.step);
            break;
        }
        out.insert(out.end(), got.begin(), got.end());
    }
    return out;
}

// Turns codes into text so that a failed comparison prints readable lists: code 3 at place 0
// becomes "3@0 ".
std::string Show(const std::vector<ScrollCode>& codes) {
    std::string s;
    for (const ScrollCode& c : codes)
        s += std::to_string(c.code) + "@" + std::to_string(c.pos) + " ";
    return s;
}

constexpr Act kPress{Act::Press};
constexpr Act kRelease{Act::Release};
Act StepOf(ScrollStep s) {
    return {Act::Step, s};
}
// The step is a filler needed to reach pos in the initializer; Play ignores it for a thumb move.
Act ThumbAt(int32_t p) {
    return {Act::Thumb, ScrollStep::LineForward, p};
}
// Goes to KeyStep, where the step and its SB_ENDSCROLL come out together, with no release needed.
Act KeyOf(ScrollStep s) {
    return {Act::Key, s};
}

TEST(UiScrollBarInput, CodesForEachKindOfAction) {
    // A drag to 10, 10, 250 and 900 tracks three places, since the repeated 10 is dropped; the
    // release then adds SB_THUMBPOSITION at 900 and SB_ENDSCROLL. A step in mid-drag yields
    // nothing, so 40, a page step and 60 give just the two tracks. The release also forgets the
    // drag: a later click in the trough pages, and a new drag to the same 5 tracks again.
    const Case cases[] = {
        {"trough below the thumb, clicked",
         {kPress, StepOf(ScrollStep::PageForward), kRelease},
         {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"trough above the thumb, held: the page repeats until let go",
         {kPress, StepOf(ScrollStep::PageBack), StepOf(ScrollStep::PageBack), StepOf(ScrollStep::PageBack),
          kRelease},
         {{SB_PAGEUP, 0}, {SB_PAGEUP, 0}, {SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"arrow clicked",
         {kPress, StepOf(ScrollStep::LineForward), kRelease},
         {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"arrow up held twice",
         {kPress, StepOf(ScrollStep::LineBack), StepOf(ScrollStep::LineBack), kRelease},
         {{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"thumb dragged: each new place tracks, the last one is the position",
         {kPress, ThumbAt(10), ThumbAt(10), ThumbAt(250), ThumbAt(900), kRelease},
         {{SB_THUMBTRACK, 10},
          {SB_THUMBTRACK, 250},
          {SB_THUMBTRACK, 900},
          {SB_THUMBPOSITION, 900},
          {SB_ENDSCROLL, 0}}},
        {"thumb dragged back to the top",
         {kPress, ThumbAt(500), ThumbAt(0), kRelease},
         {{SB_THUMBTRACK, 500}, {SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}},
        {"a step the toolkit makes during a drag stays part of the drag",
         {kPress, ThumbAt(40), StepOf(ScrollStep::PageForward), ThumbAt(60), kRelease},
         {{SB_THUMBTRACK, 40}, {SB_THUMBTRACK, 60}, {SB_THUMBPOSITION, 60}, {SB_ENDSCROLL, 0}}},
        {"a press that does nothing ends the scroll only", {kPress, kRelease}, {{SB_ENDSCROLL, 0}}},
        {"a release without a press sends nothing", {kRelease}, {}},
        {"keys: each step ends at once",
         {KeyOf(ScrollStep::LineForward), KeyOf(ScrollStep::PageForward), KeyOf(ScrollStep::Start),
          KeyOf(ScrollStep::End)},
         {{SB_LINEDOWN, 0},
          {SB_ENDSCROLL, 0},
          {SB_PAGEDOWN, 0},
          {SB_ENDSCROLL, 0},
          {SB_TOP, 0},
          {SB_ENDSCROLL, 0},
          {SB_BOTTOM, 0},
          {SB_ENDSCROLL, 0}}},
        {"a step without a held button is a key's",
         {StepOf(ScrollStep::PageBack)},
         {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"a jump without a held button is placed and ended",
         {ThumbAt(77)},
         {{SB_THUMBPOSITION, 77}, {SB_ENDSCROLL, 0}}},
        {"two drags in a row each end with their own place",
         {kPress, ThumbAt(5), kRelease, kPress, ThumbAt(6), kRelease},
         {{SB_THUMBTRACK, 5},
          {SB_THUMBPOSITION, 5},
          {SB_ENDSCROLL, 0},
          {SB_THUMBTRACK, 6},
          {SB_THUMBPOSITION, 6},
          {SB_ENDSCROLL, 0}}},
        {"a drag, then a click in the trough: the click pages",
         {kPress, ThumbAt(5), kRelease, kPress, StepOf(ScrollStep::PageForward), kRelease},
         {{SB_THUMBTRACK, 5},
          {SB_THUMBPOSITION, 5},
          {SB_ENDSCROLL, 0},
          {SB_PAGEDOWN, 0},
          {SB_ENDSCROLL, 0}}},
        {"a second drag that starts where the first ended still tracks",
         {kPress, ThumbAt(5), kRelease, kPress, ThumbAt(5), kRelease},
         {{SB_THUMBTRACK, 5},
          {SB_THUMBPOSITION, 5},
          {SB_ENDSCROLL, 0},
          {SB_THUMBTRACK, 5},
          {SB_THUMBPOSITION, 5},
          {SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Play(c.acts)), Show(c.codes)) << c.what;
}

// The caller destroys the window. It is created without WS_VISIBLE, which matters to checks on its
// children.
WindowHandle MakeTop() {
    return CreateWindowEx(0, ui_test::RecorderClass(), u"t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                          nullptr);
}

// The minimum is fixed at 0. The mask tells SetScrollInfo which fields to take, so with SIF_POS
// alone the zeros passed for max and page leave the stored range as it was.
ScrollInfo Range(int32_t max, uint32_t page, int32_t pos, uint32_t mask = SIF_RANGE | SIF_PAGE | SIF_POS) {
    ScrollInfo i;
    i.mask = mask;
    i.min = 0;
    i.max = max;
    i.page = page;
    i.pos = pos;
    return i;
}

TEST(UiScrollBar, AWindowsBarKeepsItsPlaceInsideItsRange) {
    const WindowHandle w = MakeTop();
    ASSERT_NE(w, 0u);
    struct Case {
        const char* what;
        ScrollInfo set;
        int32_t pos;
    };
    // The cases share one window and build on each other, so their order matters. The first sets 0
    // to 999 with a page of 100, and 2000 stops at 999 - 100 + 1 = 900. The next two change only
    // the place within that range: 5 stays and -3 becomes 0. The last has 99 - 100 + 1 = 0 as its
    // furthest place, so 40 falls back to 0.
    const Case cases[] = {
        {"a place past the end stops at max - page + 1", Range(999, 100, 2000), 900},
        {"a new place alone", Range(0, 0, 5, SIF_POS), 5},
        {"below the start", Range(0, 0, -3, SIF_POS), 0},
        {"a range that fits keeps the place at the start", Range(99, 100, 40), 0},
    };
    for (const Case& c : cases) {
        // The call returns the place after limiting, not the one asked for; reading it back shows
        // that the same value was stored.
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &c.set, true), c.pos) << c.what;
        ScrollInfo back;
        back.mask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &back));
        EXPECT_EQ(back.pos, c.pos) << c.what;
    }
    // Place 1 would be valid in this range, so the 0 shows that the request was turned down and
    // not limited.
    ScrollInfo ctl = Range(10, 2, 1);
    EXPECT_EQ(SetScrollInfo(w, SB_CTL, &ctl, true), 0) << "a window is not a scroll bar control";
    DestroyWindow(w);
}

TEST(UiScrollBar, AControlKeepsItsOwnRecordAndItsVisibility) {
    const WindowHandle top = MakeTop();
    const WindowHandle bar = CreateWindowEx(0, kScrollBarClass, u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 280, 0,
                                            17, 150, top, 1, nullptr);
    ASSERT_NE(bar, 0u);
    ScrollInfo r = Range(499, 50, 480);
    // The control limits the place by the same rule as a window's bar: 499 - 50 + 1 = 450, so 480
    // is cut back.
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &r, true), 450);
    ScrollInfo back;
    back.mask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &back));
    EXPECT_EQ(back.max, 499);
    EXPECT_EQ(back.page, 50u);
    EXPECT_EQ(back.pos, 450);
    ScrollInfo parent;
    parent.mask = SIF_ALL;
    // The parent was never given a range, so a max of 499 here would mean that the control's
    // values had leaked into it.
    ASSERT_TRUE(GetScrollInfo(top, SB_VERT, &parent));
    EXPECT_EQ(parent.max, 0) << "the parent's own bar is another record";
    // Reads the control's own style bit, because IsWindowVisible also depends on the parent, which
    // is not shown here.
    auto shown = [&] { return (GetWindowLongPtr(bar, GWL_STYLE) & WS_VISIBLE) != 0; };
    // A page of 50 covers the whole range of 0 to 10, leaving nothing to scroll. A window's own
    // bar follows its range, but a control stays until ShowScrollBar hides it.
    ScrollInfo fits = Range(10, 50, 0);
    SetScrollInfo(bar, SB_CTL, &fits, true);
    EXPECT_TRUE(shown()) << "a control does not hide itself";
    ShowScrollBar(bar, SB_CTL, false);
    EXPECT_FALSE(shown());
    ShowScrollBar(bar, SB_CTL, true);
    EXPECT_TRUE(shown());
    // Destroying the parent takes the child bar with it, so the bar needs no call of its own.
    DestroyWindow(top);
}

} // namespace
