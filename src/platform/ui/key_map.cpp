/*
 * Turns a GDK keysym into a virtual key code by trying three lookups in order and taking the first
 * result that is not 0. Keys known by their function, such as the arrows and the keypad, are
 * settled from the keysym alone. Otherwise the key is judged by the characters the layout prints
 * on it and, when those are unknown or unmatched, by the character the event itself gave. The
 * lookups share no state, so 0 is their one sign of no match, and it passes on to the next step
 * and finally to the caller.
 */
#include "platform/ui/key_map.h"

#include <gdk/gdkkeysyms.h>

#include "platform/ui/messages.h"

namespace platform::ui {
namespace {

// Keys that are not printed characters go by what they give: the keypad's by Num Lock.
uint32_t FunctionKey(uint32_t k) {
    // Both ranges are contiguous in GDK and in the virtual keys, so the offset carries over:
    // GDK_KEY_F5 lies 4 past F1 and gives VK_F1 + 4, which is VK_F5.
    if (k >= GDK_KEY_F1 && k <= GDK_KEY_F24) return VK_F1 + (k - GDK_KEY_F1);
    if (k >= GDK_KEY_KP_0 && k <= GDK_KEY_KP_9) return VK_NUMPAD0 + (k - GDK_KEY_KP_0);
    switch (k) {
    case GDK_KEY_BackSpace:
        return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    // Left and right modifiers fold into one code here, so the result cannot tell which side was
    // pressed.
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return VK_MENU;
    case GDK_KEY_Pause:
        return VK_PAUSE;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_KP_Space:
        return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
        return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return VK_DELETE;
    case GDK_KEY_KP_Multiply:
        return VK_MULTIPLY;
    case GDK_KEY_KP_Add:
        return VK_ADD;
    case GDK_KEY_KP_Separator:
        return VK_SEPARATOR;
    case GDK_KEY_KP_Subtract:
        return VK_SUBTRACT;
    case GDK_KEY_KP_Decimal:
        return VK_DECIMAL;
    case GDK_KEY_KP_Divide:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

// The printed key by its unshifted and shifted characters: where the US and the Japanese rows put the
// same character on different keys (; and : , = , ' and ^ , \ twice) the pair tells the keys apart.
uint32_t PrintedKey(uint32_t base, uint32_t shifted) {
    // Virtual keys for letters have the codes of the capitals, so 'a' (0x61) becomes 'A' (0x41)
    // and case makes no difference.
    if (base >= 'a' && base <= 'z') return base - 'a' + 'A';
    if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) return base;
    switch (base) {
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_semicolon:
        return shifted == GDK_KEY_plus ? VK_OEM_PLUS : VK_OEM_1; // JIS ;+ , US ;:
    case GDK_KEY_colon:
        return VK_OEM_1; // JIS :*
    case GDK_KEY_equal:
        return VK_OEM_PLUS; // US =+
    case GDK_KEY_minus:
        return VK_OEM_MINUS; // US -_ , JIS -=
    case GDK_KEY_comma:
        return VK_OEM_COMMA;
    case GDK_KEY_period:
        return VK_OEM_PERIOD;
    case GDK_KEY_slash:
        return VK_OEM_2;
    case GDK_KEY_grave:
    case GDK_KEY_at:
        return VK_OEM_3; // US `~ , JIS @`
    case GDK_KEY_bracketleft:
        return VK_OEM_4;
    case GDK_KEY_backslash:
        return shifted == GDK_KEY_underscore ? VK_OEM_102 : VK_OEM_5; // JIS \_ ; US \| , JIS ¥|
    case GDK_KEY_yen:
        return VK_OEM_5;
    case GDK_KEY_bracketright:
        return VK_OEM_6;
    case GDK_KEY_apostrophe:
    case GDK_KEY_asciicircum:
        return VK_OEM_7; // US '" , JIS ^~
    default:
        return 0;
    }
}

// A character whose key the layout does not say: the key of a US keyboard that prints it.
uint32_t UsKeyOfCharacter(uint32_t k) {
    // A shifted value of 0 equals neither '+' nor '_', so ';' gives VK_OEM_1 and a backslash gives
    // VK_OEM_5 here.
    if (uint32_t vk = PrintedKey(k, 0)) return vk;
    switch (k) {
    case GDK_KEY_colon:
        return VK_OEM_1;
    case GDK_KEY_plus:
        return VK_OEM_PLUS;
    case GDK_KEY_less:
        return VK_OEM_COMMA;
    case GDK_KEY_underscore:
        return VK_OEM_MINUS;
    case GDK_KEY_greater:
        return VK_OEM_PERIOD;
    case GDK_KEY_question:
        return VK_OEM_2;
    case GDK_KEY_asciitilde:
        return VK_OEM_3;
    case GDK_KEY_braceleft:
        return VK_OEM_4;
    case GDK_KEY_bar:
        return VK_OEM_5;
    case GDK_KEY_braceright:
        return VK_OEM_6;
    case GDK_KEY_quotedbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}

} // namespace

uint32_t VirtualKeyOfKeysym(uint32_t keysym, uint32_t base, uint32_t shifted) {
    // The keysym alone decides at this step, so the keypad follows Num Lock: KP_7 gives
    // VK_NUMPAD7, while KP_Home from the same key gives VK_HOME.
    if (uint32_t vk = FunctionKey(keysym)) return vk;
    if (uint32_t vk = base ? PrintedKey(base, shifted) : 0) return vk;
    // Reached when base is 0 and also when PrintedKey does not list base; a keysym of '?' then
    // still gives VK_OEM_2.
    return UsKeyOfCharacter(keysym);
}

} // namespace platform::ui
