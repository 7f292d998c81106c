// The resource registry.
#include "platform/ui/resource.h"

#include <map>

namespace platform::ui {
namespace {

// Keeps four tables keyed by id for the life of the process, for dialogs, menus, accelerators and
// strings. The Add functions move an entry in, and the Find and Load functions look it up later,
// so registration has to come before the first lookup. Dialog templates are handed out by pointer
// into the table and strings by copy, while menus and accelerator tables are built anew from their
// template at each load. The control helpers do not touch the tables: they go through Make to fill
// in the entries that a dialog template lists.
struct Registry {
    std::map<uint32_t, DialogTemplate> dialogs;
    std::map<uint32_t, MenuTemplate> menus;
    std::map<uint32_t, AcceleratorTemplate> accels;
    std::map<uint32_t, std::u16string> strings;
};

// The static is built on first use, so entries can be registered from static initialisers in other
// files, whatever order those run in.
Registry& R() {
    static Registry r;
    return r;
}

// WS_CHILD and WS_VISIBLE are added to whatever the caller passes; for a control that starts
// hidden, clear WS_VISIBLE in the returned struct. exStyle keeps its default of 0.
ControlTemplate Make(int32_t id, const char16_t* cls, std::u16string text, int16_t x, int16_t y, int16_t cx,
                     int16_t cy, uint32_t style) {
    ControlTemplate c;
    c.id = id;
    c.className = cls;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.style = WS_CHILD | WS_VISIBLE | style;
    return c;
}

} // namespace

ControlTemplate PushButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                           uint32_t style) {
    return Make(id, kButtonClass, std::move(text), x, y, cx, cy, WS_TABSTOP | 0x0 /*BS_PUSHBUTTON*/ | style);
}
ControlTemplate DefPushButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              uint32_t style) {
    // The button kind is a number in the low four bits of the style, not a set of flags: 0x1 here
    // combined with a caller's 0x2 would give 0x3, a check box. Callers should pass only bits
    // above those.
    return Make(id, kButtonClass, std::move(text), x, y, cx, cy,
                WS_TABSTOP | 0x1 /*BS_DEFPUSHBUTTON*/ | style);
}
ControlTemplate CheckBox(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         uint32_t style) {
    return Make(id, kButtonClass, std::move(text), x, y, cx, cy,
                WS_TABSTOP | 0x3 /*BS_AUTOCHECKBOX*/ | style);
}
ControlTemplate RadioButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                            uint32_t style) {
    // Unlike the other buttons this one gets no WS_TABSTOP; a caller who wants Tab to stop here
    // passes it in `style`.
    return Make(id, kButtonClass, std::move(text), x, y, cx, cy, 0x9 /*BS_AUTORADIOBUTTON*/ | style);
}
ControlTemplate GroupBox(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return Make(id, kButtonClass, std::move(text), x, y, cx, cy, 0x7 /*BS_GROUPBOX*/);
}
ControlTemplate Label(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style) {
    return Make(id, kStaticClass, std::move(text), x, y, cx, cy, style);
}
ControlTemplate EditBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
    return Make(id, kEditClass, u"", x, y, cx, cy, WS_TABSTOP | WS_BORDER | style);
}
ControlTemplate ComboBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
    return Make(id, kComboBoxClass, u"", x, y, cx, cy, WS_TABSTOP | style);
}
ControlTemplate ListBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
    return Make(id, kListBoxClass, u"", x, y, cx, cy, WS_TABSTOP | WS_BORDER | style);
}
ControlTemplate Control(int32_t id, std::u16string className, std::u16string text, int16_t x, int16_t y,
                        int16_t cx, int16_t cy, uint32_t style) {
    // Make takes the class as a bare pointer, so it gets a placeholder and the owned string is
    // moved in afterwards. WS_TABSTOP is left to the caller.
    ControlTemplate c = Make(id, u"", std::move(text), x, y, cx, cy, style);
    c.className = std::move(className);
    return c;
}

void AddDialogTemplate(DialogTemplate t) {
    // std::move is only a cast here: the contents leave t inside the assignment, after t.id has
    // picked the slot.
    R().dialogs[t.id] = std::move(t);
}

// The pointer stays valid while other ids are added, since map nodes do not move. Registering the
// same id again overwrites the template in place, so a held pointer then shows the new contents,
// but pointers into its old controls are dead.
const DialogTemplate* FindDialogTemplate(uint32_t id) {
    auto it = R().dialogs.find(id);
    return it == R().dialogs.end() ? nullptr : &it->second;
}

void AddMenuTemplate(MenuTemplate t) {
    R().menus[t.id] = std::move(t);
}

MenuHandle MenuFromTemplate(const std::vector<MenuTemplateItem>& items, bool popup) {
    MenuHandle m = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuTemplateItem& it : items) {
        // Children alone make an item a submenu; an empty submenu needs MF_POPUP to be told from a
        // command.
        if (!it.items.empty() || (it.flags & MF_POPUP)) {
            MenuHandle sub = MenuFromTemplate(it.items, true);
            // With MF_POPUP the id argument carries the submenu's handle, so it.id is not used.
            // Only the grayed and checked bits pass through: MF_GRAYED on an item with children
            // becomes MF_POPUP | MF_GRAYED.
            AppendMenu(m, MF_POPUP | (it.flags & (MF_GRAYED | MF_CHECKED)), static_cast<uintptr_t>(sub),
                       it.text);
        } else {
            AppendMenu(m, it.flags, it.id, it.text);
        }
    }
    return m;
}

MenuHandle LoadMenu(uint32_t id) {
    auto it = R().menus.find(id);
    return it == R().menus.end() ? 0 : MenuFromTemplate(it->second.items, false);
}

void AddAcceleratorTemplate(AcceleratorTemplate t) {
    R().accels[t.id] = std::move(t);
}

AccelHandle LoadAccelerators(uint32_t id) {
    auto it = R().accels.find(id);
    // A table without entries answers 0 like an unknown id, so no accelerator table of size 0 is
    // requested.
    if (it == R().accels.end() || it->second.entries.empty()) return 0;
    return CreateAcceleratorTable(it->second.entries.data(), static_cast<int32_t>(it->second.entries.size()));
}

void AddString(uint32_t id, std::u16string text) {
    R().strings[id] = std::move(text);
}

std::u16string LoadString(uint32_t id) {
    auto it = R().strings.find(id);
    // An id registered with an empty text cannot be told from an unknown one.
    return it == R().strings.end() ? std::u16string() : it->second;
}

} // namespace platform::ui
