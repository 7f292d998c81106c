// What the tool windows of the databases share: list-view rows and cells, check boxes, the default
// button, placing a resizable window at its stored or centred place, the reading-percentage sort and the
// start of another viewer process (set by the main window, so that these windows need not see it).
#pragma once

#include <cstdint>
#include <functional>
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

// Makes the button of `id` the default one and takes the style from the others named.
void SetDefaultButton(WindowHandle dialog, int32_t id, std::initializer_list<int32_t> others);

// A message box "%s%s" titled "RektaViewer" with the warning icon.
void ShowNamedWarning(WindowHandle owner, std::u16string_view name, std::u16string_view text);
void ShowWarning(WindowHandle owner, std::u16string_view text);

// Starting another viewer window: program, document, extra path, window number, charSelect.
using ViewerStarter = std::function<void(std::u16string_view, std::u16string_view, std::u16string_view, int16_t,
                                         int16_t)>;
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
void PlaceControl(WindowHandle dialog, const ControlPlace& first, int32_t dx, int32_t dy, int32_t dw, int32_t dh);

} // namespace databases
