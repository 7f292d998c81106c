// The UI thread's queue on the GLib main context: posted and cross-thread sent messages, WM_QUIT,
// WM_PAINT and WM_TIMER generation, watched descriptors and nested modal loops.
#include "platform/ui/message_loop.h"

#include "platform/base/tick_count.h"

#include <glib-unix.h>
#include <glib.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
namespace {

// ch travels beside the message because a virtual key does not tell which character was typed; it
// is 0 when there is none.
struct Queued {
    Message m;
    char16_t ch = 0;
};

// One call from another thread: the sender waits on the future of this promise until the UI thread
// fills it in.
struct Sent {
    Message m;
    std::promise<intptr_t> result;
};

// due is a flag, not a count, so several expiries before the next retrieval collapse into one
// WM_TIMER.
struct Timer {
    WindowHandle window = 0;
    uintptr_t id = 0;
    guint source = 0;
    bool due = false;
    uint32_t started = 0, elapse = 0; // tick counts, for the fake clock
};

// The containers below the mutex group are touched without a lock, so the timer functions belong
// on the UI thread.
struct Loop {
    std::mutex mu; // guards posted, sent, quit
    std::deque<Queued> posted;
    std::deque<std::shared_ptr<Sent>> sent;
    bool quit = false;
    int32_t quitCode = 0;
    std::map<uint32_t, Timer> timers; // UI thread only
    uint32_t nextTimer = 1;
    // Character of the posted message removed last; TranslateMessage consumes it. Removing a
    // message without a character resets it to 0.
    char16_t lastChar = 0;
};

Loop& L() {
    static Loop loop;
    return loop;
}

uint32_t Now() { return platform::GetTickCount(); }

// A window filter also admits the children of that window. The range 0 to 0 means no range;
// otherwise both ends are included.
bool Matches(const Message& m, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg) {
    if (filter && m.window != filter && !IsChild(filter, m.window)) return false;
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

void RunSentMessages() {
    for (;;) {
        std::shared_ptr<Sent> s;
        {
            std::lock_guard<std::mutex> lock(L().mu);
            if (L().sent.empty()) return;
            s = L().sent.front();
            // Removed before it is delivered, so a nested loop inside the window procedure cannot
            // run the same message twice. The mutex is free again by then, because the procedure
            // may post messages, which takes it.
            L().sent.pop_front();
        }
        intptr_t r = SendMessage(s->m.window, s->m.message, s->m.wParam, s->m.lParam);
        s->result.set_value(r);
    }
}

// The source carries the map key instead of a pointer, so a timer that has been erased is simply
// not found.
gboolean TimerFired(gpointer data) {
    auto key = static_cast<uint32_t>(GPOINTER_TO_UINT(data));
    auto it = L().timers.find(key);
    if (it == L().timers.end()) return G_SOURCE_REMOVE;
    // On the fake clock a timer is due by that clock alone (Take).
    if (platform::FakeTickCountActive()) return G_SOURCE_CONTINUE;
    it->second.due = true;
    return G_SOURCE_CONTINUE;
}

// Takes the next message without waiting; false when there is none.
bool Take(Message* out, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg, bool remove) {
    Loop& loop = L();
    // Messages from other threads go ahead of the whole queue and outside the lock, since their
    // procedures may call back into this queue.
    RunSentMessages();
    {
        std::lock_guard<std::mutex> lock(loop.mu);
        for (auto it = loop.posted.begin(); it != loop.posted.end(); ++it) {
            if (!Matches(it->m, filter, minMsg, maxMsg)) continue;
            *out = it->m;
            if (remove) {
                loop.lastChar = it->ch;
                loop.posted.erase(it);
            }
            return true;
        }
        // Reached when no posted message matched, so messages posted before the quit are still
        // handed out. The message range does not hold WM_QUIT back, but a window filter does.
        if (loop.quit && filter == 0) {
            *out = Message{};
            out->message = WM_QUIT;
            out->wParam = static_cast<uintptr_t>(loop.quitCode);
            if (remove) loop.quit = false;
            return true;
        }
    }
    bool paintWanted = minMsg == 0 && maxMsg == 0 ? true : (WM_PAINT >= minMsg && WM_PAINT <= maxMsg);
    if (paintWanted) {
        // WM_PAINT is made up from needsPaint and not stored. Taking it clears nothing: the window
        // must be painted or validated, or the next call yields it again.
        for (WindowHandle h : detail::AllWindows()) {
            detail::Window* w = detail::Find(h);
            if (!w || !w->needsPaint || !IsWindowVisible(h)) continue;
            if (filter && h != filter && !IsChild(filter, h)) continue;
            *out = Message{};
            out->window = h;
            out->message = WM_PAINT;
            out->time = Now();
            return true;
        }
    }
    bool timerWanted = minMsg == 0 && maxMsg == 0 ? true : (WM_TIMER >= minMsg && WM_TIMER <= maxMsg);
    if (timerWanted) {
        // The unsigned difference survives a wrap of the tick count: started 0xFFFFFFF0 and now
        // 0x10 give 0x20, or 32 ms. A long jump yields one message: with 100 ms and a jump of 350,
        // the timer is due once and the next period counts from 350.
        if (platform::FakeTickCountActive())
            for (auto& [key, t] : loop.timers)
                if (Now() - t.started >= t.elapse) {
                    t.due = true;
                    t.started = Now();
                }
        for (auto& [key, t] : loop.timers) {
            if (!t.due || (filter && t.window != filter && !IsChild(filter, t.window))) continue;
            *out = Message{};
            out->window = t.window;
            out->message = WM_TIMER;
            out->wParam = t.id;
            out->time = Now();
            if (remove) t.due = false;
            return true;
        }
    }
    return false;
}

// Looks without removing, but like every Take it first runs the messages sent from other threads.
bool HasAnything() {
    Message m;
    return Take(&m, 0, 0, 0, false);
}

// Takes a message for the caller; key messages pass the keyboard hooks first.
bool Retrieve(Message* out, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg, bool remove) {
    while (Take(out, filter, minMsg, maxMsg, remove)) {
        // A mere look skips key tracking and hooks, so they see a message once, when it is really
        // removed.
        if (!remove) return true;
        if (out->message >= WM_KEYDOWN && out->message <= WM_SYSCHAR) {
            detail::TrackKeyState(*out);
            // A hook that returns true swallows the key, and the loop goes on to the next message.
            if (detail::RunKeyboardHooks(*out)) continue;
        } else if (out->message >= WM_MOUSEMOVE && out->message <= WM_MBUTTONUP) {
            detail::TrackKeyState(*out);
        }
        return true;
    }
    return false;
}

} // namespace

namespace detail {

// Removes the GLib source along with each entry, as the source would otherwise keep firing until
// it found its key gone. erase returns the next iterator, so the loop advances itself in the other
// branch only.
void ForgetTimers(WindowHandle w) {
    auto& timers = L().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.window == w) {
            g_source_remove(it->second.source);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

// Blocks until the UI thread next calls Take. On the UI thread itself it would wait for ever, as
// nobody else empties the list.
intptr_t SendFromOtherThread(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Shared ownership keeps the promise alive while set_value finishes, even if the sender has
    // already woken and returned.
    auto s = std::make_shared<Sent>();
    s->m.window = w;
    s->m.message = msg;
    s->m.wParam = wParam;
    s->m.lParam = lParam;
    std::future<intptr_t> f = s->result.get_future();
    {
        std::lock_guard<std::mutex> lock(L().mu);
        L().sent.push_back(s);
    }
    g_main_context_wakeup(nullptr);
    return f.get();
}

} // namespace detail

bool PostMessage(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PostKeyMessage(w, msg, static_cast<uint32_t>(wParam), lParam, 0);
}

bool PostKeyMessage(WindowHandle w, uint32_t msg, uint32_t vk, intptr_t lParam, char16_t ch) {
    if (w != 0 && !IsLocalHandle(w)) {
        intptr_t ignored = 0;
        (void)ignored;
        return SendNotifyMessage(w, msg, vk, lParam);
    }
    // Only the UI thread looks the window up here. A message from another thread for a window that
    // is gone is dropped later by DispatchMessage.
    if (w != 0 && detail::IsUiThread() && !detail::Find(w)) return false;
    Queued q;
    q.m.window = w;
    q.m.message = msg;
    q.m.wParam = vk;
    q.m.lParam = lParam;
    q.m.time = Now();
    q.ch = ch;
    {
        std::lock_guard<std::mutex> lock(L().mu);
        L().posted.push_back(q);
    }
    // The UI thread needs no wake-up for its own posts, because it searches the queue again before
    // it blocks.
    if (!detail::IsUiThread()) g_main_context_wakeup(nullptr);
    return true;
}

void PostQuitMessage(int32_t exitCode) {
    std::lock_guard<std::mutex> lock(L().mu);
    L().quit = true;
    L().quitCode = exitCode;
}

int32_t GetMessage(Message* msg, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg) {
    if (!msg) return -1;
    detail::NoteUiThread();
    // One iteration may just run a callback and bring no message, hence the retry. A post that
    // lands between the search and the wait is not lost: GLib remembers the wake-up and the wait
    // returns at once.
    while (!Retrieve(msg, filter, minMsg, maxMsg, true))
        g_main_context_iteration(nullptr, TRUE);
    return msg->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(Message* msg, WindowHandle filter, uint32_t minMsg, uint32_t maxMsg, uint32_t removeFlags) {
    if (!msg) return false;
    detail::NoteUiThread();
    // Runs waiting GLib sources first, so that input and expired timers can turn into messages for
    // this very call.
    ProcessPendingEvents();
    return Retrieve(msg, filter, minMsg, maxMsg, (removeFlags & PM_REMOVE) != 0);
}

void ProcessPendingEvents() {
    // The limit of 100 rounds keeps a source that is constantly ready from holding the caller
    // here.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// Leaves the message it finds in the queue. A negative time-out waits without limit, and 0 checks
// once.
bool WaitMessage(int32_t timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        ProcessPendingEvents();
        if (HasAnything()) return true;
        if (timeoutMs >= 0) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (spent.count() >= timeoutMs) return false;
            // Another source may end the wait early, so each round waits for the remainder: of 50
            // ms with 20 spent, 30.
            GSource* t = g_timeout_source_new(static_cast<guint>(timeoutMs - spent.count()));
            g_source_set_callback(
                t, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(t, nullptr);
            g_main_context_iteration(nullptr, TRUE);
            // Needed when something else ended the wait, or the source would stay attached. Our
            // own reference keeps t valid even if it has already fired and been removed.
            g_source_destroy(t);
            g_source_unref(t);
        } else {
            g_main_context_iteration(nullptr, TRUE);
        }
    }
}

intptr_t DispatchMessage(const Message* msg) {
    if (!msg || msg->window == 0) return 0;
    detail::Window* w = detail::Find(msg->window);
    if (!w || !w->proc) return 0;
    // The procedure may destroy its window, so w must not be used after this call without a new
    // lookup.
    intptr_t r = w->proc(msg->window, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that did not paint must not make the queue generate WM_PAINT for ever.
        if ((w = detail::Find(msg->window)) && w->needsPaint) ValidateRect(msg->window, nullptr);
    }
    return r;
}

bool TranslateMessage(const Message* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    char16_t ch = L().lastChar;
    if (ch == 0) return false;
    // Cleared so that a second call for the same key press adds no second character.
    L().lastChar = 0;
    Queued q;
    q.m = *msg;
    q.m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    q.m.wParam = ch;
    std::lock_guard<std::mutex> lock(L().mu);
    // Goes to the front, so the character follows its key press directly, ahead of a key release
    // that is already queued.
    L().posted.push_front(q);
    return true;
}

uintptr_t SetTimer(WindowHandle w, uintptr_t id, uint32_t elapseMs) {
    if (w != 0 && !detail::Find(w)) return 0;
    detail::NoteUiThread();
    auto& timers = L().timers;
    // Restarting drops the old entry together with its due flag, so an expiry not yet retrieved is
    // lost.
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.window == w && it->second.id == id) {
            g_source_remove(it->second.source);
            timers.erase(it);
            break;
        }
    }
    // A fresh key for each start keeps an old source from matching the new entry. The map is
    // searched in key order, so among due timers the one started first is delivered first.
    uint32_t key = L().nextTimer++;
    Timer t;
    t.window = w;
    t.id = id;
    t.elapse = std::max<uint32_t>(elapseMs, 1);
    t.started = Now();
    t.source = g_timeout_add(t.elapse, TimerFired, GUINT_TO_POINTER(key));
    timers.emplace(key, t);
    return id == 0 ? key : id;
}

// An expiry not yet retrieved disappears with the entry. Returns false when no timer has this
// window and id.
bool KillTimer(WindowHandle w, uintptr_t id) {
    auto& timers = L().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.window == w && it->second.id == id) {
            g_source_remove(it->second.source);
            timers.erase(it);
            return true;
        }
    }
    return false;
}

namespace {
// Heap object owned by its GLib source; the destroy function given in AddWatch deletes it when the
// source goes away.
struct Watch {
    std::function<bool()> callback;
};

gboolean WatchFired(gint, GIOCondition, gpointer data) {
    return static_cast<Watch*>(data)->callback() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
} // namespace

// The callback also runs on hang-up and error, and it has to return false then if it is not to be
// called again and again. The descriptor stays the caller's to close.
WatchId AddWatch(int fd, std::function<bool()> onReadable) {
    if (fd < 0 || !onReadable) return 0;
    auto* watch = new Watch{std::move(onReadable)};
    return g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd,
                              static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), WatchFired, watch,
                              [](gpointer p) { delete static_cast<Watch*>(p); });
}

bool RemoveWatch(WatchId id) {
    // 0 is the failure value of AddWatch, and g_source_remove requires an id above 0.
    return id != 0 && g_source_remove(id);
}

// done is asked before each message and after each wait, so a GLib callback can end the loop as
// well as a message.
void RunModalLoop(const std::function<bool()>& done, const std::function<bool(Message&)>& filter) {
    detail::NoteUiThread();
    while (!done()) {
        Message m;
        if (!Retrieve(&m, 0, 0, 0, true)) {
            g_main_context_iteration(nullptr, TRUE);
            continue;
        }
        if (m.message == WM_QUIT) {
            // Retrieving WM_QUIT cleared the quit flag; it is set again so that the enclosing loop
            // ends too, with the same exit code.
            PostQuitMessage(static_cast<int32_t>(m.wParam));
            return;
        }
        if (filter && filter(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

} // namespace platform::ui
