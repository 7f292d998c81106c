// The modeless find dialog: the search text with its history in an editable drop-down list, the four
// options, a button for each direction and a cancel button. It works on the find engine's dialog block,
// keeps the history ring up to date when a search starts, removes an entry on Delete while the list is
// dropped down, and hands the work to the main window: SearchDocumentMessage to search anew,
// SearchNextMessage and SearchPreviousMessage to step through the hits of the unchanged last search,
// SearchHistoryChangedMessage after a removal.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/base/handles.h"
#include "platform/ui/ui_types.h"

namespace settings {
struct WindowSettings;
}

namespace pageview {

struct FindEngine;
struct FindDialogBlock;

// Messages to the main window (all sent).
inline constexpr uint32_t kSearchDocumentMessage = 32782; // lParam 1 backwards, 0 forwards
inline constexpr uint32_t kSearchNextMessage = 32783;
inline constexpr uint32_t kSearchPreviousMessage = 32784;
inline constexpr uint32_t kSearchHistoryChangedMessage = 32818;
inline constexpr char16_t kFindComboProperty[] = u"RektaViewerFindProp";

// What the subclassed parts of the search-text combo box share: the block, the combo box and the window
// procedures the subclasses stand in front of.
struct FindComboSubclass {
    FindDialogBlock* block = nullptr;
    platform::WindowHandle combo = platform::kNoWindow;
    platform::ui::WindowProc comboProc = nullptr;
    platform::ui::WindowProc editProc = nullptr;
    platform::ui::WindowProc listProc = nullptr;
};

// Takes the window's options into the engine (the last-option bytes too), starts with an empty history
// and search text, and creates the dialog hidden, owned by the main window. False when it could not be
// created.
bool ShowFindDialog(FindEngine& engine, const settings::WindowSettings& ws, platform::WindowHandle mainWindow,
                    platform::WindowHandle* dialog);
// Destroys the dialog (the engine's teardown).
void DestroyFindDialog(FindEngine& engine);

intptr_t FindDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Removes the list's selected item and every equal history entry; a removed last search text is
// forgotten, so the next press searches anew.
void RemoveHistoryEntry(platform::WindowHandle combo, FindDialogBlock& block);
// The dialog's subclass record (null before the first dialog).
FindComboSubclass* CurrentFindComboSubclass();

// A check box and the byte that holds its state.
struct CheckBoxByte {
    int32_t id;
    uint8_t* byte;
};
// A click on one of the boxes: its state (1 or 0) into its byte; false for any other control.
bool TakeCheckBoxByte(platform::WindowHandle dialog, int32_t id, std::initializer_list<CheckBoxByte> boxes);

// The four find-option boxes of a dialog and the option bytes they stand for.
struct FindOptionBoxes {
    int32_t wordUnit, uppercase, autoClose, regularExpression;
};
struct FindOptionBytes {
    uint8_t &wordUnit, &uppercase, &autoClose, &regularExpression;
};
// A click on one of the boxes: its state into its byte (a regular expression greys the word box); false
// for any other control.
bool TakeFindOptionCheck(platform::WindowHandle dialog, int32_t id, const FindOptionBoxes& boxes,
                         FindOptionBytes options);
// The boxes show the bytes. Without the regular-expression library its box is greyed and cleared, and its
// byte becomes 0; the word box is greyed while a regular expression is on.
void SetFindOptionChecks(platform::WindowHandle dialog, const FindOptionBoxes& boxes, FindOptionBytes options,
                         bool regexAvailable);

} // namespace pageview
