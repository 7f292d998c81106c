// The message layer: creation and destruction order, the queue, timers, painting, watches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <thread>

#include "../support/scoped_env.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_viewer.h"
#include "platform/ui/headless.h"
#include "platform/ui/paint.h"
#include "support/ui_test_support.h"

using namespace platform::ui;
using ui_test::Log;
using ui_test::MessagesOf;
using ui_test::PumpUntil;

namespace {

// Makes a window of the recording class, whose messages the tests read back through Log(). Tests
// below rely on its place (10, 20) and size 300 by 200; the default style lacks WS_VISIBLE, so it
// starts hidden until ShowWindow.
WindowHandle MakeWindow(WindowHandle parent = 0, uint32_t style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowEx(0, ui_test::RecorderClass(), u"t", style, 10, 20, 300, 200, parent, 7, nullptr);
}

// Closes the window from within its own WM_CREATE, so that it is gone before CreateWindowEx can
// return its handle.
intptr_t SelfClosingProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_CREATE) SendMessage(w, WM_CLOSE, 0, 5);
    return DefWindowProc(w, msg, wParam, lParam);
}

// The exact sizes and positions expected below would not hold where a real window manager places
// the windows, so the backend is checked by itself first.
TEST(UiWindow, BackendIsHeadlessInTests) {
    EXPECT_TRUE(IsHeadless());
}

TEST(UiWindow, CreationSendsCreateSizeMoveAndHandleCarriesPid) {
    Log().clear();
    WindowHandle w = MakeWindow();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(HandleProcess(w), static_cast<uint32_t>(getpid()));
    std::vector<uint32_t> got = MessagesOf(w);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], WM_CREATE);
    EXPECT_EQ(got[1], WM_SIZE);
    EXPECT_EQ(got[2], WM_MOVE);
    // Index 1 of the whole log is this window's WM_SIZE because the log was emptied just before
    // and no other window was made since. The width sits in the low word and the height in the
    // high one: 200 * 65536 + 300 = 13107500.
    EXPECT_EQ(Log()[1].lParam, MakeLParam(300, 200));
    Rect r;
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.Width(), 300);
    DestroyWindow(w);
}

// Two ways to get no window, both answered with 0: the procedure destroys it during creation, or
// the class was never registered.
TEST(UiWindow, ClosingDuringCreationGivesNoWindow) {
    WindowClass c;
    c.name = u"SELFCLOSE";
    c.proc = SelfClosingProc;
    RegisterClass(c);
    EXPECT_EQ(CreateWindowEx(0, u"SELFCLOSE", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, nullptr), 0u);
    EXPECT_EQ(CreateWindowEx(0, u"NOSUCHCLASS", u"x", 0, 0, 0, 10, 10, 0, 0, nullptr), 0u);
}

TEST(UiWindow, DestroyGoesParentFirstAndKillsHandles) {
    WindowHandle top = MakeWindow();
    WindowHandle child = MakeWindow(top, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(IsChild(top, child));
    // Emptied after both windows exist, so that the log holds nothing but the closing.
    Log().clear();
    SendMessage(top, WM_CLOSE, 0, 0); // default processing destroys
    std::vector<std::pair<WindowHandle, uint32_t>> destroys;
    for (auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) destroys.push_back({r.window, r.message});
    // Two messages for each of two windows. The parent hears WM_DESTROY before its child but
    // WM_NCDESTROY last, so a parent can still reach its children while it handles the first.
    ASSERT_EQ(destroys.size(), 4u);
    EXPECT_EQ(destroys[0], std::make_pair(top, WM_DESTROY));
    EXPECT_EQ(destroys[1], std::make_pair(child, WM_DESTROY));
    EXPECT_EQ(destroys[3], std::make_pair(top, WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    // A message to a destroyed window is answered with 0 and reaches no procedure.
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
}

TEST(UiWindow, QueueOrderPostedThenQuitThenPaintThenTimer) {
    WindowHandle w = MakeWindow();
    ShowWindow(w, SW_SHOW);
    // Showing the window leaves messages and a paint of its own behind; they are taken away here
    // so that the order below holds what this test queues.
    ui_test::PumpPending();
    SetTimer(w, 21, 1);
    // Five milliseconds let the 1 ms timer run out, and the call after it lets the loop notice.
    // The timer is therefore due before anything is posted and still has to come last.
    usleep(5000);
    ProcessPendingEvents();
    InvalidateRect(w, nullptr, false);
    PostMessage(w, WM_APP + 1, 1, 2);
    PostMessage(w, WM_APP + 2, 3, 4);
    PostQuitMessage(3);
    Message m;
    std::vector<uint32_t> order;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) { EXPECT_EQ(m.wParam, 3u); }
        if (m.message == WM_TIMER) { EXPECT_EQ(m.wParam, 21u); }
        // The paint has to be dispatched, not just taken: WM_PAINT comes from the invalid area and
        // would be given again and again, ahead of the timer, until the window's procedure has
        // validated it.
        DispatchMessage(&m);
        // The timer repeats each millisecond, so the loop might go on taking ticks without this.
        if (m.message == WM_TIMER) break;
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{WM_APP + 1, WM_APP + 2, WM_QUIT, WM_PAINT, WM_TIMER}));
    EXPECT_TRUE(KillTimer(w, 21));
    // The second call finds no such timer any more.
    EXPECT_FALSE(KillTimer(w, 21));
    DestroyWindow(w);
}

// A window filter takes the messages of that window and of its children, never those of another window
// or of the window's parent: posted messages, paints and timers alike.
TEST(UiWindow, AWindowFilterTakesItsOwnAndItsChildrensMessagesOnly) {
    WindowHandle top = MakeWindow();
    WindowHandle child = MakeWindow(top, WS_CHILD | WS_VISIBLE);
    WindowHandle other = MakeWindow();
    ShowWindow(top, SW_SHOW);
    ShowWindow(other, SW_SHOW);
    // Clears what showing the windows queued, paints included, so that the filters below meet
    // nothing but this test's messages.
    ui_test::PumpPending();
    PostMessage(other, WM_APP + 1, 0, 0);
    PostMessage(top, WM_APP + 3, 0, 0);
    Message m;
    // The range keeps to application messages, and PM_NOREMOVE leaves the queue as it is: the
    // parent's message must still be there for the loop below.
    EXPECT_FALSE(PeekMessage(&m, child, WM_APP, WM_APP + 9, PM_NOREMOVE)) << "not the parent's";
    PostMessage(child, WM_APP + 2, 0, 0);
    std::vector<std::pair<WindowHandle, uint32_t>> taken;
    while (PeekMessage(&m, top, WM_APP, WM_APP + 9, PM_REMOVE))
        taken.push_back({m.window, m.message});
    // The parent's message comes first because it was posted first; the filter keeps the posting
    // order across the two windows.
    EXPECT_EQ(taken, (std::vector<std::pair<WindowHandle, uint32_t>>{{top, WM_APP + 3}, {child, WM_APP + 2}}));
    // This message was posted before the others and skipped by both filters; it must have stayed
    // in the queue.
    ASSERT_TRUE(PeekMessage(&m, other, WM_APP, WM_APP + 9, PM_REMOVE));
    EXPECT_EQ(m.window, other);
    EXPECT_EQ(m.message, WM_APP + 1u);

    InvalidateRect(child, nullptr, false);
    EXPECT_FALSE(PeekMessage(&m, other, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&m, top, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(m.window, child);
    // Ends the paint that PM_NOREMOVE left pending, so that it does not linger into the timer
    // part.
    ValidateRect(child, nullptr);

    SetTimer(child, 31, 1);
    usleep(5000);
    ProcessPendingEvents();
    EXPECT_FALSE(PeekMessage(&m, other, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The timer belongs to the child, and the parent's filter still finds it, with the child named
    // as its window.
    ASSERT_TRUE(PeekMessage(&m, top, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.window, child);
    EXPECT_EQ(m.wParam, 31u);
    KillTimer(child, 31);
    DestroyWindow(other);
    DestroyWindow(top);
}

// A message range holds both its ends: the first and the last message of it are taken, those just
// outside stay queued; a range of one message takes that message alone.
TEST(UiWindow, AMessageRangeTakesBothOfItsEnds) {
    WindowHandle w = MakeWindow();
    // The range taken below runs from 5 to 9: both ends, one message inside, and one just outside
    // on each side.
    for (uint32_t message : {WM_APP + 4, WM_APP + 5, WM_APP + 7, WM_APP + 9, WM_APP + 10})
        PostMessage(w, message, 0, 0);
    Message m;
    std::vector<uint32_t> taken;
    while (PeekMessage(&m, w, WM_APP + 5, WM_APP + 9, PM_REMOVE))
        taken.push_back(m.message);
    EXPECT_EQ(taken, (std::vector<uint32_t>{WM_APP + 5, WM_APP + 7, WM_APP + 9}));
    // The later message is taken before the earlier one, which shows that a range reaches past
    // messages outside it instead of stopping at the front of the queue.
    ASSERT_TRUE(PeekMessage(&m, w, WM_APP + 10, WM_APP + 10, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP + 10u);
    ASSERT_TRUE(PeekMessage(&m, w, WM_APP + 4, WM_APP + 4, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP + 4u);
    EXPECT_FALSE(PeekMessage(&m, w, WM_APP, WM_APP + 20, PM_NOREMOVE));
    DestroyWindow(w);
}

TEST(UiWindow, TimerFiresRepeatedlyAndDiesWithWindow) {
    WindowHandle w = MakeWindow();
    Log().clear();
    SetTimer(w, 2, 5);
    // Counts by window and timer number, so a timer of another window cannot make up the two ticks
    // waited for.
    auto timerCount = [&] {
        int n = 0;
        for (auto& r : Log())
            n += r.window == w && r.message == WM_TIMER && r.wParam == 2;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return timerCount() >= 2; }));
    DestroyWindow(w);
    // False here means that destroying the window already took its timer away.
    EXPECT_FALSE(KillTimer(w, 2));
}

TEST(UiWindow, PaintDrawsIntoTheWindowSurface) {
    // A local class may not reach the test's variables, but its static function serves as the
    // window procedure, which is a plain pointer.
    struct Painter {
        static intptr_t Proc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            if (msg == WM_PAINT) {
                PaintStruct ps;
                cairo_t* cr = BeginPaint(w, &ps);
                cairo_set_source_rgb(cr, 1, 0, 0);
                cairo_rectangle(cr, 0, 0, 10, 10);
                cairo_fill(cr);
                // The device context draws on the same surface.
                platform::gfx::Rect band{0, 25, 40, 30};
                platform::gfx::HBRUSH green = platform::gfx::CreateSolidBrush(platform::gfx::RGB(0, 255, 0));
                platform::gfx::FillRect(ps.hdc, &band, green);
                // The brush belongs to the caller of CreateSolidBrush and is deleted once the band
                // is filled; the cast is needed because DeleteObject takes the general handle
                // type.
                platform::gfx::DeleteObject(reinterpret_cast<platform::gfx::HGDIOBJ>(green));
                EndPaint(w, &ps);
                return 0;
            }
            return DefWindowProc(w, msg, wParam, lParam);
        }
    };
    WindowClass c;
    c.name = u"PAINTER";
    c.proc = Painter::Proc;
    RegisterClass(c);
    WindowHandle w =
        CreateWindowEx(0, u"PAINTER", u"p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 30, 0, 0, nullptr);
    // The window was created visible, so its first paint is pending. An empty update area means
    // that BeginPaint and EndPaint have run and the surface can be read.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(w, nullptr); }));
    cairo_surface_t* s = GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels. The
    // flush brings cairo's pending drawing into memory first, and the mask drops the top byte,
    // which holds no colour.
    auto pixel = [&](int x, int y) {
        cairo_surface_flush(s);
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s));
        return row[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(20, 20), 0xFFFFFFu); // erased with the class background
    // Row 27 lies in the band of rows 25 to 29 and outside the red square, so the colour comes
    // from the device context.
    EXPECT_EQ(pixel(20, 27), 0x00FF00u);
    DestroyWindow(w);
}

// The invalid area is one rectangle: a validation that covers it, also exactly, ends it; one that covers
// only a part leaves all of it.
TEST(UiWindow, AValidationEndsTheInvalidAreaOnlyWhenItCoversIt) {
    WindowHandle w = MakeWindow();
    const Rect area{5, 6, 40, 30};
    // The first two cover the area, exactly and amply. The other four each fall one pixel short on
    // one side, so that every edge of the comparison is tried: a right edge of 39, for example,
    // leaves column 39 uncovered.
    struct Case {
        Rect valid;
        bool stillInvalid;
    } cases[] = {
        {{5, 6, 40, 30}, false}, {{0, 0, 300, 200}, false}, {{6, 6, 40, 30}, true},
        {{5, 7, 40, 30}, true},  {{5, 6, 39, 30}, true},    {{5, 6, 40, 29}, true},
    };
    for (const Case& c : cases) {
        // Starts each case with nothing invalid; otherwise the area that an earlier case left
        // would join this one.
        ValidateRect(w, nullptr);
        ASSERT_TRUE(InvalidateRect(w, &area, false));
        ValidateRect(w, &c.valid);
        Rect update{};
        EXPECT_EQ(GetUpdateRect(w, &update), c.stillInvalid)
            << c.valid.left << "," << c.valid.top << "," << c.valid.right << "," << c.valid.bottom;
        // The area must come back unshrunk, not cut down to the uncovered strip.
        if (c.stillInvalid) {
            EXPECT_EQ(update.left, area.left);
            EXPECT_EQ(update.bottom, area.bottom);
        }
    }
    DestroyWindow(w);
}

// The picture inside the scroll area moves by (dx, dy); outside it nothing changes; the band the move
// uncovers is reported and invalidated.
TEST(UiWindow, ScrollWindowExMovesThePictureOfTheAreaAndReportsTheUncoveredBand) {
    WindowHandle w = CreateWindowEx(0, ui_test::RecorderClass(), u"s", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    60, 50, 0, 0, nullptr);
    // The first paint must be over before the test writes pixels itself, or it would paint over
    // them.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(w, nullptr); }));
    cairo_surface_t* s = GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    // Returns a reference, so that the same function writes the pattern and reads it back. It does
    // not flush; the callers do that once around their loops.
    auto pixel = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                           y * cairo_image_surface_get_stride(s))[x];
    };
    // Every pixel tells where it was drawn.
    auto fill = [&] {
        // Cairo must finish its own drawing before the memory is written directly, and be told
        // afterwards that the pixels changed. The column goes into the green byte and the row into
        // the blue one: pixel (20, 30) holds 0x141E. Both stay below 256, so they cannot run into
        // each other.
        cairo_surface_flush(s);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x)
                pixel(x, y) = 0xFF000000u | (x << 8) | y;
        cairo_surface_mark_dirty(s);
    };
    const Rect area{10, 5, 50, 45};
    // Each band is the side of the area the picture moves away from. Moving down by 7 uncovers
    // rows 5 to 11; moving left by 9 uncovers columns from 50 - 9 = 41. A move by 40, the area's
    // full height, leaves nothing of the picture and uncovers the whole area.
    struct Case {
        int32_t dx, dy;
        Rect band;
    } cases[] = {
        {0, 7, {10, 5, 50, 12}},  {0, -7, {10, 38, 50, 45}}, {9, 0, {10, 5, 19, 45}},
        {-9, 0, {41, 5, 50, 45}}, {0, 40, {10, 5, 50, 45}},  {0, -1, {10, 44, 50, 45}},
    };
    for (const Case& c : cases) {
        // The previous case moved the pixels, so the pattern is drawn anew; the validation after
        // it makes sure that the update area read below comes from this scroll.
        fill();
        ValidateRect(w, nullptr);
        Rect band{};
        // The area is given both as the part to move and as the clip, so nothing may be drawn
        // beyond it.
        ASSERT_TRUE(ScrollWindowEx(w, c.dx, c.dy, &area, &area, &band, kScrollInvalidate));
        EXPECT_EQ(band.left, c.band.left) << c.dx << "," << c.dy;
        EXPECT_EQ(band.top, c.band.top) << c.dx << "," << c.dy;
        EXPECT_EQ(band.right, c.band.right) << c.dx << "," << c.dy;
        EXPECT_EQ(band.bottom, c.band.bottom) << c.dx << "," << c.dy;
        Rect update{};
        EXPECT_TRUE(GetUpdateRect(w, &update));
        EXPECT_EQ(update.top, c.band.top);
        EXPECT_EQ(update.bottom, c.band.bottom);
        cairo_surface_flush(s);
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                const bool inBand = x >= band.left && x < band.right && y >= band.top && y < band.bottom;
                if (inBand) continue; // the caller paints it
                // A pixel inside the area must hold the pattern of the place it came from. With dx
                // = 9, pixel (25, 10) came from (16, 10) and must read 0x100A; outside the area
                // each pixel still names its own place.
                const int fromX = inArea ? x - c.dx : x, fromY = inArea ? y - c.dy : y;
                if ((pixel(x, y) & 0xFFFFFF) != static_cast<uint32_t>((fromX << 8) | fromY)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
    }
    DestroyWindow(w);
}

TEST(UiWindow, ShowMaximizedSendsSizeMaximizedAndRestoreGivesNormalRect) {
    WindowHandle w = MakeWindow();
    // Drops the WM_SIZE from creation, so that the one found below comes from maximizing.
    Log().clear();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    bool sawMax = false;
    for (auto& r : Log())
        sawMax |= r.window == w && r.message == WM_SIZE && r.wParam == SIZE_MAXIMIZED;
    EXPECT_TRUE(sawMax);
    ShowWindow(w, SW_RESTORE);
    Rect r;
    GetWindowRect(w, &r);
    // Left edge 10 and width 300 are what MakeWindow asked for, so the normal rectangle was kept
    // while the window was maximized.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.Width(), 300);
    DestroyWindow(w);
}

TEST(UiWindow, PostFromAnotherThreadWakesTheLoopAndSendWaitsForResult) {
    struct Echo {
        static intptr_t Proc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            // Doubling the argument lets the result prove both ways: 21 has to arrive and 42 has
            // to come back to the sending thread.
            if (msg == WM_APP + 5) return static_cast<intptr_t>(wParam) * 2;
            return DefWindowProc(w, msg, wParam, lParam);
        }
    };
    WindowClass c;
    c.name = u"ECHO";
    c.proc = Echo::Proc;
    RegisterClass(c);
    WindowHandle w = CreateWindowEx(0, u"ECHO", u"e", 0, 0, 0, 1, 1, 0, 0, nullptr);
    intptr_t sent = 0;
    // The post returns at once, but the send holds this thread until the window's own thread has
    // run the procedure.
    std::thread t([&] {
        PostMessage(w, WM_APP + 9, 0, 0);
        sent = SendMessage(w, WM_APP + 5, 21, 0);
    });
    Message m;
    // Waits until a message comes, so a post that failed to wake the loop would hang here. The
    // window is hidden and has no timer, so the posted message is the first to arrive.
    ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);
    EXPECT_EQ(m.message, WM_APP + 9u);
    EXPECT_TRUE(PumpUntil([&] { return sent == 42; }));
    // Joining must come after the pumping above: the thread sits in SendMessage until this
    // thread's loop answers it, and both would wait for each other.
    t.join();
    EXPECT_EQ(sent, 42);
    DestroyWindow(w);
}

TEST(UiWindow, WatchedDescriptorRunsOnTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    WatchId id = AddWatch(fds[0], [&] {
        // The byte must be read: the descriptor stays readable while it is in the pipe, and the
        // loop would call back again.
        char b;
        ssize_t n = read(fds[0], &b, 1);
        (void)n;
        ++calls;
        return true;
    });
    ASSERT_NE(id, 0u);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(PumpUntil([&] { return calls == 1; }));
    // Removed while the descriptor is still open, so that the loop does not go on watching a
    // number the system may hand out again.
    EXPECT_TRUE(RemoveWatch(id));
    close(fds[0]);
    close(fds[1]);
}

TEST(UiWindow, HandlesOfOtherProcessesAreNotOursAndDeadOnesGiveNothing) {
    WindowHandle w = MakeWindow();
    EXPECT_TRUE(IsLocalHandle(w));
    // A handle carries the process id in its upper 32 bits. This one lies far above the highest id
    // Linux gives out, so it cannot meet a running process.
    WindowHandle foreign = (static_cast<uint64_t>(0x7FFFFFF0u) << 32) | 5; // no such process
    EXPECT_FALSE(IsLocalHandle(foreign));
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(SendMessage(foreign, 32778, 0, 0), 0);
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
}

// Other processes reach a window through the endpoint in the runtime folder they see: a window made
// after the folder changed (as each viewer test's folder does) must be reachable there, not only in the
// folder of the process's first window.
TEST(UiWindow, ATopLevelWindowIsReachableInTheRuntimeFolderItWasMadeIn) {
    // This window makes the process set up its endpoint in the old folder; without it, the second
    // window would be the first and the test would show nothing.
    WindowHandle first = MakeWindow();
    ASSERT_NE(first, 0u);
    // An array and not a pointer to a literal, because mkdtemp writes the folder's name over the X
    // characters.
    char pattern[] = "/tmp/ui-window-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        // The variable is put back at the end of this block, so the second window must be made and
        // checked inside it.
        rekta::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
        WindowHandle second = MakeWindow();
        ASSERT_NE(second, 0u);
        // The socket's name holds the process id, the same number that window handles carry, so a
        // sender can find it from a handle.
        const std::string socket = folder + "/rekta/msg-" + std::to_string(::getpid()) + ".sock";
        EXPECT_EQ(::access(socket.c_str(), F_OK), 0) << socket;
        DestroyWindow(second);
    }
    DestroyWindow(first);
    // Bound again in the test program's own folder for the tests after this one.
    WindowHandle again = MakeWindow();
    DestroyWindow(again);
    std::filesystem::remove_all(folder);
}

TEST(UiWindow, DroppedFilesArriveOnlyWhenAccepted) {
    WindowHandle w = MakeWindow();
    // Nothing is queued for a window that has not asked for files, and the caller is told so.
    EXPECT_FALSE(PostDroppedFiles(w, {u"/tmp/a.txt"}));
    DragAcceptFiles(w, true);
    ASSERT_TRUE(PostDroppedFiles(w, {u"/tmp/a.txt", u"/tmp/b.zip"}));
    // The files are posted, not sent, so emptying the log here loses nothing: WM_DROPFILES arrives
    // with the pumping that follows and brings the drop handle in wParam.
    Log().clear();
    ui_test::PumpPending();
    DropHandle d = 0;
    for (auto& r : Log())
        if (r.message == WM_DROPFILES) d = r.wParam;
    ASSERT_NE(d, 0u);
    // The index 0xFFFFFFFF asks for the number of files instead of a path.
    EXPECT_EQ(DragQueryFile(d, 0xFFFFFFFF, nullptr, 0), 2u);
    char16_t buf[6];
    // Six places hold five characters and the terminating zero, and the count returned leaves the
    // zero out. The call after it gives the path uncut.
    EXPECT_EQ(DragQueryFile(d, 1, buf, 6), 5u); // cut to the buffer
    EXPECT_EQ(std::u16string(buf), u"/tmp/");
    EXPECT_EQ(DragQueryFilePath(d, 1), u"/tmp/b.zip");
    DragFinish(d);
    // DragFinish ends the handle's life, so even the count is now 0.
    EXPECT_EQ(DragQueryFile(d, 0xFFFFFFFF, nullptr, 0), 0u);
    DestroyWindow(w);
}

} // namespace

namespace {

TEST(UiWindow, ClipboardViewerChainHearsOfChangedText) {
    WindowHandle first = MakeWindow();
    WindowHandle second = MakeWindow();
    Log().clear();
    // 0 means there was no viewer before this one.
    EXPECT_EQ(SetClipboardViewer(first), 0u);
    EXPECT_EQ(SetClipboardViewer(second), first); // the successor to pass messages on to
    auto draws = [](WindowHandle w) {
        int n = 0;
        for (auto& r : Log())
            n += r.window == w && r.message == WM_DRAWCLIPBOARD;
        return n;
    };
    // Joining the chain already brings one WM_DRAWCLIPBOARD, so a new viewer can show what is
    // there.
    EXPECT_EQ(draws(second), 1);
    ASSERT_TRUE(platform::OpenClipboard(second));
    platform::EmptyClipboard();
    // The length of 3 keeps the zero after the two characters as part of the string.
    platform::SetClipboardText(std::u16string(u"本文\0", 3));
    platform::CloseClipboard();
    // One message for the whole open, empty, set and close, on top of the one for joining.
    EXPECT_EQ(draws(second), 2);
    EXPECT_TRUE(platform::ClipboardHasText());
    // The second viewer heads the chain because it joined last. It gets WM_CHANGECBCHAIN with the
    // leaving window in wParam, so that it can mend its own link.
    ChangeClipboardChain(first, 0); // not the head: the head is told
    bool told = false;
    for (auto& r : Log())
        told |= r.window == second && r.message == WM_CHANGECBCHAIN && r.wParam == first;
    EXPECT_TRUE(told);
    // With the head gone, the first window takes its place and hears of the next change directly.
    ChangeClipboardChain(second, first);
    platform::OpenClipboard(first);
    platform::SetClipboardText(u"x");
    platform::CloseClipboard();
    // The text set earlier is missing from this count: the head was told of it, and it did not
    // pass the message on.
    EXPECT_EQ(draws(first), 2); // told when it joined, and now
    DestroyWindow(first);
    DestroyWindow(second);
}

} // namespace

namespace {

// A new top-level window of a class does not open over a shown one of the same class: it steps right and
// down by the title bar's height from each it would cover, back to the work area's corner where it would
// leave the work area; a window of another class, or one placed elsewhere, stays where it was put.
TEST(UiWindow, ANewWindowStepsAsideFromTheShownWindowsOfItsClass) {
    const int32_t step = GetSystemMetrics(SM_CYCAPTION);
    const Rect area = GetWorkArea();
    std::vector<WindowHandle> made;
    // Makes and shows a window and returns the edges it ended up with. Each one stays open until
    // the end, since the later windows have to step aside from it.
    auto shown = [&](const std::u16string& cls, int32_t x, int32_t y, int32_t cx, int32_t cy) {
        const WindowHandle w = CreateWindowEx(0, cls, u"c", WS_OVERLAPPEDWINDOW, x, y, cx, cy, 0, 0, nullptr);
        ShowWindow(w, SW_SHOW);
        made.push_back(w);
        Rect r{};
        GetWindowRect(w, &r);
        return std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom};
    };
    const std::u16string cls = ui_test::RecorderClass();
    EXPECT_EQ(shown(cls, 100, 80, 400, 300), (std::array<int32_t, 4>{100, 80, 500, 380}));
    EXPECT_EQ(shown(cls, 100, 80, 400, 300),
              (std::array<int32_t, 4>{100 + step, 80 + step, 500 + step, 380 + step}));
    // Asked for the same place, the third steps off the first, lands on the second and steps
    // again, hence twice the step.
    EXPECT_EQ(shown(cls, 100, 80, 400, 300),
              (std::array<int32_t, 4>{100 + 2 * step, 80 + 2 * step, 500 + 2 * step, 380 + 2 * step}));
    EXPECT_EQ(shown(cls, 700, 80, 400, 300), (std::array<int32_t, 4>{700, 80, 1100, 380})) << "covers none";
    WindowClass other;
    other.name = u"UI_WINDOW_OTHER_PROGRAM";
    other.proc = DefWindowProc;
    RegisterClass(other);
    EXPECT_EQ(shown(other.name, 100, 80, 400, 300), (std::array<int32_t, 4>{100, 80, 500, 380}))
        << "another class";
    // At the work area's far corner a step would leave it: back to the area's corner.
    const int32_t x = area.right - 400, y = area.bottom - 300;
    // The window fits exactly into the far corner, and nothing of its class is in the way, so it
    // stays. The next one would have to step past the edge and goes to the near corner instead.
    EXPECT_EQ(shown(cls, x, y, 400, 300), (std::array<int32_t, 4>{x, y, x + 400, y + 300}));
    EXPECT_EQ(shown(cls, x, y, 400, 300),
              (std::array<int32_t, 4>{area.left, area.top, area.left + 400, area.top + 300}));
    for (WindowHandle w : made)
        DestroyWindow(w);
}

} // namespace

namespace {

// The active window hidden gives the activation back to its owner, which hears of it, as the window manager
// gives it the keyboard again; a window hidden while another is active changes nothing.
TEST(UiWindow, HidingTheActiveWindowActivatesItsOwner) {
    const WindowHandle owner = MakeWindow();
    const WindowHandle owned = MakeWindow(owner, WS_POPUP | WS_CAPTION);
    const WindowHandle other = MakeWindow(owner, WS_POPUP | WS_CAPTION);
    ShowWindow(owner, SW_SHOW);
    ShowWindow(owned, SW_SHOW);
    // Shown without taking the activation, so that this window can be hidden below while another
    // is active.
    ShowWindow(other, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(SetForegroundWindow(owned));
    ASSERT_EQ(GetForegroundWindow(), owned);
    ShowWindow(other, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), owned);
    // Emptied here, so that a WM_ACTIVATE found for the owner comes from the hiding and not from
    // the showing above.
    Log().clear();
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), owner);
    bool told = false;
    for (auto& r : Log())
        told |= r.window == owner && r.message == WM_ACTIVATE && r.wParam == WA_ACTIVE;
    EXPECT_TRUE(told);
    // The two owned windows go with their owner, so they need no call of their own.
    DestroyWindow(owner);
}

} // namespace
