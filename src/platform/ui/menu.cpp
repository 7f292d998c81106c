// Menu trees and accelerator tables held by the layer.
#include "platform/ui/menu.h"

#include <map>
#include <memory>

#include "platform/ui/backend.h"
#include "platform/ui/headless.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
namespace {

// A non-zero sub makes the item open a submenu; searches by command then go into that menu and
// ignore the item's own id.
struct Item {
    uint32_t type = MFT_STRING;
    uint32_t state = 0;
    uint32_t id = 0;
    MenuHandle sub = 0;
    uintptr_t data = 0;
    std::u16string text;
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// Handles count up from 1 and are not reused, so 0 can mean none and a stale handle finds nothing.
// Map nodes stay put, so a Menu pointer survives the creation of other menus, but an Item pointer
// is lost once its menu's items are inserted or erased.
struct Menus {
    std::map<MenuHandle, Menu> menus;
    MenuHandle next = 1;
    std::map<AccelHandle, std::vector<Accel>> accels;
    AccelHandle nextAccel = 1;
};

Menus& M() {
    static Menus m;
    return m;
}

Menu* FindMenu(MenuHandle h) {
    auto it = M().menus.find(h);
    return it == M().menus.end() ? nullptr : &it->second;
}

// Finds an item by command (depth first through submenus) or by position; gives its menu too.
Item* FindItem(MenuHandle h, uint32_t item, bool byPosition, MenuHandle* owner = nullptr,
               size_t* index = nullptr) {
    Menu* m = FindMenu(h);
    if (!m) return nullptr;
    if (byPosition) {
        // A position counts only within this menu; submenus are searched by command alone.
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        if (index) *index = item;
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        // Separators and submenu items cannot be found by command, so the id 0 that a separator
        // usually carries does not match a search for 0.
        if (!it.sub && !(it.type & MFT_SEPARATOR) && it.id == item) {
            if (owner) *owner = h;
            if (index) *index = i;
            return &it;
        }
        // The first match in this order wins when an id occurs twice, so an item inside an earlier
        // submenu comes before a later one at this level.
        if (it.sub)
            if (Item* found = FindItem(it.sub, item, false, owner, index)) return found;
    }
    return nullptr;
}

bool Contains(MenuHandle root, MenuHandle target, int depth = 0) {
    if (root == target) return true;
    Menu* m = FindMenu(root);
    // The depth limit ends the walk if a menu has been put inside itself.
    if (!m || depth > 16) return false;
    for (const Item& it : m->items)
        if (it.sub && Contains(it.sub, target, depth + 1)) return true;
    return false;
}

// Tells the backend of each window whose menu bar holds this menu at some level. A popup that
// hangs in no bar causes no call.
void Changed(MenuHandle menu) {
    for (WindowHandle w : WindowsShowingMenu(menu))
        if (detail::Window* win = detail::Find(w)) detail::CurrentBackend().MenuChanged(*win);
}

uint32_t StateFromFlags(uint32_t flags) {
    uint32_t s = 0;
    // Disabled and greyed become the same state, so a disabled item later reads back as MF_GRAYED.
    if (flags & (MF_GRAYED | MF_DISABLED)) s |= MFS_GRAYED;
    if (flags & MF_CHECKED) s |= MFS_CHECKED;
    return s;
}

Item ItemFromFlags(uint32_t flags, uintptr_t idOrMenu, std::u16string_view text) {
    Item it;
    it.state = StateFromFlags(flags);
    // The flags decide how idOrMenu is read: ignored for a separator, a handle for a popup,
    // otherwise a command id. Separator wins if both flags are given.
    if (flags & MF_SEPARATOR) {
        it.type = MFT_SEPARATOR;
    } else if (flags & MF_POPUP) {
        it.sub = static_cast<MenuHandle>(idOrMenu);
        if (Menu* m = FindMenu(it.sub)) m->popup = true;
    } else {
        it.id = static_cast<uint32_t>(idOrMenu);
    }
    it.text = std::u16string(text);
    return it;
}

// Fields outside the mask keep their value, which lets the same code fill a new item and change an
// existing one.
void Apply(Item& it, const MenuItemInfo& info) {
    if (info.mask & (MIIM_FTYPE | MIIM_TYPE)) it.type = info.type;
    if (info.mask & MIIM_STATE) it.state = info.state;
    if (info.mask & MIIM_ID) it.id = info.id;
    if (info.mask & MIIM_SUBMENU) {
        it.sub = info.subMenu;
        if (Menu* m = FindMenu(it.sub)) m->popup = true;
    }
    if (info.mask & MIIM_DATA) it.data = info.data;
    // MIIM_TYPE carries type and text together, so it also replaces the text unless the item is a
    // separator. A null text clears it.
    if ((info.mask & MIIM_STRING) || ((info.mask & MIIM_TYPE) && !(info.type & MFT_SEPARATOR)))
        it.text = info.text ? std::u16string(info.text) : std::u16string();
}

int32_t FlagsFromState(uint32_t state) {
    int32_t r = 0;
    if (state & MFS_GRAYED) r |= MF_GRAYED;
    if (state & MFS_CHECKED) r |= MF_CHECKED;
    return r;
}

} // namespace

MenuHandle CreateMenu() {
    MenuHandle h = M().next++;
    M().menus[h] = Menu{};
    return h;
}

MenuHandle CreatePopupMenu() {
    MenuHandle h = CreateMenu();
    M().menus[h].popup = true;
    return h;
}

bool DestroyMenu(MenuHandle h) {
    Menu* m = FindMenu(h);
    if (!m) return false;
    // The submenu handles are copied out first, because erasing the menu destroys its items.
    // Erasing before descending also ends the recursion if a submenu leads back here, since the
    // handle is no longer found.
    std::vector<MenuHandle> subs;
    for (const Item& it : m->items)
        if (it.sub) subs.push_back(it.sub);
    M().menus.erase(h);
    for (MenuHandle s : subs)
        DestroyMenu(s);
    // Windows using this menu as their bar are reset to none, so they do not keep a dead handle.
    for (WindowHandle w : detail::AllWindows())
        if (detail::Window* win = detail::Find(w); win && win->menu == h) {
            win->menu = 0;
            detail::CurrentBackend().MenuChanged(*win);
        }
    return true;
}

bool IsMenu(MenuHandle h) {
    return FindMenu(h) != nullptr;
}

int32_t GetMenuItemCount(MenuHandle h) {
    Menu* m = FindMenu(h);
    return m ? static_cast<int32_t>(m->items.size()) : -1;
}

MenuHandle GetSubMenu(MenuHandle h, int32_t position) {
    Menu* m = FindMenu(h);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
    return m->items[position].sub;
}

int32_t GetMenuItemID(MenuHandle h, int32_t position) {
    Menu* m = FindMenu(h);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return -1;
    const Item& it = m->items[position];
    // A submenu item has no command and gives -1, the same as a bad position.
    return it.sub ? -1 : static_cast<int32_t>(it.id);
}

bool InsertMenuItem(MenuHandle h, uint32_t item, bool byPosition, const MenuItemInfo& info) {
    MenuHandle owner = h;
    size_t index = 0;
    Menu* m = FindMenu(h);
    if (!m) return false;
    // By position, a number past the end appends. By command, the new item goes in front of the
    // one found, which may lie in a submenu; owner then names that menu. If no item is found, it
    // is appended to h.
    if (byPosition) {
        index = std::min<size_t>(item, m->items.size());
    } else if (!FindItem(h, item, false, &owner, &index)) {
        owner = h;
        index = m->items.size();
    }
    Item it;
    Apply(it, info);
    Menu* target = FindMenu(owner);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), it);
    Changed(owner);
    return true;
}

bool SetMenuItemInfo(MenuHandle h, uint32_t item, bool byPosition, const MenuItemInfo& info) {
    MenuHandle owner = h;
    Item* it = FindItem(h, item, byPosition, &owner);
    if (!it) return false;
    Apply(*it, info);
    Changed(owner);
    return true;
}

bool GetMenuItemInfo(MenuHandle h, uint32_t item, bool byPosition, MenuItemInfo* info) {
    Item* it = FindItem(h, item, byPosition);
    if (!it || !info) return false;
    info->type = it->type;
    info->state = it->state;
    info->id = it->id;
    info->subMenu = it->sub;
    info->data = it->data;
    // The plain fields above are filled whatever the mask says; only the text has to be asked for.
    if (info->mask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->buffer && info->cch > 0) {
            size_t n = std::min<size_t>(it->text.size(), info->cch - 1);
            std::copy_n(it->text.data(), n, info->buffer);
            info->buffer[n] = 0;
        }
        // Reports the full length, not what was copied: "Open" with a cch of 3 writes "Op" and
        // sets cch to 4. A caller can ask without a buffer first and then pass that length plus 1.
        info->cch = static_cast<uint32_t>(it->text.size());
    }
    return true;
}

bool AppendMenu(MenuHandle h, uint32_t flags, uintptr_t idOrMenu, std::u16string_view text) {
    Menu* m = FindMenu(h);
    if (!m) return false;
    m->items.push_back(ItemFromFlags(flags, idOrMenu, text));
    Changed(h);
    return true;
}

bool InsertMenu(MenuHandle h, uint32_t position, uint32_t flags, uintptr_t idOrMenu,
                std::u16string_view text) {
    MenuHandle owner = h;
    size_t index = 0;
    Menu* m = FindMenu(h);
    if (!m) return false;
    if (flags & MF_BYPOSITION)
        index = std::min<size_t>(position, m->items.size());
    else if (!FindItem(h, position, false, &owner, &index))
        index = m->items.size(), owner = h;
    Menu* target = FindMenu(owner);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index),
                         ItemFromFlags(flags & ~MF_BYPOSITION, idOrMenu, text));
    Changed(owner);
    return true;
}

namespace {
bool Remove(MenuHandle h, uint32_t item, uint32_t flags, bool destroySub) {
    MenuHandle owner = h;
    size_t index = 0;
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0, &owner, &index);
    if (!it) return false;
    // Read before the erase, which invalidates the item pointer.
    MenuHandle sub = it->sub;
    Menu* m = FindMenu(owner);
    m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(index));
    Changed(owner);
    if (destroySub && sub) DestroyMenu(sub);
    return true;
}
} // namespace

// Detaches the item but leaves its submenu alive, so the caller can attach it elsewhere or must
// destroy it.
bool RemoveMenu(MenuHandle h, uint32_t item, uint32_t flags) {
    return Remove(h, item, flags, false);
}
// Also destroys the item's submenu with everything below it; handles to those menus are dead
// afterwards.
bool DeleteMenu(MenuHandle h, uint32_t item, uint32_t flags) {
    return Remove(h, item, flags, true);
}

// Returns the earlier state, MF_GRAYED or 0, or -1 if there is no such item. Flags with neither
// MF_GRAYED nor MF_DISABLED enable the item.
int32_t EnableMenuItem(MenuHandle h, uint32_t item, uint32_t flags) {
    MenuHandle owner = h;
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (!it) return -1;
    int32_t old = FlagsFromState(it->state) & MF_GRAYED;
    if (flags & (MF_GRAYED | MF_DISABLED))
        it->state |= MFS_GRAYED;
    else
        it->state &= ~MFS_GRAYED;
    Changed(owner);
    return old;
}

int32_t CheckMenuItem(MenuHandle h, uint32_t item, uint32_t flags) {
    MenuHandle owner = h;
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (!it) return -1;
    int32_t old = FlagsFromState(it->state) & MF_CHECKED;
    if (flags & MF_CHECKED)
        it->state |= MFS_CHECKED;
    else
        it->state &= ~MFS_CHECKED;
    Changed(owner);
    return old;
}

// A missing item gives -1, in which every bit is set, so callers must rule that out before testing
// single flags.
int32_t GetMenuState(MenuHandle h, uint32_t item, uint32_t flags) {
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0);
    if (!it) return -1;
    int32_t r = FlagsFromState(it->state);
    if (it->type & MFT_SEPARATOR) r |= MF_SEPARATOR;
    // The submenu's item count goes above the low byte: three items add 0x300 to the flags.
    if (it->sub) r |= MF_POPUP | (GetMenuItemCount(it->sub) << 8);
    return r;
}

std::u16string GetMenuString(MenuHandle h, uint32_t item, uint32_t flags) {
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0);
    return it ? it->text : std::u16string();
}

bool SetMenuItemText(MenuHandle h, uint32_t item, uint32_t flags, std::u16string_view text) {
    MenuHandle owner = h;
    Item* it = FindItem(h, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (!it) return false;
    it->text = std::u16string(text);
    Changed(owner);
    return true;
}

bool SetMenu(WindowHandle w, MenuHandle menu) {
    detail::Window* win = detail::Find(w);
    // Child windows cannot have a menu bar. A menu of 0 is allowed and takes the bar away; the
    // former menu is not destroyed and stays with the caller.
    if (!win || (win->style & WS_CHILD) || (menu && !IsMenu(menu))) return false;
    win->menu = menu;
    if (Menu* m = FindMenu(menu)) m->popup = false;
    detail::CurrentBackend().MenuChanged(*win);
    return true;
}

MenuHandle GetMenu(WindowHandle w) {
    detail::Window* win = detail::Find(w);
    return win ? win->menu : 0;
}

bool DrawMenuBar(WindowHandle w) {
    detail::Window* win = detail::Find(w);
    if (!win) return false;
    detail::CurrentBackend().MenuChanged(*win);
    return true;
}

std::vector<WindowHandle> WindowsShowingMenu(MenuHandle menu) {
    std::vector<WindowHandle> out;
    for (WindowHandle w : detail::AllWindows())
        if (detail::Window* win = detail::Find(w); win && win->menu && Contains(win->menu, menu))
            out.push_back(w);
    return out;
}

uint32_t TrackPopupMenu(MenuHandle menu, uint32_t flags, int32_t x, int32_t y, WindowHandle owner) {
    detail::Window* win = detail::Find(owner);
    if (!win || !IsMenu(menu)) return 0;
    SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
    uint32_t cmd = 0;
    // The owner is looked up again, since its handler for the message just sent may have destroyed
    // it.
    if ((win = detail::Find(owner))) cmd = detail::CurrentBackend().TrackPopupMenu(menu, Point{x, y}, *win);
    if (cmd) {
        // The choice is checked against the menu once more, so an id that is absent or greyed
        // counts as nothing chosen.
        Item* it = FindItem(menu, cmd, false);
        if (!it || (it->state & MFS_GRAYED)) cmd = 0;
    }
    SendMessage(owner, WM_EXITMENULOOP, 1, 0);
    // With TPM_RETURNCMD the caller gets the id and no WM_COMMAND is sent. Otherwise the command
    // is posted, not sent, so the owner handles it from its queue, after WM_EXITMENULOOP.
    if (flags & TPM_RETURNCMD) return cmd;
    if (cmd && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MakeWParam(cmd, 0), 0);
    return cmd ? 1 : 0;
}

AccelHandle CreateAcceleratorTable(const Accel* entries, int32_t count) {
    if (!entries || count <= 0) return 0;
    AccelHandle h = M().nextAccel++;
    // The entries are copied, so the caller's array need not outlive this call.
    M().accels[h] = std::vector<Accel>(entries, entries + count);
    return h;
}

bool DestroyAcceleratorTable(AccelHandle table) {
    return M().accels.erase(table) > 0;
}

std::vector<Accel> CopyAcceleratorTable(AccelHandle table) {
    auto it = M().accels.find(table);
    return it == M().accels.end() ? std::vector<Accel>{} : it->second;
}

// True means that the message has been used up and must not be dispatched as an ordinary key.
bool TranslateAccelerator(WindowHandle w, AccelHandle table, const Message* msg) {
    auto found = M().accels.find(table);
    if (!msg || found == M().accels.end() || !detail::Find(w)) return false;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg) return false;
    uint8_t mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
    // WM_SYSKEYDOWN counts as Alt even when the key state does not show it.
    if (GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN) mods |= FALT;
    for (const Accel& a : found->second) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so one keystroke is not compared under the wrong meaning of wParam.
        if (virt != keyDown || a.key != msg->wParam) continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries compare only Alt, because Shift is already part of the character.
        if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
        if (!virt && (a.fVirt & FALT) != (mods & FALT)) continue;
        // A command whose menu item is greyed is swallowed, as a menu click on it would be.
        MenuHandle bar = GetMenu(w);
        // A command without a menu item gives -1, which also has the MF_GRAYED bit; the second
        // test keeps such accelerators working.
        if (bar && (GetMenuState(bar, a.cmd, MF_BYCOMMAND) & MF_GRAYED) &&
            GetMenuState(bar, a.cmd, MF_BYCOMMAND) != -1)
            return true;
        // The 1 in the high word marks an accelerator, where a menu choice has 0. The loop must
        // end after this, as the handler may destroy the table being walked.
        SendMessage(w, WM_COMMAND, MakeWParam(a.cmd, 1), 0);
        return true;
    }
    return false;
}

} // namespace platform::ui
