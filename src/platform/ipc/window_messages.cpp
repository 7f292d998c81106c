/*
 * Passes window messages between processes as fixed-size datagrams over one Unix socket per
 * process, and calls this process's handlers for what arrives. Deliver queues or handles messages
 * for own windows and sends the others to the socket of the process named in the handle. Intake
 * sorts arrivals into replies, pongs and a queue; DispatchQueued works through the queue and
 * answers sends. The shared state sits in one Endpoint under a recursive lock, which is released
 * around handler calls so that handlers and other threads can use these functions.
 */
#include "platform/ipc/window_messages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/ipc/ipc_files.h"
#include "platform/ipc/window_handles.h"

namespace platform {

namespace {

using ipc_detail::UniqueFd;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kErrorInvalidWindowHandle = 1400;
constexpr uint32_t kMagic = 0x52564d31; // "RVM1"

// These values travel between processes, so both sides must agree on them.
enum Kind : uint16_t { kNotify = 1, kPost, kSend, kReply, kActivate, kPing, kPong };

struct Datagram {
    uint32_t magic;
    uint16_t kind;
    uint16_t reserved;
    // The pid is not sent: the receiver joins this serial with its own pid to rebuild the handle.
    uint32_t targetSerial;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam; // the result in a reply
    // Pairs a reply with its send. A pong carries the answering process's pid here.
    uint64_t sequence;
};
// 16 bytes of small fields and three of 8 bytes make 40 without padding. The struct is sent as raw
// memory, so its layout is the wire format.
static_assert(sizeof(Datagram) == 40);

// An entry for dispatch. A post to an own window has no sender address, and its fromLength is 0.
struct Queued {
    Datagram datagram;
    sockaddr_un from; // where a send's reply goes
    socklen_t fromLength;
};

struct Endpoint {
    // Recursive because SendMessageToWindow calls Deliver while holding it.
    std::recursive_mutex lock;
    uint32_t pid = 0;
    std::string path; // the socket's path; a change of runtime folder (tests) binds anew
    UniqueFd socket;
    UniqueFd event; // readable while `queue` holds something
    UniqueFd epoll;
    bool eventSet = false;
    std::deque<Queued> queue;
    // Results by sequence number, kept until the waiting send picks them up.
    std::map<uint64_t, int64_t> replies;
    std::set<uint32_t> ponged;
    uint64_t nextSequence = 1;
    WindowMessageHandler messageHandler;
    ActivationHandler activationHandler;
};

Endpoint& State() {
    static Endpoint* endpoint = new Endpoint; // used from exit paths; never destroyed
    return *endpoint;
}

std::string SocketPath(uint32_t pid) {
    return ipc_detail::RuntimeObjectPath(u"msg-" + ToU16(pid), ".sock");
}

bool FillAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
    if (path.empty()) return false;
    // The closing zero must fit too: with the 108 bytes sun_path has on Linux, 107 characters pass
    // and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        SetLastError(kErrorFilenameExcedRange);
        return false;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// Brings the eventfd in line with the queue and has to follow changes to it, or the poll
// descriptor would miss a post or stay readable. eventSet keeps the count at 0 or 1, so one read
// clears it.
void SyncEvent(Endpoint& e) {
    bool want = !e.queue.empty();
    if (want == e.eventSet) return;
    uint64_t value = 1;
    if (want) {
        (void)!::write(e.event.Get(), &value, sizeof value);
    } else {
        (void)!::read(e.event.Get(), &value, sizeof value);
    }
    e.eventSet = want;
}

// Opens the endpoint on first use, after a fork and after a change of path; otherwise it returns
// at once. Callers hold the lock.
bool EnsureOpen(Endpoint& e) {
    uint32_t pid = static_cast<uint32_t>(::getpid());
    std::string path = SocketPath(pid);
    if (path.empty()) return false;
    if (e.pid == pid && e.path == path) return true;
    sockaddr_un address;
    socklen_t length;
    if (!FillAddress(path, address, length)) return false;
    if (e.pid != pid) {
        // A forked child does not share the parent's endpoint.
        e.socket.Reset();
        e.eventSet = false;
        e.queue.clear();
        e.replies.clear();
        e.ponged.clear();
        // An eventfd or epoll set inherited through a fork is the same kernel object as the
        // parent's, so the child needs its own.
        e.event = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        e.epoll = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = e.event.Get();
        if (!e.event.IsValid() || !e.epoll.IsValid() ||
            ::epoll_ctl(e.epoll.Get(), EPOLL_CTL_ADD, e.event.Get(), &ev) != 0) {
            SetLastErrorFromErrno();
            e.epoll.Reset();
            return false;
        }
        // Set once the event and epoll descriptors work, so that after a failed bind the next call
        // repeats only the socket part.
        e.pid = pid;
    }
    // The runtime folder changed (tests do that): bind anew there, keeping the poll descriptor.
    if (e.socket.IsValid()) ::epoll_ctl(e.epoll.Get(), EPOLL_CTL_DEL, e.socket.Get(), nullptr);
    e.socket.Reset();
    // Stays empty if a step below fails, so the next call does not take the endpoint for open.
    e.path.clear();
    UniqueFd sock(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    int on = 1;
    // Has the kernel attach the sender's credentials, without which ReceiveOne drops a datagram.
    // It is on before bind, so before anything can arrive.
    bool ok = sock.IsValid() && ::setsockopt(sock.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
    // A socket file of this pid can only be left over from a dead process.
    if (ok) ::unlink(path.c_str());
    // The bound path is also the return address that receivers see and reply to.
    ok = ok && ::bind(sock.Get(), reinterpret_cast<sockaddr*>(&address), length) == 0;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = sock.Get();
    ok = ok && ::epoll_ctl(e.epoll.Get(), EPOLL_CTL_ADD, sock.Get(), &ev) == 0;
    if (!ok) {
        SetLastErrorFromErrno();
        return false;
    }
    e.socket = std::move(sock);
    e.path = path;
    return true;
}

void SendRaw(Endpoint& e, const Datagram& d, const sockaddr_un& to, socklen_t toLength, int* err) {
    ssize_t n;
    do {
        n = ::sendto(e.socket.Get(), &d, sizeof d, MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), toLength);
    } while (n < 0 && errno == EINTR);
    *err = n == static_cast<ssize_t>(sizeof d) ? 0 : errno;
}

// Takes one datagram off the socket; false when none is waiting. Datagrams of another user, of the
// wrong size or without our mark are dropped.
bool ReceiveOne(Endpoint& e, Queued& out) {
    // A dropped datagram leads to another round, so false comes only from a failed recvmsg, not
    // from a rejected sender.
    for (;;) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{&out.datagram, sizeof out.datagram};
        msghdr msg{};
        msg.msg_name = &out.from;
        msg.msg_namelen = sizeof out.from;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(e.socket.Get(), &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.fromLength = msg.msg_namelen;
        const ucred* cred = nullptr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
                cred = reinterpret_cast<const ucred*>(CMSG_DATA(c));
        }
        if (!cred || cred->uid != ::getuid()) continue;
        // A datagram that is too long still gives n = 40 and is told apart only by MSG_TRUNC; a
        // short one shows in n.
        if (n != static_cast<ssize_t>(sizeof(Datagram)) || (msg.msg_flags & MSG_TRUNC) ||
            out.datagram.magic != kMagic)
            continue;
        return true;
    }
}

// Moves everything waiting on the socket into the endpoint: replies and pongs are recorded, pings
// answered, the rest queued for dispatch.
void Intake(Endpoint& e) {
    Queued q;
    while (ReceiveOne(e, q)) {
        Datagram& d = q.datagram;
        switch (d.kind) {
        case kReply:
            e.replies[d.sequence] = d.lParam;
            break;
        case kPong:
            e.ponged.insert(static_cast<uint32_t>(d.sequence));
            break;
        case kPing: {
            // A pong lost to a full queue is not sent again; WaitForProcessReady repeats its ping
            // instead.
            Datagram pong{kMagic, kPong, 0, 0, 0, 0, 0, e.pid};
            int err;
            SendRaw(e, pong, q.from, q.fromLength, &err);
            break;
        }
        case kNotify:
        case kPost:
        case kSend:
        case kActivate:
            // Handlers are not called here, because Intake also runs inside the retry loops of a
            // send.
            e.queue.push_back(q);
            break;
        default:
            break;
        }
    }
    SyncEvent(e);
}

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative time would make poll wait without limit.
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until the socket is readable or the wait ends, then takes in what arrived.
void WaitForSocket(Endpoint& e, int timeoutMs) {
    // The caller's lock stays held during the poll. Callers pass at most 100 ms, so their loops
    // return to the deadline check.
    pollfd p{e.socket.Get(), POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
    Intake(e);
}

// Sends to a foreign window's process. A full receive queue is retried until the deadline; meanwhile
// our own socket is drained so that two busy processes never block each other.
bool SendDatagram(Endpoint& e, uint32_t pid, const Datagram& d, Clock::time_point deadline) {
    sockaddr_un to;
    socklen_t toLength;
    if (!FillAddress(SocketPath(pid), to, toLength)) return false;
    for (;;) {
        int err;
        SendRaw(e, d, to, toLength, &err);
        if (err == 0) return true;
        if (err != EAGAIN && err != ENOBUFS) {
            // ENOENT or ECONNREFUSED: the process is gone.
            SetLastError(err == ENOENT || err == ECONNREFUSED ? kErrorInvalidWindowHandle
                                                              : ErrorFromErrno(err));
            return false;
        }
        // Checked after an attempt, so even a deadline already past gets one try.
        if (Clock::now() >= deadline) {
            SetLastError(kErrorTimeout);
            return false;
        }
        WaitForSocket(e, 5);
    }
}

// Enter with exactly one level of the lock held: unlock gives up a single level, and a second
// would shut out other threads during the handler. The handler is copied first, so replacing it
// meanwhile does not destroy the one running. A window that is gone yields 0 without a call.
intptr_t CallHandler(Endpoint& e, std::unique_lock<std::recursive_mutex>& held, WindowHandle target,
                     const Datagram& d) {
    if (!IsWindowAlive(target)) return 0;
    if (d.kind == kActivate) {
        ActivationHandler handler = e.activationHandler;
        held.unlock();
        if (handler) handler(target);
        held.lock();
        return 0;
    }
    WindowMessageHandler handler = e.messageHandler;
    held.unlock();
    intptr_t result = handler ? handler(target, d.message, static_cast<uintptr_t>(d.wParam),
                                        static_cast<intptr_t>(d.lParam))
                              : 0;
    held.lock();
    return result;
}

void DispatchOne(Endpoint& e, std::unique_lock<std::recursive_mutex>& held, const Queued& q) {
    WindowHandle target = MakeWindowHandle(e.pid, q.datagram.targetSerial);
    intptr_t result = CallHandler(e, held, target, q.datagram);
    // Only a send is answered, and only when the sender has a bound address to reply to.
    if (q.datagram.kind == kSend && q.fromLength > offsetof(sockaddr_un, sun_path)) {
        // Copying the request keeps its sequence, by which the sender finds the result.
        Datagram reply = q.datagram;
        reply.kind = kReply;
        reply.lParam = result;
        // The waiting sender drains its socket, so a short retry is enough; give up after its time-out.
        auto deadline = Clock::now() + std::chrono::milliseconds(kSendMessageTimeoutMs);
        for (;;) {
            int err;
            SendRaw(e, reply, q.from, q.fromLength, &err);
            if (err != EAGAIN || Clock::now() >= deadline) break;
            WaitForSocket(e, 5);
        }
    }
}

// Dispatches queued entries; with `sentOnly` only those that a waiting send lets through.
int DispatchQueued(Endpoint& e, std::unique_lock<std::recursive_mutex>& held, bool sentOnly) {
    int count = 0;
    // The limit of 1000 keeps handlers that post again and again from holding the caller here.
    // What is left stays queued and keeps the event readable.
    for (size_t i = 0; i < e.queue.size() && count < 1000;) {
        if (sentOnly && e.queue[i].datagram.kind == kPost) {
            ++i;
            continue;
        }
        // Copied out and erased before the call, because the handler may dispatch or post itself
        // and so change the queue.
        Queued q = e.queue[i];
        e.queue.erase(e.queue.begin() + static_cast<std::ptrdiff_t>(i));
        SyncEvent(e);
        DispatchOne(e, held, q);
        ++count;
        // A full run restarts at the front, as the handler may have changed the queue. With
        // sentOnly, i stays: post A, send B, post C, send D dispatches B and D and leaves A and C
        // in order.
        if (!sentOnly) i = 0;
    }
    SyncEvent(e);
    return count;
}

bool Deliver(uint16_t kind, WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam,
             uint64_t* sequence) {
    Endpoint& e = State();
    std::unique_lock held(e.lock);
    if (!EnsureOpen(e)) return false;
    if (target == kNoWindow || !IsWindowAlive(target)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Datagram d{kMagic, kind, 0, WindowSerial(target), message, wParam, static_cast<int64_t>(lParam), 0};
    // Drawn under the lock from a rising counter, so two waiting sends do not share a number.
    if (sequence) d.sequence = *sequence = e.nextSequence++;
    if (IsOwnWindow(target)) {
        Queued q{d, {}, 0};
        // A post waits for the next dispatch, while the other kinds run the handler in the calling
        // thread before Deliver returns.
        if (kind == kPost) {
            e.queue.push_back(q);
            SyncEvent(e);
        } else {
            CallHandler(e, held, target, d);
        }
        return true;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(kSendMessageTimeoutMs);
    return SendDatagram(e, WindowProcessId(target), d, deadline);
}

} // namespace

WindowMessageHandler SetWindowMessageHandler(WindowMessageHandler handler) {
    Endpoint& e = State();
    std::lock_guard held(e.lock);
    // After the swap the parameter holds the previous handler, which the caller gets back and can
    // restore later.
    std::swap(e.messageHandler, handler);
    return handler;
}

ActivationHandler SetActivationHandler(ActivationHandler handler) {
    Endpoint& e = State();
    std::lock_guard held(e.lock);
    std::swap(e.activationHandler, handler);
    return handler;
}

bool OpenMessageEndpoint() {
    Endpoint& e = State();
    std::lock_guard held(e.lock);
    return EnsureOpen(e);
}

bool SendNotifyMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Deliver(kNotify, target, message, wParam, lParam, nullptr);
}

bool PostMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Deliver(kPost, target, message, wParam, lParam, nullptr);
}

bool RequestWindowActivation(WindowHandle target) {
    return Deliver(kActivate, target, 0, 0, 0, nullptr);
}

std::optional<intptr_t> SendMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam, uint32_t timeoutMs) {
    Endpoint& e = State();
    std::unique_lock held(e.lock);
    if (!EnsureOpen(e)) return std::nullopt;
    // An own window is called directly in this thread, so timeoutMs plays no part.
    if (IsOwnWindow(target)) {
        if (!IsWindowAlive(target)) {
            SetLastError(kErrorInvalidWindowHandle);
            return std::nullopt;
        }
        Datagram d{kMagic, kSend, 0, WindowSerial(target), message, wParam, static_cast<int64_t>(lParam), 0};
        return CallHandler(e, held, target, d);
    }
    uint64_t sequence = 0;
    if (!Deliver(kSend, target, message, wParam, lParam, &sequence)) return std::nullopt;
    // The time for the answer starts once the datagram is out; waiting for room in the receiver's
    // queue is limited separately in Deliver.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto found = e.replies.find(sequence);
        if (found != e.replies.end()) {
            intptr_t result = static_cast<intptr_t>(found->second);
            e.replies.erase(found);
            return result;
        }
        // If the receiver's handler sends back to us, that send has to be answered here, or both
        // sides would wait until they time out. Posts stay queued for an ordinary dispatch.
        DispatchQueued(e, held, true);
        // A handler run above may have taken in our reply through a nested call, so look again
        // before polling.
        if (e.replies.count(sequence)) continue;
        if (Clock::now() >= deadline) break;
        // A receiver that died will never answer; look again every so often.
        if (!IsWindowAlive(target)) {
            SetLastError(kErrorInvalidWindowHandle);
            return std::nullopt;
        }
        // Capped at 100 ms because the receiver's death does not wake this poll.
        WaitForSocket(e, std::min(RemainingMs(deadline), 100));
    }
    SetLastError(kErrorTimeout);
    return std::nullopt;
}

int MessagePollFd() {
    Endpoint& e = State();
    std::lock_guard held(e.lock);
    // The epoll set covers both the socket and the queue's event, so this one descriptor wakes for
    // foreign messages and for own posts.
    return EnsureOpen(e) ? e.epoll.Get() : -1;
}

int DispatchPendingMessages() {
    Endpoint& e = State();
    std::unique_lock held(e.lock);
    if (!EnsureOpen(e)) return 0;
    Intake(e);
    return DispatchQueued(e, held, false);
}

int PumpMessages(uint32_t timeoutMs) {
    int fd = MessagePollFd();
    if (fd < 0) return 0;
    // Polls without the lock, so another thread can post meanwhile and end the wait through the
    // event.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, timeoutMs == kInfinite ? -1 : static_cast<int>(timeoutMs));
    return DispatchPendingMessages();
}

bool WaitForProcessReady(uint32_t pid, uint32_t timeoutMs) {
    Endpoint& e = State();
    std::unique_lock held(e.lock);
    if (!EnsureOpen(e)) return false;
    sockaddr_un to;
    socklen_t toLength;
    if (!FillAddress(SocketPath(pid), to, toLength)) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // An answer recorded earlier may come from a former process with this pid and must not count.
    e.ponged.erase(pid);
    for (;;) {
        Datagram ping{kMagic, kPing, 0, 0, 0, 0, 0, 0};
        int err;
        // The error is ignored: until the other process has bound its socket the send fails, and
        // the next round pings again.
        SendRaw(e, ping, to, toLength, &err);
        WaitForSocket(e, std::min(RemainingMs(deadline), 20));
        if (e.ponged.count(pid)) return true;
        // Other processes keep talking to us meanwhile: their sends are answered (they would time out
        // otherwise), as a waiting send does.
        DispatchQueued(e, held, true);
        // A child of ours that has ended will never answer.
        siginfo_t info{};
        // WNOWAIT leaves the child for its owner to collect. While it runs, the call returns 0
        // with si_pid 0; for a process that is not our child it fails, and the loop goes on.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid != 0) {
            SetLastError(kErrorTimeout);
            return false;
        }
        if (Clock::now() >= deadline) {
            SetLastError(kErrorTimeout);
            return false;
        }
    }
}

} // namespace platform
