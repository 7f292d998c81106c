// The settings commands of the main window: each runs its dialog on a copy of the settings and then
// does the work that the dialog's result asks for, as a function of that result, so that tests can hand
// it a result without running the dialog.
#pragma once

namespace viewer {

struct MainWindowState;

// 40032 "DPI設定(&D)…": the zoom returns to 0, the dialog runs, and a changed resolution is applied.
void RunDpiCommand(MainWindowState& s);
// After the DPI dialog reported a change: the preset's resolution becomes the layout resolution, the
// fonts are rebuilt and the document is laid out again with the text at the top kept.
void ApplyDpiChange(MainWindowState& s);

} // namespace viewer
