// The main window read with the mouse: button bindings and page turning by click, the activation guard,
// the selection drag with its copy on release, links under the pointer, the wheel and the pinch, the
// cursor of each state and its hiding while the mouse rests.
#pragma once

#include <array>
#include <cstdint>

#include "pageview/page_hit_test.h"
#include "pageview/page_view.h"
#include "platform/base/geometry.h"
#include "platform/base/handles.h"

namespace viewer {

struct MainWindowState;

// When a window became active or inactive, read by the activation guard.
struct ActivationRecord {
    platform::WindowHandle window = 0;
    bool active = false;
    uint32_t tick = 0;
};

// Cursor states.
inline constexpr int16_t kCursorNormal = 0, kCursorText = 1, kCursorVerticalText = 2, kCursorLink = 3,
                         kCursorWait = 4;
inline constexpr uintptr_t kHideCursorTimer = 2;

struct MouseState {
    platform::Point last{};
    int16_t cursorState = kCursorNormal;
    bool cursorShown = true;
    bool hideTimerArmed = false;
    bool menuLoop = false;
    bool linkActivation = false;
    int32_t wheelRest = 0; // a part of a notch from smooth scrolling
    // The tool windows' records (find, headings and bookmarks, navigation bar, favourites, folders).
    std::array<ActivationRecord, 5> toolWindows{};
    // Pinch.
    uint32_t pinchDistance = 0;
    platform::Point pinchCentre{};
    double pinchChange = 0;
    pageview::PageFrame* pinchPage = nullptr;
    float pinchFraction[2] = {0, 0};
};

// Handles the mouse, wheel, gesture, cursor and menu-loop messages and timer 2; false for any other
// message (result untouched).
bool HandleMouseMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                        intptr_t& result);

// Records a tool window's activation change for the guard (slot 0-4 as ModelessSlots).
void NoteToolWindowActivation(MainWindowState& s, int slot, platform::WindowHandle window, bool active);
// The mouse moved over a tool window: the hiding timer stops and a hidden cursor shows again.
void ShowCursorOverToolWindow(MainWindowState& s);

// What a drag asks for after its selection moved (UpdateSelection's code): 1 or 2 turn back and 3 or 4
// forward, the pointer then put on the text's corner; the edge codes scroll towards their edges.
void FollowDrag(MainWindowState& s, int16_t code);

// The link under the last mouse position, for the cursor after the view moved; repaints and sends
// WM_SETCURSOR when the hovered link changed.
void TestLinkUnderMouse(MainWindowState& s);

// What the line geometry needs to find text on the window's pages: settings, document path, devices.
pageview::SelectionContext SelectionContextOf(MainWindowState& s);

} // namespace viewer
