// The settings commands on the shared settings and the font: each runs its sheet and then the work its
// result asks for, written as a function of that result so that tests hand it a result directly.
#pragma once

#include <cstdint>

namespace dialogs {
struct FontSheetValues;
}

namespace viewer {

struct MainWindowState;

// 40368 "その他設定(&O)…": the other-settings sheet, then ApplyOtherSettingsResult.
void RunOtherSettingsCommand(MainWindowState& s);
// result 0, 1, 2, 11 or 12 as the sheet reports it: the shared settings published and announced, the
// search options taken again (2, 12), the fonts rebuilt and the text laid out again for a new emoji face
// (11, 12), the other windows closed when single-window mode is on; then the background reloaded. A
// changed fallback table is announced whatever the result. singleWindowBefore: SingleWindow before.
void ApplyOtherSettingsResult(MainWindowState& s, int result, bool fallbackChanged, bool singleWindowBefore);

// 40108 "フォント(&F)…": the font sheet on the current font set, then ApplyFontSheetResult.
void RunFontCommand(MainWindowState& s);
// renderingChanged: the rendering parameters taken into the settings and the view drawn with them (no
// new layout); fontChanged: the zoom reset, the set's values stored, the main fallback faces reloaded,
// the page-furniture fonts made again and the whole document laid out again with the text at the top kept.
void ApplyFontSheetResult(MainWindowState& s, const dialogs::FontSheetValues& values, bool fontChanged,
                          bool renderingChanged);
// The layout after the font changed: the font set built from the settings, the page format's direction
// from its face, fitting with automatic adjustment, and the layout that keeps the text at the top.
void FullRelayout(MainWindowState& s);

} // namespace viewer
