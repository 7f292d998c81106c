// Starts of the programs of the system by one another (argument arrays, never a shell): the viewer with a
// document or as the scrapbook, the catalogue program in a mode, the search program. Each waits until
// the new process answers messages (at most 10 s) and keeps it to be reaped when it ends, so no child
// is left as a zombie. False when the process could not be started.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/program_launch.h" // StartCatalogueProgram

namespace settings {

bool StartProgram(const std::vector<std::u16string>& argv);
// argv [viewer, path, extra, "-charSelect-999-style"].
bool StartViewerWithDocument(std::u16string_view viewerPath, std::u16string_view path,
                             std::u16string_view extra, int16_t charSelect, std::u16string_view style);
bool StartScrapbookViewer(std::u16string_view viewerPath);
bool StartGrepProgram(std::u16string_view grepPath);
// Collects the children that have ended; returns how many are still running.
int ReapStartedPrograms();

} // namespace settings
