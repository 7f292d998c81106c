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

// 40046 "文字コード設定(&E)…": the dialog writes its section; on OK the change is applied.
void RunEncodingCommand(MainWindowState& s);
// After the encoding dialog's OK: every window's slot and this window's reader get the detection
// settings, the other windows hear of it, and reopening with detection is offered again or not.
void ApplyEncodingChange(MainWindowState& s);

} // namespace viewer
