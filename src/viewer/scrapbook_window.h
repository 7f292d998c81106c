// The scrapbook in the viewer: the scrapbook window (window number 888) reading the file at its first size
// and again when a scrap was written (ScrapbookChangedMessage 32794), and the scrapbook commands of every
// window: the selected records into the scrapbook (40012), clearing it (40253) and writing it out as text
// (40254).
#pragma once

#include <cstdint>

namespace viewer {

struct MainWindowState;

// The first size of the scrapbook window: the whole file read under the mutex. A failure is shown and
// closes the window with code 9.
void LoadScrapbookAtFirstSize(MainWindowState& s);

// 32794 in the scrapbook window: wParam 1 or lParam 0 reads the file afresh and goes to the top; otherwise
// the scraps from offset lParam are laid out behind the pages and the reader stays on its page. -1 for
// any other message.
intptr_t OnScrapbookMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// 40012, 40253 and 40254; -1 for any other command.
intptr_t OnScrapbookCommand(MainWindowState& s, uint32_t id);
// 40012 and 40254, which ask through the export dialogs (scrapbook_commands.cpp).
void RunScrapbookDialogCommand(MainWindowState& s, uint32_t id);

// The page shown as a mode-4 scrap: probe, write, then the reports. True when the scrap was written.
bool WritePageScrap(MainWindowState& s);

} // namespace viewer
