// Standard message numbers, notification codes, styles and flags, with Windows' documented values: the
// numbers are part of the contract between our windows, their procedures and the other programs.
#pragma once

#include <cstdint>

namespace platform::ui {

// Window messages.
inline constexpr uint32_t WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                          WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                          WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
                          WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
                          WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                          WM_ENDSESSION = 0x0016, WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020,
                          WM_GETMINMAXINFO = 0x0024, WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C,
                          WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_NOTIFY = 0x004E, WM_NCCREATE = 0x0081,
                          WM_NCDESTROY = 0x0082, WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1,
                          WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                          WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_INITDIALOG = 0x0110,
                          WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
                          WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_GESTURE = 0x0119,
                          WM_MENUSELECT = 0x011F, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
                          WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSTATIC = 0x0138,
                          WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                          WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                          WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
                          WM_MOUSEWHEEL = 0x020A, WM_XBUTTONDOWN = 0x020B, WM_XBUTTONUP = 0x020C,
                          WM_MOUSEHWHEEL = 0x020E, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212,
                          WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232, WM_DROPFILES = 0x0233,
                          WM_DRAWCLIPBOARD = 0x0308, WM_CHANGECBCHAIN = 0x030D, WM_USER = 0x0400,
                          WM_APP = 0x8000;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                          WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                          WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                          WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                          WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                          WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                          WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                          WS_OVERLAPPEDWINDOW = 0x00CF0000;
// These bits go into the extended style (GWL_EXSTYLE), not the normal one. WS_EX_LEFT is 0 and
// cannot be tested with a mask.
inline constexpr uint32_t WS_EX_LEFT = 0, WS_EX_TOPMOST = 0x8, WS_EX_ACCEPTFILES = 0x10,
                          WS_EX_TOOLWINDOW = 0x80, WS_EX_CLIENTEDGE = 0x200;
// Styles of a window class, shared by its windows, and not to be mixed with the WS_ bits of a
// single window. Redrawing on both size changes is 0x1 | 0x2 = 0x3.
inline constexpr uint32_t CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8;
// Dialog styles share one 32-bit word with the WS_ styles. They stay below 0x10000, where the WS_
// bits begin, so both can be combined: WS_POPUP | WS_CAPTION | DS_MODALFRAME is 0x80C00080.
inline constexpr uint32_t DS_3DLOOK = 0x4, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80, DS_CONTROL = 0x400,
                          DS_CENTER = 0x800;

// Window longs.
inline constexpr int32_t GWLP_WNDPROC = -4, GWLP_HINSTANCE = -6, GWLP_HWNDPARENT = -8, GWLP_ID = -12,
                         GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_USERDATA = -21;
// Byte offsets into the extra data of a dialog, spaced for 8-byte values: 0, 8, 16. The general
// indexes above are negative, so one index parameter can serve both sets.
inline constexpr int32_t DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16;

// ShowWindow commands and WM_SIZE kinds.
inline constexpr int32_t SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                         SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
                         SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
// Sent as wParam of WM_SIZE. They do not match the SW_ numbers: minimized is 1 here, but
// SW_SHOWMINIMIZED is 2.
inline constexpr uint32_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// The NO bits name what stays as it is, so passing 0 asks for a change of size, position and order
// and for activation. A plain move is 0x1 | 0x4 | 0x10 = 0x15.
inline constexpr uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                          SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
// Found in the low word of wParam in WM_ACTIVATE. Two values mean active, so compare with
// WA_INACTIVE instead of testing for WA_ACTIVE.
inline constexpr uint32_t WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

// Dialog results and standard command ids.
inline constexpr int32_t IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Message retrieval.
inline constexpr uint32_t PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2;

// Mouse and keyboard.
inline constexpr uint32_t MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8,
                          MK_MBUTTON = 0x10, MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40;
// One notch of the wheel. Fine-grained devices send smaller steps that have to be added up before
// dividing: 40 / 120 is 0 each time, but three steps of 40 make one notch.
inline constexpr int32_t WHEEL_DELTA = 120;
// Button numbers from the high word of wParam in the WM_XBUTTON messages. They are neither the MK_
// bits (0x20, 0x40) nor the key codes (0x05, 0x06) of the same buttons.
inline constexpr uint32_t XBUTTON1 = 1, XBUTTON2 = 2;
// Letters and digits have no names here because their codes equal the ASCII capitals and digits,
// 'A' being 0x41. Keys in a run are reached by adding: VK_NUMPAD0 + 9 is 0x69, just below
// VK_MULTIPLY, and VK_F1 + 11 is 0x7B for F12. The character on a VK_OEM_ key depends on the
// keyboard layout.
inline constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05,
                          VK_XBUTTON2 = 0x06, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
                          VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
                          VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                          VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                          VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A,
                          VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
                          VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F24 = 0x87, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
                          VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF,
                          VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
                          VK_OEM_102 = 0xE2;

// Hit-test codes.
inline constexpr uintptr_t HTCLIENT = 1, HTCAPTION = 2;

// Scroll bars.
inline constexpr uint32_t SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                          SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
                          SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7,
                          SB_ENDSCROLL = 8;
// These select a bar, while the SB_ values above are scroll requests. The numbers overlap (SB_VERT
// and SB_LINEDOWN are both 1), so the parameter decides the meaning. They are not bits: SB_HORZ |
// SB_VERT is 1, not SB_BOTH.
inline constexpr int32_t SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// SIF_ALL is 0x1 + 0x2 + 0x4 + 0x10 = 0x17. It leaves out SIF_DISABLENOSCROLL, which asks for a
// behaviour instead of naming a field and has to be added separately.
inline constexpr uint32_t SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
                          SIF_TRACKPOS = 0x10, SIF_ALL = 0x17;

// System metrics and cursors.
inline constexpr int32_t SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
                         SM_CYCAPTION = 4, SM_CYMENU = 15;
// Whole numbers to compare for equality, not flags: IDC_ARROW is 0x7F00 and IDC_IBEAM 0x7F01, so
// they share most of their bits.
inline constexpr uint32_t IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                          IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_HAND = 32649;

// Clipboard formats.
inline constexpr uint32_t CF_TEXT = 1, CF_UNICODETEXT = 13, CF_HDROP = 15;

// Keyboard hook.
inline constexpr int32_t WH_KEYBOARD = 2, HC_ACTION = 0;

// Menus.
inline constexpr uint32_t MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_BYCOMMAND = 0x0,
                          MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
                          MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800;
// Tells which fields of MenuItemInfo count; setting the id and the text takes 0x2 | 0x40 = 0x42.
// MIIM_TYPE covers type and text together, which MIIM_FTYPE and MIIM_STRING select one by one.
inline constexpr uint32_t MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_TYPE = 0x10,
                          MIIM_DATA = 0x20, MIIM_STRING = 0x40, MIIM_FTYPE = 0x100;
// MFT_STRING is 0, so a text item is recognised by the missing separator bit. MFT_SEPARATOR has
// the same value as MF_SEPARATOR.
inline constexpr uint32_t MFT_STRING = 0x0, MFT_RADIOCHECK = 0x200, MFT_SEPARATOR = 0x800;
// Grayed and disabled are one state here, 0x3, which is MF_GRAYED | MF_DISABLED. An item marked
// with MF_GRAYED alone has 0x1, so test for any of the bits rather than for equality. Grayed and
// checked together give 0xB.
inline constexpr uint32_t MFS_ENABLED = 0x0, MFS_UNCHECKED = 0x0, MFS_GRAYED = 0x3, MFS_DISABLED = 0x3,
                          MFS_CHECKED = 0x8, MFS_DEFAULT = 0x1000;
// TPM_LEFTBUTTON is 0 and means that TPM_RIGHTBUTTON is missing. TPM_RETURNCMD changes what the
// result of TrackPopupMenu stands for, so callers must read it according to the flags they passed.
inline constexpr uint32_t TPM_LEFTBUTTON = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80,
                          TPM_RETURNCMD = 0x100;

// Accelerator flags (also the modifier byte of key-binding records).
inline constexpr uint8_t FVIRTKEY = 0x1, FNOINVERT = 0x2, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10;

// Common notification codes.
inline constexpr int32_t NM_CLICK = -2, NM_DBLCLK = -3, NM_RETURN = -4, NM_RCLICK = -5, NM_RDBLCLK = -6,
                         NM_SETFOCUS = -7, NM_KILLFOCUS = -8, NM_CUSTOMDRAW = -12;

} // namespace platform::ui
