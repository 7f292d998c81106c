/*
 * Every start runs through StartProgram, which first drops the ended children from one
 * function-local list, then starts the process, polls it and moves it into that list. The other
 * starters only build argument arrays. The list has no lock, so starts and reaps must not overlap
 * on different threads.
 */
#include "settings/program_starts.h"

#include <algorithm>

#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"

namespace settings {

namespace {

std::vector<platform::Process>& Children() {
    static std::vector<platform::Process> children;
    return children;
}

} // namespace

bool StartProgram(const std::vector<std::u16string>& argv) {
    ReapStartedPrograms();
    auto process = platform::StartProcess(argv);
    if (!process) return false;
    // Until it answers, at most 10 s; a program that ends before is not waited for.
    for (int waited = 0; waited < 10000; waited += 100) {
        if (platform::WaitForProcessReady(process->Id(), 100)) break;
        // Wait(0) does not block, it only asks; any answer but a timeout ends the polling, so a
        // program that exits early costs no further 100 ms rounds.
        if (process->Wait(0) != platform::WaitResult::kTimeout) break;
    }
    // A child that has already ended is stored as well and still counts as a successful start; the
    // next reap removes it.
    Children().push_back(std::move(*process));
    return true;
}

bool StartViewerWithDocument(std::u16string_view viewerPath, std::u16string_view path,
                             std::u16string_view extra, int16_t charSelect, std::u16string_view style) {
    std::u16string options = u"-" + platform::ToU16(charSelect) + u"-999-" + std::u16string(style);
    return StartProgram({std::u16string(viewerPath), std::u16string(path), std::u16string(extra), options});
}

bool StartScrapbookViewer(std::u16string_view viewerPath) {
    return StartProgram({std::u16string(viewerPath), u"", u"-0-888"});
}

bool StartGrepProgram(std::u16string_view grepPath) {
    return StartProgram({std::u16string(grepPath)});
}

int ReapStartedPrograms() {
    auto& children = Children();
    std::erase_if(children, [](platform::Process& p) { return p.Wait(0) != platform::WaitResult::kTimeout; });
    return static_cast<int>(children.size());
}

} // namespace settings
