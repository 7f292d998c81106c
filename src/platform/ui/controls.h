// The built-in controls: their messages, styles, records and notifications (Windows' documented values),
// and the user-input entry points through which the GTK backend and tests act as the user.
//
// Contract:
// - Controls keep their state in the layer and answer their messages in every backend; setting state by
//   message does not notify the parent, except WM_SETTEXT of an edit (EN_CHANGE), BM_CLICK and item-state
//   changes of a list view (LVN_ITEMCHANGED), as the platform does.
// - The User* functions do what a user's action does: change the state and notify the parent with the
//   notification the control sends for that action (BN_CLICKED, CBN_SELCHANGE, LBN_SELCHANGE, EN_CHANGE,
//   UDN_DELTAPOS then WM_VSCROLL/WM_HSCROLL, TB_* scroll codes, TCN_SELCHANGING/TCN_SELCHANGE,
//   LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK, LVN_COLUMNCLICK).
// - An up-down keeps the default range 100 (bottom) .. 0 (top) until set, so the up arrow reports a
//   negative delta; a parent that returns nonzero to UDN_DELTAPOS keeps the position.
// - A list view with LVS_OWNERDATA holds only a count; its texts come from LVN_GETDISPINFO.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

// Buttons.
inline constexpr uint32_t BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2,
                          BM_SETSTATE = 0x00F3, BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
inline constexpr uint32_t BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
inline constexpr uint32_t BN_CLICKED = 0;
inline constexpr uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2,
                          BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6,
                          BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF;

// Static texts.
inline constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_NOTIFY = 0x100;

// Edits (and rich edits).
inline constexpr uint32_t EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETLINECOUNT = 0x00BA,
                          EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5,
                          EM_SETREADONLY = 0x00CF, EM_GETLIMITTEXT = 0x00D5, EM_EXLIMITTEXT = WM_USER + 53,
                          EM_SETBKGNDCOLOR = WM_USER + 67, EM_SETEVENTMASK = WM_USER + 69;
inline constexpr uint32_t EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400;
inline constexpr uint32_t ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
                          ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
                          ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;

// Combo boxes.
inline constexpr uint32_t CB_LIMITTEXT = 0x0141, CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144,
                          CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
                          CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
                          CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E,
                          CB_SHOWDROPDOWN = 0x014F, CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151,
                          CB_GETDROPPEDSTATE = 0x0157, CB_FINDSTRINGEXACT = 0x0158,
                          CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr intptr_t CB_ERR = -1;
inline constexpr uint32_t CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
                          CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8,
                          CBN_SELENDOK = 9;
// The parts of a combo box, child windows of it: the edit field of the editable kinds and the drop-down
// list. Each asks the combo box for its colours (WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX with the part as
// lParam), so a subclass of the combo box learns their handles.
inline constexpr char16_t kComboEditClass[] = u"ComboEdit";
inline constexpr char16_t kComboListClass[] = u"ComboLBox";
inline constexpr uint32_t CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3,
                          CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100;

// List boxes.
inline constexpr uint32_t LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                          LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186,
                          LB_GETSEL = 0x0187, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189,
                          LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C,
                          LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F, LB_GETSELCOUNT = 0x0190,
                          LB_SETTOPINDEX = 0x0197, LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A,
                          LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr intptr_t LB_ERR = -1;
inline constexpr uint32_t LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
inline constexpr uint32_t LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_MULTIPLESEL = 0x8, LBS_OWNERDRAWFIXED = 0x10,
                          LBS_HASSTRINGS = 0x40, LBS_NOINTEGRALHEIGHT = 0x100, LBS_EXTENDEDSEL = 0x800;
inline constexpr uint32_t LB_SETITEMHEIGHT = 0x01A0, LB_GETITEMHEIGHT = 0x01A1;

// Owner-drawn list boxes (LBS_OWNERDRAWFIXED): the parent is asked for the item size with WM_MEASUREITEM
// when the control is made (for a dialog's controls before its WM_INITDIALOG) and draws every visible item
// on WM_DRAWITEM with the control's paint context; the control keeps the items, the selection, clicks and
// the arrow keys, and notifies as any list box.
inline constexpr uint32_t ODT_LISTBOX = 2;
inline constexpr uint32_t ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
inline constexpr uint32_t ODS_SELECTED = 0x1, ODS_FOCUS = 0x10;
struct MeasureItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    uint32_t itemWidth = 0;
    uint32_t itemHeight = 0;
    uintptr_t itemData = 0;
};
struct DrawItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    uint32_t itemAction = 0;
    uint32_t itemState = 0;
    WindowHandle hwndItem = 0;
    void* hDC = nullptr; // a gfx::HDC
    Rect rcItem{};
    uintptr_t itemData = 0;
};
// True for a list box that its parent draws.
bool IsOwnerDrawnList(WindowHandle h);

// Progress bars.
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
                          PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
                          PBM_GETRANGE = WM_USER + 7, PBM_GETPOS = WM_USER + 8;

// Up-down controls.
inline constexpr uint32_t UDM_SETRANGE = WM_USER + 101, UDM_GETRANGE = WM_USER + 102,
                          UDM_SETPOS = WM_USER + 103, UDM_GETPOS = WM_USER + 104,
                          UDM_SETBUDDY = WM_USER + 105, UDM_GETBUDDY = WM_USER + 106,
                          UDM_SETRANGE32 = WM_USER + 111, UDM_GETRANGE32 = WM_USER + 112,
                          UDM_SETPOS32 = WM_USER + 113, UDM_GETPOS32 = WM_USER + 114;
inline constexpr uint32_t UDS_WRAP = 0x1, UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4, UDS_ALIGNLEFT = 0x8,
                          UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20, UDS_HORZ = 0x40, UDS_NOTHOUSANDS = 0x80;
// Scroll bar controls ("SCROLLBAR"): SBS_VERT makes a vertical one; SetScrollInfo with SB_CTL sets it and
// WM_VSCROLL / WM_HSCROLL reach its parent with the control as lParam.
inline constexpr uint32_t SBS_HORZ = 0x0, SBS_VERT = 0x1;
inline constexpr int32_t UDN_DELTAPOS = -722;
struct NmUpDown {
    NotifyHeader hdr;
    int32_t pos = 0;
    int32_t delta = 0;
};

// Track bars.
inline constexpr uint32_t TBM_GETPOS = WM_USER, TBM_GETRANGEMIN = WM_USER + 1, TBM_GETRANGEMAX = WM_USER + 2,
                          TBM_SETPOS = WM_USER + 5, TBM_SETRANGE = WM_USER + 6, TBM_SETRANGEMIN = WM_USER + 7,
                          TBM_SETRANGEMAX = WM_USER + 8, TBM_SETTICFREQ = WM_USER + 20,
                          TBM_SETPAGESIZE = WM_USER + 21, TBM_GETPAGESIZE = WM_USER + 22,
                          TBM_SETLINESIZE = WM_USER + 23, TBM_GETLINESIZE = WM_USER + 24;
inline constexpr uint32_t TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3,
                          TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;
inline constexpr uint32_t TBS_HORZ = 0x0, TBS_VERT = 0x2;

// Tab controls.
inline constexpr uint32_t TCM_GETITEMCOUNT = 0x1304, TCM_DELETEITEM = 0x1308, TCM_DELETEALLITEMS = 0x1309,
                          TCM_GETCURSEL = 0x130B, TCM_SETCURSEL = 0x130C, TCM_ADJUSTRECT = 0x1328,
                          TCM_GETITEM = 0x133C, TCM_SETITEM = 0x133D, TCM_INSERTITEM = 0x133E;
inline constexpr uint32_t TCIF_TEXT = 0x1, TCIF_PARAM = 0x8;
inline constexpr int32_t TCN_SELCHANGE = -551, TCN_SELCHANGING = -552;
struct TabItem {
    uint32_t mask = 0;
    const char16_t* text = nullptr; // TCM_INSERTITEM / TCM_SETITEM
    char16_t* buffer = nullptr;     // TCM_GETITEM
    int32_t bufferSize = 0;
    intptr_t param = 0;
};

// Tooltips.
inline constexpr uint32_t TTM_ACTIVATE = WM_USER + 1, TTM_SETDELAYTIME = WM_USER + 3,
                          TTM_GETTOOLCOUNT = WM_USER + 13, TTM_SETMAXTIPWIDTH = WM_USER + 24,
                          TTM_POP = WM_USER + 28, TTM_ADDTOOL = WM_USER + 50, TTM_DELTOOL = WM_USER + 51,
                          TTM_NEWTOOLRECT = WM_USER + 52, TTM_UPDATETIPTEXT = WM_USER + 57;
inline constexpr uint32_t TTF_IDISHWND = 0x1, TTF_SUBCLASS = 0x10;
struct ToolInfo {
    uint32_t flags = 0;
    WindowHandle window = 0; // the window that holds the tool
    uintptr_t id = 0;        // with TTF_IDISHWND the tool's own window handle
    Rect rect{};
    const char16_t* text = nullptr;
    intptr_t param = 0;
};

// List views.
inline constexpr uint32_t LVM_FIRST = 0x1000;
inline constexpr uint32_t LVM_SETBKCOLOR = LVM_FIRST + 1, LVM_GETITEMCOUNT = LVM_FIRST + 4,
                          LVM_DELETEITEM = LVM_FIRST + 8, LVM_DELETEALLITEMS = LVM_FIRST + 9,
                          LVM_GETNEXTITEM = LVM_FIRST + 12, LVM_ENSUREVISIBLE = LVM_FIRST + 19,
                          LVM_REDRAWITEMS = LVM_FIRST + 21, LVM_DELETECOLUMN = LVM_FIRST + 28,
                          LVM_GETCOLUMNWIDTH = LVM_FIRST + 29, LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
                          LVM_SETTEXTCOLOR = LVM_FIRST + 36, LVM_SETTEXTBKCOLOR = LVM_FIRST + 38,
                          LVM_GETTOPINDEX = LVM_FIRST + 39, LVM_GETCOUNTPERPAGE = LVM_FIRST + 40,
                          LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44,
                          LVM_SETITEMCOUNT = LVM_FIRST + 47, LVM_SORTITEMS = LVM_FIRST + 48,
                          LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
                          LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
                          LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
                          LVM_GETSELECTIONMARK = LVM_FIRST + 66, LVM_SETSELECTIONMARK = LVM_FIRST + 67,
                          LVM_GETITEM = LVM_FIRST + 75, LVM_SETITEM = LVM_FIRST + 76,
                          LVM_INSERTITEM = LVM_FIRST + 77, LVM_SORTITEMSEX = LVM_FIRST + 81,
                          LVM_FINDITEM = LVM_FIRST + 83, LVM_GETCOLUMN = LVM_FIRST + 95,
                          LVM_SETCOLUMN = LVM_FIRST + 96, LVM_INSERTCOLUMN = LVM_FIRST + 97,
                          LVM_GETITEMTEXT = LVM_FIRST + 115, LVM_SETITEMTEXT = LVM_FIRST + 116,
                          LVM_EDITLABEL = LVM_FIRST + 118;
inline constexpr uint32_t LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8,
                          LVS_EDITLABELS = 0x200, LVS_OWNERDATA = 0x1000, LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr uint32_t LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4, LVS_EX_HEADERDRAGDROP = 0x10,
                          LVS_EX_FULLROWSELECT = 0x20;
inline constexpr uint32_t LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
inline constexpr uint32_t LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr uint32_t LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
inline constexpr uint32_t LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8;
inline constexpr int32_t LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
inline constexpr uint32_t LVFI_PARAM = 0x1, LVFI_STRING = 0x2;
inline constexpr int32_t LVN_ITEMCHANGING = -100, LVN_ITEMCHANGED = -101, LVN_DELETEITEM = -103,
                         LVN_DELETEALLITEMS = -104, LVN_COLUMNCLICK = -108, LVN_KEYDOWN = -155,
                         LVN_BEGINLABELEDIT = -175, LVN_ENDLABELEDIT = -176, LVN_GETDISPINFO = -177;
// State image index in bits 12-15 of the state: 1 unchecked, 2 checked (LVS_EX_CHECKBOXES).
constexpr uint32_t IndexToStateImageMask(uint32_t i) {
    return i << 12;
}

struct ListViewColumn {
    uint32_t mask = 0;
    int32_t fmt = LVCFMT_LEFT;
    int32_t width = 0;
    const char16_t* text = nullptr; // LVM_INSERTCOLUMN / LVM_SETCOLUMN
    char16_t* buffer = nullptr;     // LVM_GETCOLUMN
    int32_t bufferSize = 0;
    int32_t subItem = 0;
};

struct ListViewItem {
    uint32_t mask = 0;
    int32_t item = 0;
    int32_t subItem = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    const char16_t* text =
        nullptr;                // set: the text; get: filled in when `buffer` is null (valid until change)
    char16_t* buffer = nullptr; // get: receives the text
    int32_t bufferSize = 0;
    intptr_t param = 0;
};

struct NmListView {
    NotifyHeader hdr;
    int32_t item = -1;
    int32_t subItem = 0;
    uint32_t newState = 0;
    uint32_t oldState = 0;
    uint32_t changed = 0;
    Point action{};
    intptr_t param = 0;
};

// LVN_GETDISPINFO: the parent fills item.text (pointer valid until it returns) or copies into item.buffer.
struct NmListViewDispInfo {
    NotifyHeader hdr;
    ListViewItem item;
};

// LVN_BEGINLABELEDIT / LVN_ENDLABELEDIT: item.text is the edited text (null when cancelled).
struct NmListViewLabel {
    NotifyHeader hdr;
    ListViewItem item;
};

struct NmListViewFind {
    uint32_t flags = 0;
    const char16_t* text = nullptr;
    intptr_t param = 0;
};

// Comparison callback of LVM_SORTITEMS (params) and LVM_SORTITEMSEX (indices).
using ListViewCompare = int32_t (*)(intptr_t a, intptr_t b, intptr_t sortParam);

// User actions.
bool UserClick(WindowHandle button);
bool UserSelect(WindowHandle comboOrList, int32_t index);
bool UserType(WindowHandle edit, std::u16string_view text);
// Drops a combo box's list down or closes it; a key pressed in a combo box reaches its drop-down list
// while that is dropped down and its edit field otherwise (through their window procedures).
bool UserDropDown(WindowHandle combo, bool dropped);
bool UserComboKey(WindowHandle combo, uint32_t vk);
bool UserSpin(WindowHandle upDown, bool upArrow);
bool UserTrack(WindowHandle trackBar, int32_t pos, uint32_t code = TB_THUMBPOSITION);
bool UserSelectTab(WindowHandle tab, int32_t index);
bool UserListViewClick(WindowHandle listView, int32_t item, bool doubleClick);
bool UserListViewCheck(WindowHandle listView, int32_t item, bool checked);
bool UserListViewColumnClick(WindowHandle listView, int32_t column);
bool UserListViewEditLabel(WindowHandle listView, int32_t item, const char16_t* text);
// The two halves of an edit in place, as a backend's editor reports them: the start (LVN_BEGINLABELEDIT;
// false when the parent refuses it) and the end with the text (null: cancelled, LVN_ENDLABELEDIT; the row
// takes the text when the parent accepts it).
bool UserListViewBeginLabelEdit(WindowHandle listView, int32_t item);
bool UserListViewEndLabelEdit(WindowHandle listView, const char16_t* text);

// The narrowest width of a list view's column in which a cell shows this text whole, as the list draws
// it (its font, the cell's padding and grid line); 0 when the list is none. Headless: 7 pixels a unit
// and 12 for the padding.
int32_t ListViewColumnWidthFor(WindowHandle listView, std::u16string_view text);

// Layer-side reads for the backends.
std::u16string ListViewCellText(WindowHandle listView, int32_t item, int32_t subItem);
int32_t ListViewColumnCount(WindowHandle listView);

} // namespace platform::ui
