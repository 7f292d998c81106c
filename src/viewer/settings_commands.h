// The settings commands of the main window: each runs its dialog on a copy of the settings and then
// does the work that the dialog's result asks for, as a function of that result, so that tests can hand
// it a result without running the dialog.
#pragma once

#include <cstdint>

namespace viewer {

struct MainWindowState;

// 40032 "DPI設定(&D)…": the zoom returns to 0, the dialog runs, and a changed resolution is applied.
void RunDpiCommand(MainWindowState& s);
// After the DPI dialog reported a change: the preset's resolution becomes the layout resolution, the
// fonts are rebuilt and the document is laid out again with the text at the top kept.
void ApplyDpiChange(MainWindowState& s);
// The tail of a change that needs new fonts: the font set rebuilt, with automatic adjustment a fitting
// layout first, the page-furniture fonts, the window's slot, and the layout that keeps the text at the top.
void RebuildFontsAndRelayout(MainWindowState& s);

// A close that was asked for while a dialog ran, now that it has ended.
void CloseWithKeptReason(MainWindowState& s);

// The layout step after a settings change: with automatic adjustment a fitting layout first, then the
// layout that keeps the text at the top.
void RelayoutByMessage(MainWindowState& s);

// 40051 "表示設定(&I)…": the display sheet, then the work its result asks for.
void RunDisplaySettingsCommand(MainWindowState& s);
// 0: nothing; 1: the view repainted and the title set again; 2: the zoom reset, the ruler and
// page-number fonts made again and the document laid out again with the text at the top kept.
void ApplyDisplaySettingsResult(MainWindowState& s, int result);

// 40272 "青空文庫設定(&A)…": the Aozora Bunko sheet, then what its change bits ask for: the title (8), the
// fixed fonts (4), the small-character fonts (64), the running-head font (32), the mark offsets with a
// repaint (1), and a new layout for 2, 4 or 16 (with the gothic fonts for 16).
void RunAozoraSettingsCommand(MainWindowState& s);
void ApplyAozoraSettingsResult(MainWindowState& s, int bits);

// 40248 "表示設定(&I)…" of the scrapbook window: its sheet, then the title for 1 or the rulers, page
// numbers and fonts its bits name, and a repaint.
void RunScrapbookDisplayCommand(MainWindowState& s);
void ApplyScrapbookDisplayResult(MainWindowState& s, int bits);

// 40133 "段落(&P)…": the paragraph dialog on the current paragraph format and font set.
void RunParagraphCommand(MainWindowState& s);
// After its OK: the zoom reset, the document laid out again with the text at the top kept, and the
// format stored in the settings and the window's slot.
void ApplyParagraphChange(MainWindowState& s);

// 40375 "色設定(&C)…": the colour dialog; after OK the new colours are applied.
void RunColorCommand(MainWindowState& s);
// After the colour dialog's OK: the ruler's pen and brush in the new colours, the rulers laid out, the
// view repainted and the palette written to the window's colour section.
void ApplyColorChange(MainWindowState& s);

// 40046 "文字コード設定(&E)…": the dialog writes its section; on OK the change is applied.
void RunEncodingCommand(MainWindowState& s);
// After the encoding dialog's OK: every window's slot and this window's reader get the detection
// settings, the other windows hear of it, and reopening with detection is offered again or not.
void ApplyEncodingChange(MainWindowState& s);
// Item 0 of the reopen menu ("自動検出") and its command row, from the document and the settings.
void UpdateReopenWithDetection(MainWindowState& s);
// 32780 from another window after its encoding dialog: the scrapbook takes the first slot's settings,
// another window its own slot's, its reader follows and item 0 of the reopen menu is set again.
void OnReloadEncodingSettings(MainWindowState& s);

// 40261 "スタイル登録(&N)…": the style dialog, then every window rebuilds its style lists.
void RunStyleCommand(MainWindowState& s);
// This window (32795 to itself) and the other windows and programs learn of a changed style list.
void AnnounceStyleListChange(MainWindowState& s);

// The settings messages between windows; -1 for any other message.
intptr_t OnSettingsMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);

} // namespace viewer
