// Messages to windows that may live in another process. Each process has one receive socket,
// "msg-<pid>.sock" in the runtime folder (mode 0700, so only this user reaches it); a message to a
// foreign window travels as a datagram {target serial, message, wParam, lParam} to its owner's socket.
// Only integers cross. The receiver drops datagrams whose sender (SCM_CREDENTIALS) is another user.
//
// Delivery to a handle of this process calls the installed handler at once (send, notify) or queues it
// (post). Incoming datagrams are handed to the handler by DispatchPendingMessages, which the message
// loop calls when MessagePollFd becomes readable, or by PumpMessages where no loop runs. Everything here
// runs on the thread that owns the windows.
//
// Ordering as the loop sees it: while SendMessageToWindow waits for its reply, incoming sends, notifies
// and activation requests are handled at once (as nonqueued messages are), posts wait for the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/handles.h"
#include "platform/ipc/wait.h"

namespace platform {

inline constexpr uint32_t kSendMessageTimeoutMs = 5000;

// Receives a message for one of this process's windows; the result answers a send.
using WindowMessageHandler =
    std::function<intptr_t(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam)>;
// Presents one of this process's windows (restore, show, bring to front) on another process's request.
using ActivationHandler = std::function<void(WindowHandle target)>;

// Each returns the handler it replaces, so that a borrower can put it back.
WindowMessageHandler SetWindowMessageHandler(WindowMessageHandler handler);
ActivationHandler SetActivationHandler(ActivationHandler handler);

// Opens this process's receive socket (done on first use too); false with the last error set.
bool OpenMessageEndpoint();

// Delivers without waiting for the receiver (SendNotifyMessage); false when the target cannot be reached.
bool SendNotifyMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues for the receiver's loop (PostMessage).
bool PostMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Delivers and waits for the handler's result (SendMessage), at most timeoutMs for a foreign window;
// nullopt with the last error set (kErrorTimeout, or the reason it could not be delivered).
std::optional<intptr_t> SendMessageToWindow(WindowHandle target, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam, uint32_t timeoutMs = kSendMessageTimeoutMs);
// Asks the target's owner to present the window (its ActivationHandler); a window of this process is
// presented at once.
bool RequestWindowActivation(WindowHandle target);

// Readable while DispatchPendingMessages has something to do (socket data or messages queued during a
// send); -1 when the endpoint cannot be opened. The descriptor stays the same for the process's life.
int MessagePollFd();
// Hands every waiting message to the handlers without blocking; returns how many were handled.
int DispatchPendingMessages();
// Waits up to timeoutMs (kInfinite: no limit) for a message, then dispatches all that are waiting; returns
// how many.
int PumpMessages(uint32_t timeoutMs);

// Waits until process `pid` answers on its socket, i.e. its loop runs (the "idle" of a new process);
// false after timeoutMs. Sends and notifies that arrive meanwhile are handled, as during a send.
bool WaitForProcessReady(uint32_t pid, uint32_t timeoutMs);

} // namespace platform
