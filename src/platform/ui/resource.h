// Resources as data: dialog templates (positions and sizes in dialog units), menus, accelerator tables
// and string tables, registered by id at start-up (the programs' own tables live in src/resources/) and
// loaded by id. Registering an id again replaces the entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

// Control classes a template may name (compared without case).
inline constexpr char16_t kButtonClass[] = u"BUTTON";
inline constexpr char16_t kEditClass[] = u"EDIT";
inline constexpr char16_t kStaticClass[] = u"STATIC";
inline constexpr char16_t kComboBoxClass[] = u"COMBOBOX";
inline constexpr char16_t kListBoxClass[] = u"LISTBOX";
inline constexpr char16_t kListViewClass[] = u"SysListView32";
inline constexpr char16_t kUpDownClass[] = u"msctls_updown32";
inline constexpr char16_t kTrackBarClass[] = u"msctls_trackbar32";
inline constexpr char16_t kProgressClass[] = u"msctls_progress32";
inline constexpr char16_t kTabClass[] = u"SysTabControl32";
inline constexpr char16_t kTooltipClass[] = u"tooltips_class32";
inline constexpr char16_t kScrollBarClass[] = u"SCROLLBAR";
inline constexpr char16_t kRichEditClass[] = u"RICHEDIT";
inline constexpr char16_t kDialogClass[] = u"#32770";

struct ControlTemplate {
    int32_t id = -1;
    std::u16string className;
    std::u16string text;
    int16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    uint32_t style = 0;                   // WS_CHILD is implied
    uint32_t exStyle = 0;
};

struct DialogTemplate {
    uint32_t id = 0;
    std::u16string caption;
    int16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    uint32_t exStyle = 0;
    uint16_t pointSize = 9;
    std::u16string face;
    std::vector<ControlTemplate> controls;
};

struct MenuTemplateItem {
    uint32_t id = 0;     // command id (0 for separators and popups)
    std::u16string text; // empty with MF_SEPARATOR
    uint32_t flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_CHECKED; popups have items
    std::vector<MenuTemplateItem> items;
};

struct MenuTemplate {
    uint32_t id = 0;
    std::vector<MenuTemplateItem> items;
};

struct AcceleratorTemplate {
    uint32_t id = 0;
    std::vector<Accel> entries;
};

// Shorthands for template controls with the styles their kind always has.
ControlTemplate PushButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                           uint32_t style = 0);
ControlTemplate DefPushButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              uint32_t style = 0);
ControlTemplate CheckBox(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         uint32_t style = 0);
ControlTemplate RadioButton(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                            uint32_t style = 0);
ControlTemplate GroupBox(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy);
ControlTemplate Label(int32_t id, std::u16string text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style = 0);
ControlTemplate EditBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate ComboBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate ListBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate Control(int32_t id, std::u16string className, std::u16string text, int16_t x, int16_t y,
                        int16_t cx, int16_t cy, uint32_t style = 0);

void AddDialogTemplate(DialogTemplate t);
const DialogTemplate* FindDialogTemplate(uint32_t id);
void AddMenuTemplate(MenuTemplate t);
MenuHandle LoadMenu(uint32_t id); // a fresh menu tree each call; 0 when unknown
MenuHandle MenuFromTemplate(const std::vector<MenuTemplateItem>& items, bool popup);
void AddAcceleratorTemplate(AcceleratorTemplate t);
AccelHandle LoadAccelerators(uint32_t id);
void AddString(uint32_t id, std::u16string text);
std::u16string LoadString(uint32_t id); // empty when unknown

} // namespace platform::ui
