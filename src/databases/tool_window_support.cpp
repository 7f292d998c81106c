#include "databases/tool_window_support.h"

#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace databases {
namespace ui = platform::ui;

int32_t ListRowCount(WindowHandle list) {
    return static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
}

std::u16string ListCell(WindowHandle list, int32_t row, int32_t column) {
    return ui::ListViewCellText(list, row, column);
}

void SetListCell(WindowHandle list, int32_t row, int32_t column, std::u16string_view text) {
    std::u16string t(text);
    ui::ListViewItem it;
    it.mask = ui::LVIF_TEXT;
    it.subItem = column;
    it.text = t.c_str();
    ui::SendMessage(list, ui::LVM_SETITEMTEXT, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
}

int32_t AppendListRow(WindowHandle list, const std::vector<std::u16string>& cells) {
    ui::ListViewItem it;
    it.mask = ui::LVIF_TEXT;
    it.item = ListRowCount(list);
    it.text = cells.empty() ? u"" : cells[0].c_str();
    const auto row = static_cast<int32_t>(ui::SendMessage(list, ui::LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it)));
    if (row < 0) return row;
    for (size_t c = 1; c < cells.size(); ++c)
        SetListCell(list, row, static_cast<int32_t>(c), cells[c]);
    return row;
}

bool IsListRowChecked(WindowHandle list, int32_t row) {
    const auto state = static_cast<uint32_t>(
        ui::SendMessage(list, ui::LVM_GETITEMSTATE, static_cast<uintptr_t>(row), ui::LVIS_STATEIMAGEMASK));
    return state == ui::IndexToStateImageMask(2);
}

void SetListRowChecked(WindowHandle list, int32_t row, bool checked) {
    ui::ListViewItem it;
    it.stateMask = ui::LVIS_STATEIMAGEMASK;
    it.state = ui::IndexToStateImageMask(checked ? 2 : 1);
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
}

void SelectListRow(WindowHandle list, int32_t row, bool selected) {
    ui::ListViewItem it;
    it.stateMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    it.state = selected ? it.stateMask : 0;
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row), reinterpret_cast<intptr_t>(&it));
    if (selected) ui::SendMessage(list, ui::LVM_ENSUREVISIBLE, static_cast<uintptr_t>(row), 0);
}

int32_t SelectedListRow(WindowHandle list) {
    return static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), ui::LVNI_SELECTED));
}

void AddListColumn(WindowHandle list, int32_t index, std::u16string_view header, int32_t width) {
    std::u16string h(header);
    ui::ListViewColumn c;
    c.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT | ui::LVCF_SUBITEM;
    c.fmt = ui::LVCFMT_LEFT;
    c.width = width;
    c.text = h.c_str();
    c.subItem = index;
    ui::SendMessage(list, ui::LVM_INSERTCOLUMN, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(&c));
}

int32_t ListColumnWidth(WindowHandle list, int32_t column) {
    return static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, static_cast<uintptr_t>(column), 0));
}

void SetDefaultButton(WindowHandle dialog, int32_t id, std::initializer_list<int32_t> others) {
    for (int32_t other : others)
        if (other != id) settings::SetDefaultButtonStyle(ui::GetDlgItem(dialog, other), false);
    settings::SetDefaultButtonStyle(ui::GetDlgItem(dialog, id), true);
}

void ShowNamedWarning(WindowHandle owner, std::u16string_view name, std::u16string_view text) {
    platform::MessageBox(owner, std::u16string(name) + std::u16string(text), u"RektaViewer",
                         platform::kMbOk | platform::kMbIconWarning);
}

void ShowWarning(WindowHandle owner, std::u16string_view text) {
    ShowNamedWarning(owner, u"", text);
}

namespace {
ViewerStarter& Starter() {
    static ViewerStarter starter;
    return starter;
}
} // namespace

void SetViewerStarter(ViewerStarter starter) {
    Starter() = std::move(starter);
}

void StartViewer(std::u16string_view program, std::u16string_view document, std::u16string_view extraPath,
                 int16_t windowNumber, int16_t charSelect) {
    if (Starter()) Starter()(program, document, extraPath, windowNumber, charSelect);
}

int64_t CellDigitsValue(std::u16string_view text) {
    int64_t value = 0, scale = 1;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] < u'0' || text[i] > u'9') continue;
        if (scale > INT64_MAX / 10) break;
        value += (text[i] - u'0') * scale;
        scale *= 10;
    }
    return value;
}

std::vector<ControlPlace> RecordControlPlaces(WindowHandle dialog, std::initializer_list<int32_t> ids) {
    std::vector<ControlPlace> places;
    for (int32_t id : ids) {
        WindowHandle c = ui::GetDlgItem(dialog, id);
        if (!c) continue;
        platform::Rect r{};
        ui::GetWindowRect(c, &r);
        platform::Point topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
        ui::ScreenToClient(dialog, &topLeft);
        ui::ScreenToClient(dialog, &bottomRight);
        places.push_back({id, {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}});
    }
    return places;
}

void PlaceControl(WindowHandle dialog, const ControlPlace& first, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    const platform::Rect& r = first.rect;
    ui::MoveWindow(ui::GetDlgItem(dialog, first.id), r.left + dx, r.top + dy, r.right - r.left + dw,
                   r.bottom - r.top + dh, true);
}

} // namespace databases
