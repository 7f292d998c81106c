// What the tool windows of the databases share: list-view rows and cells, check boxes, the default
// button, placing a resizable window at its stored or centred place, the reading-percentage sort and the
// start of another viewer process (set by the main window, so that these windows need not see it).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/handles.h"

namespace databases {

using platform::WindowHandle;

int32_t ListRowCount(WindowHandle list);
std::u16string ListCell(WindowHandle list, int32_t row, int32_t column);
void SetListCell(WindowHandle list, int32_t row, int32_t column, std::u16string_view text);
// Appends a row of cells at the end; its index.
int32_t AppendListRow(WindowHandle list, const std::vector<std::u16string>& cells);
bool IsListRowChecked(WindowHandle list, int32_t row);
void SetListRowChecked(WindowHandle list, int32_t row, bool checked);
void SelectListRow(WindowHandle list, int32_t row, bool selected);
// The first selected row, -1 none.
int32_t SelectedListRow(WindowHandle list);
void AddListColumn(WindowHandle list, int32_t index, std::u16string_view header, int32_t width);
int32_t ListColumnWidth(WindowHandle list, int32_t column);

// The ticked rows of a list, with their cells in `column`; false, after the warning
// "削除対象がチェックされていません" to `owner`, when no row is ticked.
bool TakeRowsToDelete(WindowHandle owner, WindowHandle list, int32_t column, std::vector<int32_t>& rows,
                      std::vector<std::u16string>& cells);

// The first row whose cell in `column` is `key`, -1 none.
int32_t FindListRow(WindowHandle list, int32_t column, std::u16string_view key);
// Clears the highlight of `row` (when it is one of the list's rows) and sets it to -1.
void DeselectListRow(WindowHandle list, int32_t& row);
// Moves the highlight from `row` to the first row whose cell in `column` is `key`; `row` becomes that
// row, -1 when there is none.
void MarkListRow(WindowHandle list, int32_t column, std::u16string_view key, int32_t& row);

// The groups of a grouped tool window as it last loaded them from groupTable (ascending id), shown in its
// registration box (the groups) and its display box ("全て", then the groups).
struct GroupBoxes {
    std::vector<int32_t>& ids;
    std::vector<std::u16string>& names;
    int32_t registerBox, displayBox;
};
int32_t GroupIndex(const GroupBoxes& g, int32_t id);
// The name of group `id`; the first group's when no group has it.
std::u16string GroupName(const GroupBoxes& g, int32_t id);
// The registration box selects group `id`; when no group has it, the first entry, and `id` becomes 1.
void SelectRegisterGroup(WindowHandle dialog, const GroupBoxes& g, int32_t& id);
// Both boxes filled anew from the database (at most `limit` groups; places of the open and the
// finalize); then the registration box selects `registerId` and the display box `displayId` (0: "全て",
// which also stands for a group no longer there).
void LoadGroupBoxes(WindowHandle dialog, const GroupBoxes& g, std::u16string_view databasePath, size_t limit,
                    int openPlace, int finalizePlace, int32_t& registerId, int32_t& displayId);
// The group chosen in the registration box, or in the display box (0 for "全て"); -1 for none.
int32_t ChosenGroup(WindowHandle dialog, const GroupBoxes& g, bool display);
// A notification `code` from the registration box or the display box: true when it is a new choice, which
// then goes into `id` (the registration box's only when a group is chosen; the display box's 0 for "全て" or
// none).
bool TakeGroupChoice(WindowHandle dialog, const GroupBoxes& g, bool display, uint32_t code, int32_t& id);

// Makes the button of `id` the default one and takes the style from the others named.
void SetDefaultButton(WindowHandle dialog, int32_t id, std::initializer_list<int32_t> others);

// A message box "%s%s" titled "RektaViewer" with the warning icon.
void ShowNamedWarning(WindowHandle owner, std::u16string_view name, std::u16string_view text);
void ShowWarning(WindowHandle owner, std::u16string_view text);

// Starting another viewer window: program, document, extra path, window number, charSelect.
using ViewerStarter =
    std::function<void(std::u16string_view, std::u16string_view, std::u16string_view, int16_t, int16_t)>;
void SetViewerStarter(ViewerStarter starter);
void StartViewer(std::u16string_view program, std::u16string_view document, std::u16string_view extraPath,
                 int16_t windowNumber, int16_t charSelect);

// The decimal number a cell's digits make, read from the right and skipping every other character
// ("1,234" is 1234).
int64_t CellDigitsValue(std::u16string_view text);

// The window's rectangle (screen) and the client rectangles of its controls, kept for the layout.
struct ControlPlace {
    int32_t id;
    platform::Rect rect;
};
std::vector<ControlPlace> RecordControlPlaces(WindowHandle dialog, std::initializer_list<int32_t> ids);
// Moves and sizes a control from its first rectangle: dx, dy move it, dw, dh grow it.
void PlaceControl(WindowHandle dialog, const ControlPlace& first, int32_t dx, int32_t dy, int32_t dw,
                  int32_t dh);
// How a control follows the growth dW × dH of its resizable window: its left, top, width and height each
// change by one of these amounts, the pane share g being dW × 0.55, truncated.
enum class Follow : uint8_t { kStay, kWidth, kPane, kRest, kHeight }; // 0, dW, g, dW - g, dH
struct ResizeRule {
    int32_t id;
    Follow x, y, width, height;
};
// The first rectangles of the controls the rules move.
std::vector<ControlPlace> RecordControlPlaces(WindowHandle dialog, std::span<const ResizeRule> rules);
// Places the controls from their first rectangles for the window's present size.
void ApplyResizeRules(WindowHandle dialog, const std::vector<ControlPlace>& places,
                      std::span<const ResizeRule> rules, int32_t createdWidth, int32_t createdHeight);

// A column of a tool window's list: its header and its width before scaling.
struct ListColumnSpec {
    const char16_t* header;
    int32_t width;
};
// The differences of the list's column widths from their scaled defaults: true, with `stored` updated,
// when one of them changed.
bool TakeColumnDeltas(WindowHandle list, std::span<const ListColumnSpec> columns, double scale,
                      int32_t* stored);


// What a resizable tool window keeps of itself: the size it was created with and its centred place, the
// first rectangles of the controls its layout moves, and a single click waiting out the double-click time.
struct ToolWindowFrame {
    int32_t createdWidth = 0, createdHeight = 0, centredX = 0, centredY = 0;
    std::vector<ControlPlace> layout;
    bool clickPending = false;
};
// The list's columns at their scaled default widths.
void AddListColumns(WindowHandle list, std::span<const ListColumnSpec> columns, double scale);
// Every column at its scaled default width plus its stored delta.
void SetListColumnWidths(WindowHandle list, std::span<const ListColumnSpec> columns, double scale,
                         const int32_t* deltas);
// At creation: records the window's size and the first rectangles of the controls the rules move, then
// puts it at its stored place (at its centred place when either coordinate is below -5000), grown by the
// stored growth.
void PlaceToolWindow(WindowHandle dialog, ToolWindowFrame& frame, std::span<const ResizeRule> rules,
                     int32_t posX, int32_t posY, int32_t growX, int32_t growY);
// The place a tool window stores after a move or resize: its left and top, or -9999 for both when it
// stands at its centred place; its growth over the size it was created with.
void TakeToolWindowPlace(WindowHandle dialog, const ToolWindowFrame& frame, int32_t& posX, int32_t& posY,
                         int32_t& growX, int32_t& growY);
// A single click on the upper list waits for the double-click time on timer `timer`.
void StartPendingClick(WindowHandle dialog, ToolWindowFrame& frame, uintptr_t timer, uint32_t delayMs);
// The messages every tool window answers alike: WM_SIZE (the layout), WM_GETMINMAXINFO (the created
// width and 7/10 of the created height at the least) and WM_TIMER (timer `timer` ends a waiting click
// with `clicked`). True, with the result, when the message was one of them.
bool HandleToolWindowFrame(WindowHandle dialog, ToolWindowFrame& frame, std::span<const ResizeRule> rules,
                           uintptr_t timer, const std::function<void()>& clicked, uint32_t msg,
                           uintptr_t wParam, intptr_t lParam, intptr_t& result);

} // namespace databases
