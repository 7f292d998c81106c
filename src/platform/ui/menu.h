// Menus and accelerator tables.
//
// Contract:
// - Items are addressed by command id (searched through every submenu, first match) or by position.
// - A menu attached to a window with SetMenu is its menu bar and is destroyed with the window; every
//   change of an attached menu (items, texts, states) shows at once in the GTK menu bar.
// - TrackPopupMenu returns the chosen command with TPM_RETURNCMD, otherwise sends WM_COMMAND to the
//   owner and returns nonzero; 0 when nothing was chosen. Headless: the command set with
//   SetPopupMenuAnswer (0 when none), recorded for the test.
// - TranslateAccelerator turns a WM_KEYDOWN/WM_SYSKEYDOWN (FVIRTKEY entries: virtual key with exactly the
//   entry's Shift/Ctrl/Alt) or WM_CHAR (other entries) into WM_COMMAND (high word 1) sent to the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

struct MenuItemInfo {
    uint32_t mask = 0;  // MIIM_*
    uint32_t type = 0;  // MFT_*
    uint32_t state = 0; // MFS_*
    uint32_t id = 0;
    MenuHandle subMenu = 0;
    uintptr_t data = 0;
    const char16_t* text = nullptr; // MIIM_STRING / MIIM_TYPE: the text to set
    char16_t* buffer = nullptr;     // GetMenuItemInfo: receives the text (cch units with terminator)
    uint32_t cch = 0;               // GetMenuItemInfo: buffer size in, text length out
};

MenuHandle CreateMenu();
MenuHandle CreatePopupMenu();
bool DestroyMenu(MenuHandle menu); // with its submenus
bool IsMenu(MenuHandle menu);
int32_t GetMenuItemCount(MenuHandle menu);
MenuHandle GetSubMenu(MenuHandle menu, int32_t position);
int32_t GetMenuItemID(MenuHandle menu, int32_t position); // -1 for a popup or a bad position
bool InsertMenuItem(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info);
bool SetMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, const MenuItemInfo& info);
bool GetMenuItemInfo(MenuHandle menu, uint32_t item, bool byPosition, MenuItemInfo* info);
// flags: MF_STRING/MF_SEPARATOR/MF_POPUP (idOrMenu is then the submenu), MF_GRAYED, MF_CHECKED.
bool AppendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrMenu, std::u16string_view text);
bool InsertMenu(MenuHandle menu, uint32_t position, uint32_t flags, uintptr_t idOrMenu,
                std::u16string_view text);
bool RemoveMenu(MenuHandle menu, uint32_t item, uint32_t flags); // keeps a removed submenu alive
bool DeleteMenu(MenuHandle menu, uint32_t item, uint32_t flags); // destroys a removed submenu
// Return the previous state (MF_GRAYED/MF_CHECKED bits) or -1 when there is no such item.
int32_t EnableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
int32_t CheckMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
int32_t GetMenuState(MenuHandle menu, uint32_t item, uint32_t flags);
std::u16string GetMenuString(MenuHandle menu, uint32_t item, uint32_t flags);
bool SetMenuItemText(MenuHandle menu, uint32_t item, uint32_t flags, std::u16string_view text);

bool SetMenu(WindowHandle w, MenuHandle menu);
MenuHandle GetMenu(WindowHandle w);
bool DrawMenuBar(WindowHandle w);
uint32_t TrackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner);

// Windows whose menu bar contains this menu (for the backends).
std::vector<WindowHandle> WindowsShowingMenu(MenuHandle menu);

#pragma pack(push, 2)
struct Accel {
    uint8_t fVirt = 0; // FVIRTKEY | FSHIFT | FCONTROL | FALT
    uint16_t key = 0;
    uint16_t cmd = 0;
};
#pragma pack(pop)
static_assert(sizeof(Accel) == 6);

AccelHandle CreateAcceleratorTable(const Accel* entries, int32_t count);
bool DestroyAcceleratorTable(AccelHandle table);
std::vector<Accel> CopyAcceleratorTable(AccelHandle table);
bool TranslateAccelerator(WindowHandle w, AccelHandle table, const Message* msg);

} // namespace platform::ui
