// The main window's side of the headings and bookmarks dialog: made hidden with the window at its
// stored place, refreshed after every full layout and bookmark change, shown by 40334, and the jumps,
// options and geometry it reports.
#pragma once

#include <cstdint>

namespace viewer {

struct MainWindowState;

void CreateHeadingsDialog(MainWindowState& s);
// kind 0: headings and bookmarks; otherwise the bookmarks only.
void RefreshHeadingsDialog(MainWindowState& s, int kind);
// 40334: with heading trace the current page's heading is selected first; the dialog shows.
void ShowHeadingsDialogCommand(MainWindowState& s);
// 32803, 32824 and 32878 from the dialog; -1 for any other message.
intptr_t OnHeadingsMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The dialog's options from the shared settings another window changed.
void TakeHeadingsOptions(MainWindowState& s);

} // namespace viewer
