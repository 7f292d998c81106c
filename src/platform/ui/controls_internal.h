// State records of the built-in controls, shared with the backends that mirror them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window_internal.h"

namespace platform::ui::detail {

struct ButtonState : ControlState {
    uint32_t check = BST_UNCHECKED;
    bool pushed = false;
};

struct StaticState : ControlState {};

struct EditState : ControlState {
    int32_t selStart = 0;
    int32_t selEnd = 0;
    int32_t limit = 0x7FFFFFFE;
    bool readOnly = false;
};

struct ListItem {
    std::u16string text;
    intptr_t data = 0;
    bool selected = false; // multiple-selection list boxes
};

// Combo boxes and list boxes.
struct ListState : ControlState {
    std::vector<ListItem> items;
    int32_t current = -1;
    int32_t top = 0;
    int32_t limit = 0;
    // Combo boxes: the edit field (editable kinds) and the drop-down list as child windows of their own,
    // whether the list is dropped down, and the edit field's selection (the caret when both are equal).
    WindowHandle editPart = 0;
    WindowHandle listPart = 0;
    bool dropped = false;
    int32_t selStart = -1, selEnd = -1; // -1: at the end of the text
    int32_t itemHeight = 16;            // owner-drawn list boxes
};

struct ProgressState : ControlState {
    int32_t low = 0, high = 100, pos = 0, step = 10;
};

struct UpDownState : ControlState {
    int32_t low = 100, high = 0, pos = 0; // the control's default range runs from 100 down to 0
    WindowHandle buddy = 0;
};

struct TrackBarState : ControlState {
    int32_t low = 0, high = 100, pos = 0, page = 20, line = 1, ticFreq = 1;
};

struct TabState : ControlState {
    struct Tab {
        std::u16string text;
        intptr_t param = 0;
    };
    std::vector<Tab> tabs;
    int32_t current = -1;
};

struct ToolState : ControlState {
    struct Tool {
        uint32_t flags = 0;
        WindowHandle window = 0;
        uintptr_t id = 0;
        Rect rect{};
        std::u16string text;
    };
    std::vector<Tool> tools;
    bool active = true;
    int32_t maxWidth = -1;
};

struct ListViewState : ControlState {
    struct Column {
        std::u16string text;
        int32_t width = 0;
        int32_t fmt = LVCFMT_LEFT;
    };
    struct Row {
        std::vector<std::u16string> cells;
        uint32_t state = 0;
        intptr_t param = 0;
    };
    std::vector<Column> columns;
    std::vector<Row> rows;    // unused in virtual mode except for states
    int32_t virtualCount = 0; // LVS_OWNERDATA
    std::vector<uint32_t> virtualStates;
    uint32_t exStyle = 0;
    int32_t selectionMark = -1;
    int32_t top = 0;
    std::u16string scratch; // text handed out by LVM_GETITEM without a buffer
    // A label being edited in place (-1: none), and one LVM_EDITLABEL asked the backend to open.
    int32_t editing = -1;
    int32_t editRequest = -1;
};

bool IsVirtualList(const Window& w);

// Combo boxes: the edit field's WM_CTLCOLOREDIT through the combo box's procedure (dialogs send it once
// their WM_INITDIALOG has run); the dropped-down state as a backend reports it (sends
// WM_CTLCOLORLISTBOX and CBN_DROPDOWN or CBN_CLOSEUP); a key sent to the part that has it (the list
// while dropped down, else the edit field).
void AnnounceComboParts(WindowHandle combo);
void NoteComboDropped(WindowHandle combo, bool dropped);
bool ComboPartKey(WindowHandle combo, uint32_t vk);

} // namespace platform::ui::detail
