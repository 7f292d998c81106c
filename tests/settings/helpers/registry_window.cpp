// Plays one viewer window for the registry tests: builds its context from the viewer command line it
// is given (argv after the program), answers the registry's messages as the main window does, and takes
// commands on standard input. Everything it sees is one line on standard output.
//
// Commands: mark N (WindowSizeX of its settings, to tell blocks apart), single, register, list, update T,
// notify M, closeothers, doc, clear, clearothers, lock, read, readfind, handover, prev, next, clipname,
// dialog 0|1, unregister, quit.
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/handover_mailbox.h"
#include "settings/instance_map.h"

namespace {

using namespace settings;
using platform::Utf16ToUtf8;

// The message handler and the command loop both work on this one context, because the callbacks
// are not given one.
std::unique_ptr<AppSettings> g_app;
platform::WindowHandle g_window = 0;
bool g_quit = false;
bool g_dialogOpen = false;

// Writes the line in one call and without stdio buffering, so the test sees it at once and nothing
// is lost if the process is killed right after.
void Out(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(1, text.data(), text.size());
}

// Prints the message boxes recorded since the last call and then forgets them, so each is reported
// once. It runs after the handler's or command's own line: "refused" comes before its "box" line.
void FlushBoxes() {
    for (const auto& box : platform::RecordedMessageBoxes())
        Out("box " + Utf16ToUtf8(box.text));
    platform::ClearRecordedMessageBoxes();
}

// Prints the list as it stands in the context and does not refresh it. "list" refreshes first,
// while "clearothers" and "unregister" show what their own calls left there. An entry reads
// [slot:sequence:window:path].
std::string ListLine() {
    AppSettings& app = *g_app;
    std::string line =
        "list count=" + std::to_string(app.listCount) + " own=" + std::to_string(app.ownListPosition) +
        " number=" + std::to_string(app.windowNumber) + " scrapbook=" + std::to_string(app.scrapbookWindow) +
        " search=" + std::to_string(app.searchProgramWindow);
    for (int i = 0; i < app.listCount; ++i) {
        const WindowListEntry& e = app.windowList[i];
        line += " [" + std::to_string(e.slot) + ":" + std::to_string(e.sequence) + ":" +
                std::to_string(e.window) + ":" + Utf16ToUtf8(Text(e.path)) + "]";
    }
    return line;
}

// Shows the search as copied into this context, not what the mailbox holds now. The first element
// of each request block is enough to recognise a marker written by a test.
std::string PendingLine() {
    AppSettings& app = *g_app;
    return "pending=" + std::to_string(app.findHandOverFlag) +
           " line=" + std::to_string(app.findHandOverLine) + " kind=" + std::to_string(app.findHandOverKind) +
           " request=" + std::to_string(app.findRequest.searchText[0]) +
           " column=" + std::to_string(app.columnFindRequest.regexEnabled[0]);
}

intptr_t OnMessage(platform::WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    AppSettings& app = *g_app;
    switch (message) {
    // Both messages are handled alike, but the number is printed: registering sends the first,
    // unregistering or closing sends the second.
    case kWindowListChangedMessage:
    case kWindowListChangedMessage2:
        RefreshWindowList(app);
        Out("listchanged " + std::to_string(message) + " count=" + std::to_string(app.listCount));
        break;
    case kOpenHandedOverMessage:
        // Refusing must not touch the mailbox. ReadHandOverMailbox clears the flag, and the next
        // reader would then lose the search.
        if (g_dialogOpen) {
            platform::MessageBox(g_window, settings::kHandOverRefusedText, u"RektaViewer",
                                 platform::kMbIconWarning);
            Out("refused");
        } else {
            char16_t path[512], style[65];
            ReadHandOverMailbox(app, path, style);
            Out("opened path=" + Utf16ToUtf8(Text(path)) + " style=" + Utf16ToUtf8(Text(style)) + " " +
                PendingLine());
        }
        break;
    case kRunHandedOverFindMessage:
        // Fetches only the search request. The path and style in the mailbox are not read here.
        ReadHandOverFindRequest(app);
        Out("find at=" + std::to_string(lParam) + " " + PendingLine());
        break;
    case kGoToLineMessage:
        Out("goto " + std::to_string(lParam));
        break;
    case kCloseMessage:
        // With either of these two codes the window leaves its slot as it is and tells nobody.
        // Otherwise it unregisters first and notifies second, so that a window refreshing its list
        // on the message no longer finds this one.
        if (lParam != kCloseAllCode && lParam != kStartupCloseCode) {
            UnregisterInstance(app);
            NotifyOtherWindows(app, true, kWindowListChangedMessage2);
        }
        Out("closed " + std::to_string(lParam));
        g_quit = true;
        break;
    default:
        Out("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    }
    FlushBoxes();
    return 0;
}

void Run(const std::string& line) {
    AppSettings& app = *g_app;
    // Splits at the first blank only, so an argument may contain blanks itself: "update /t/a
    // b.txt" gives "update" and "/t/a b.txt". Without a blank the whole line is the command.
    std::string cmd = line.substr(0, line.find(' '));
    std::string arg = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : "";
    if (cmd == "mark") {
        app.windowSettings.WindowSizeX = std::atoi(arg.c_str());
        Out("ok");
    } else if (cmd == "single") {
        app.sharedSettings.SingleWindow = 1;
        Out("ok");
    } else if (cmd == "register") {
        platform::WindowHandle result = RegisterInstance(app, g_window);
        // The own position can lie outside the list; -1 is then reported instead of reading past
        // its entries.
        int seq = app.ownListPosition >= 0 && app.ownListPosition < app.listCount
                      ? app.windowList[app.ownListPosition].sequence
                      : -1;
        Out("registered number=" + std::to_string(app.windowNumber) +
            " own=" + std::to_string(app.ownListPosition) + " seq=" + std::to_string(seq) +
            " result=" + std::to_string(result) + " mark=" + std::to_string(app.windowSettings.WindowSizeX) +
            " " + PendingLine());
        FlushBoxes();
        // A result other than 0 names a running window that takes the document over, so this
        // process finishes the hand-over and ends. Only a window that stays announces itself to
        // the others.
        if (result != 0) {
            FinishHandOverAtStart(app, result);
            Out("handedover");
            g_quit = true;
        } else {
            NotifyOtherWindows(app, true, kWindowListChangedMessage);
        }
        return;
    } else if (cmd == "doc") {
        // The document's bytes in hex, as the system would be handed them.
        std::string hex;
        // Hex, because the bytes of a path need not be valid UTF-8.
        for (unsigned char c : platform::NativePath(Text(app.documentPath))) {
            static constexpr char kDigits[] = "0123456789abcdef";
            // The byte has to be unsigned: 0xE6 gives the digits e and 6, whereas a negative char
            // would index in front of the table.
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        // The closing full stop makes an empty style, or one ending in a blank, visible.
        Out("doc bytes=" + hex + " char=" + std::to_string(app.charSelect) + " number=" +
            std::to_string(app.windowNumber) + " style=" + Utf16ToUtf8(Text(app.styleName)) + ".");
    } else if (cmd == "list") {
        RefreshWindowList(app);
        Out(ListLine());
    } else if (cmd == "update") {
        UpdateInstanceSlot(app, platform::Utf8ToUtf16(arg));
        Out("ok");
    } else if (cmd == "notify") {
        NotifyOtherWindows(app, true, static_cast<uint32_t>(std::atoi(arg.c_str())));
        Out("ok");
    } else if (cmd == "closeothers") {
        CloseOtherWindows(app);
        Out("ok");
    } else if (cmd == "clear") {
        ClearInstanceRegistry(app);
        Out("ok");
    } else if (cmd == "clearothers") {
        ClearOtherInstanceSlots(app);
        Out(ListLine());
    } else if (cmd == "lock") {
        // Nothing in this program gives the mutex back, so the process can be ended while it still
        // holds it.
        RegistryMutex(app)->Wait();
        Out("locked");
    } else if (cmd == "read") {
        char16_t path[512], style[65];
        ReadHandOverMailbox(app, path, style);
        Out("mailbox path=" + Utf16ToUtf8(Text(path)) + " style=" + Utf16ToUtf8(Text(style)) + " " +
            PendingLine());
    } else if (cmd == "readfind") {
        ReadHandOverFindRequest(app);
        Out("findrequest " + PendingLine());
    } else if (cmd == "handover") {
        int target = FindHandOverTarget(app);
        bool ok = HandOverDocument(app, target, Text(app.documentPath), Text(app.styleName));
        Out("handover target=" + std::to_string(target) + " ok=" + std::to_string(ok));
    } else if (cmd == "prev") {
        ActivatePreviousWindow(app);
        Out("ok");
    } else if (cmd == "next") {
        ActivateNextWindow(app);
        Out("ok");
    } else if (cmd == "clipname") {
        // The preset text shows whether a call that fails leaves the buffer alone. It holds 12
        // characters and the terminator.
        char16_t name[13] = u"unchanged";
        bool ok = MakeClipboardDocumentName(app, name);
        Out("clipname " + Utf16ToUtf8(Text(name)) + " ok=" + std::to_string(ok));
    } else if (cmd == "dialog") {
        g_dialogOpen = arg == "1";
        Out("ok");
    } else if (cmd == "unregister") {
        // Unregistering comes before the notice here too, so the others refresh to a list without
        // this window.
        UnregisterInstance(app);
        NotifyOtherWindows(app, true, kWindowListChangedMessage2);
        Out("unregistered " + ListLine());
    } else if (cmd == "quit") {
        g_quit = true;
        Out("bye");
    } else {
        Out("unknown " + cmd);
    }
    FlushBoxes();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before CreateAppSettings, since the context is built from the viewer command line.
    platform::SetCommandLineArgs(argc, argv);
    g_app = CreateAppSettings();
    g_window = platform::CreateWindowHandle();
    platform::SetWindowMessageHandler(OnMessage);
    platform::SetActivationHandler([](platform::WindowHandle) { Out("activated"); });
    SetCaptionSetter(
        [](platform::WindowHandle, std::u16string_view text) { Out("caption " + Utf16ToUtf8(text)); });
    if (g_window == 0 || platform::MessagePollFd() < 0) {
        Out("failed");
        return 1;
    }
    // The driver waits for this line and takes the window handle from it. It comes after the
    // handlers are set, so a message the test sends on seeing it finds them in place.
    Out("ready window=" + std::to_string(g_window) + " pid=" + std::to_string(getpid()));
    std::string pending;
    while (!g_quit) {
        // Messages that already arrived come before the next command.
        platform::DispatchPendingMessages();
        if (g_quit) break;
        pollfd fds[2] = {{0, POLLIN, 0}, {platform::MessagePollFd(), POLLIN, 0}};
        // A failed wait, such as one interrupted by a signal, is simply tried again.
        if (poll(fds, 2, -1) < 0) continue;
        // Messages go first: the loop starts over and dispatches them before it reads any command.
        if (fds[1].revents) continue;
        if (fds[0].revents) {
            char buffer[512];
            ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) break; // the test is gone
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            // One read can bring several commands or only part of one. From "list\nrea" the first
            // is run and "rea" waits in pending for the rest. A command that sets g_quit stops the
            // ones behind it.
            while (!g_quit && (end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // Messages that came in while the previous command ran are handled before this
                // one. A test can therefore use any command with a reply as a barrier.
                platform::DispatchPendingMessages();
                Run(line);
            }
        }
    }
    // Destroyed here rather than with the globals after main has returned.
    DestroyAppSettings(std::move(g_app));
    return 0;
}
