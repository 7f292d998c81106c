// Plays one catalogue window for the registry tests: its context from the command line it is given (the
// catalogue's "-895" or "-896"), the registry's messages answered as the window does, commands on
// standard input and one line on standard output for everything it sees.
//
// Commands: register, list, unregister, clearcells, viewer PATH (the viewer program), style NAME, open PATH,
// unpack ZIP, reap, quit. Started as [program, document, "", "-0-999-STYLE"] it plays a viewer instead: it writes its
// arguments to $REKTA_FAKE_VIEWER_OUT, answers on its socket for a moment and ends.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_registry.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"
#include "settings/instance_map.h"

namespace {

using namespace catalogue;
using platform::Utf16ToUtf8;

// Set in main before the handlers are installed, because OnMessage and ListLine get no context of
// their own and go through this pointer.
CatalogueContext* g_context = nullptr;
platform::WindowHandle g_window = 0;
// Set by "quit" and by a handover. Commands still waiting in the input are then not run.
bool g_quit = false;

// Text and line end go out in one write to the descriptor, past any stdio buffer, so a test
// reading the pipe sees each line at once. The cast with "!" discards the result without a
// warning.
void Out(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(1, text.data(), text.size());
}

// Prints the context as it stands and doesn't read the registry; a caller that needs the current
// list calls ReadWindowRegistry first.
std::string ListLine() {
    CatalogueContext& c = *g_context;
    std::string line = "list count=" + std::to_string(c.windowCount) + " index=" + std::to_string(c.indexWindow) +
                       " bookshelf=" + std::to_string(c.bookshelfWindow) + " single=" + std::to_string(c.singleWindow);
    for (int i = 0; i < c.windowCount; ++i)
        line += " [" + std::to_string(c.windowList[i].slot) + ":" + std::to_string(c.windowList[i].window) + "]";
    return line;
}

intptr_t OnMessage(platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == settings::kWindowListChangedMessage || message == settings::kWindowListChangedMessage2) {
        // The message only says that the list changed, so the registry is read again before the
        // line is made; otherwise the old list would be printed.
        ReadWindowRegistry(*g_context);
        Out("listchanged " + std::to_string(message) + " " + ListLine());
    } else {
        Out("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    }
    return 0;
}

void Run(const std::string& line) {
    CatalogueContext& c = *g_context;
    std::string cmd = line.substr(0, line.find(' '));
    // Everything after the first space is the argument, so paths may hold spaces: "open /a b"
    // gives "open" and "/a b". Without a space, cmd is the whole line and arg is empty.
    std::string arg = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : "";
    if (cmd == "register") {
        // A result other than 0 is the handle of a window already running, and this one then gives
        // way to it.
        platform::WindowHandle result = RegisterCatalogueWindow(c, g_window);
        Out("registered result=" + std::to_string(result) + " title=" + Utf16ToUtf8(c.windowTitle) + " " +
            ListLine());
        if (result != 0) {
            // The running window of this kind takes over; this one closes.
            settings::ActivateWindow(result);
            Out("handedover");
            g_quit = true;
        } else {
            // Sent only after registering, so that the windows which read the registry on this
            // message find the new one in it.
            NotifyRegisteredWindows(c, settings::kWindowListChangedMessage);
        }
    } else if (cmd == "list") {
        ReadWindowRegistry(c);
        Out(ListLine());
    } else if (cmd == "unregister") {
        // Unregistering comes before the notice, so the others no longer find this window when
        // they read the list again.
        UnregisterCatalogueWindow(c, g_window);
        NotifyRegisteredWindows(c, settings::kWindowListChangedMessage2);
        Out("unregistered " + ListLine());
    } else if (cmd == "clearcells") {
        ClearCatalogueWindowCells(c);
        Out("cleared " + ListLine());
    } else if (cmd == "viewer") {
        c.viewerPath = platform::Utf8ToUtf16(arg);
        Out("ok");
    } else if (cmd == "style") {
        c.settings.styleName = platform::Utf8ToUtf16(arg);
        Out("ok");
    } else if (cmd == "open") {
        // "opened" is printed whatever came of the call; a message box it raised shows as a "box"
        // line after it.
        OpenWorkInViewer(c, platform::Utf8ToUtf16(arg));
        Out("opened");
    } else if (cmd == "unpack") {
        std::vector<std::u16string> files;
        int n = UnzipWorkToTemp(platform::Utf8ToUtf16(arg), files, CatalogueFolderInUse(c));
        Out("unpacked " + std::to_string(n) + " " + (files.empty() ? std::string() : Utf16ToUtf8(files[0])));
    } else if (cmd == "reap") {
        Out("running " + std::to_string(ReapStartedPrograms()));
    } else if (cmd == "quit") {
        g_quit = true;
        Out("bye");
    } else {
        Out("unknown " + cmd);
    }
    // Boxes recorded since the last command follow the command's own line, and are then cleared so
    // that the next command doesn't report them again.
    for (const auto& box : platform::RecordedMessageBoxes())
        Out("box " + Utf16ToUtf8(box.text));
    platform::ClearRecordedMessageBoxes();
}

int PlayViewer(int argc, char** argv) {
    const char* out = std::getenv("REKTA_FAKE_VIEWER_OUT");
    if (out) {
        std::ofstream file(out);
        // The brackets keep an empty argument visible, as "[]".
        for (int i = 0; i < argc; ++i)
            file << "[" << argv[i] << "]";
        file << "\n";
    }
    platform::CreateWindowHandle();
    platform::MessagePollFd();
    platform::PumpMessages(1500);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Checked before anything is set up: rfind from position 0 is a test for the prefix, so any
    // style name may follow it.
    if (argc == 4 && std::string(argv[3]).rfind("-0-999-", 0) == 0) return PlayViewer(argc, argv);
    // Has to come before InitCatalogueContext, as the context is made from the command line.
    platform::SetCommandLineArgs(argc, argv);
    static CatalogueContext context;
    g_context = &context;
    InitCatalogueContext(context);
    g_window = platform::CreateWindowHandle();
    platform::SetWindowMessageHandler(OnMessage);
    platform::SetActivationHandler([](platform::WindowHandle) { Out("activated"); });
    if (g_window == 0 || platform::MessagePollFd() < 0) {
        Out("failed");
        return 1;
    }
    // Printed only once the window handle, both handlers and the message descriptor are there, so
    // a test that waits for this line can send messages straight away.
    Out("ready window=" + std::to_string(g_window) + " pid=" + std::to_string(getpid()));
    std::string pending;
    while (!g_quit) {
        platform::DispatchPendingMessages();
        if (g_quit) break;
        pollfd fds[2] = {{0, POLLIN, 0}, {platform::MessagePollFd(), POLLIN, 0}};
        // No timeout: the process sleeps until a message or input comes. A failed poll, such as
        // one broken by a signal, just goes round again.
        if (poll(fds, 2, -1) < 0) continue;
        // Messages go first: the loop returns to the dispatch at its top, and the input stays
        // unread until the next round.
        if (fds[1].revents) continue;
        if (fds[0].revents) {
            char buffer[512];
            ssize_t n = read(0, buffer, sizeof buffer);
            // The end of the input closes the window too, so it doesn't outlive a test that has
            // gone away.
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            // A read may bring several commands or part of one. "list\nqu" runs "list" and keeps
            // "qu" in pending until the rest arrives.
            while (!g_quit && (end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // Messages that came in during the previous command are reported before the next
                // one runs.
                platform::DispatchPendingMessages();
                Run(line);
            }
        }
    }
    return 0;
}
