// Key events to virtual keys: every key a key table can name (frame::KeyName) is reached from the keysyms
// a US and a Japanese keyboard give, and on the Japanese one each printed key gives the virtual key whose
// name is its label.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <set>
#include <string>
#include <vector>

#include "frame/key_table.h"
#include "platform/base/strings.h"
#include "platform/ui/key_map.h"
#include "platform/ui/messages.h"

namespace {

using platform::ui::VirtualKeyOfKeysym;
namespace ui = platform::ui;

struct Row {
    const char* what;
    uint32_t keysym, base, shifted;
    uint32_t vk;
    const char16_t* name; // frame::KeyName of vk
};

// Keys that are not printed characters, as the event gives them (the key's own keysyms beside).
const std::vector<Row>& FunctionRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            {"BackSpace", GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace, ui::VK_BACK, u"BS"},
            {"Tab", GDK_KEY_Tab, GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab, ui::VK_TAB, u"Tab"},
            {"Shift+Tab", GDK_KEY_ISO_Left_Tab, GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab, ui::VK_TAB, u"Tab"},
            {"Return", GDK_KEY_Return, GDK_KEY_Return, 0, ui::VK_RETURN, u"Enter"},
            {"keypad Enter", GDK_KEY_KP_Enter, GDK_KEY_KP_Enter, 0, ui::VK_RETURN, u"Enter"},
            {"Pause", GDK_KEY_Pause, GDK_KEY_Pause, GDK_KEY_Break, ui::VK_PAUSE, u"Pause"},
            {"Escape", GDK_KEY_Escape, GDK_KEY_Escape, 0, ui::VK_ESCAPE, u"Esc"},
            {"space", GDK_KEY_space, GDK_KEY_space, 0, ui::VK_SPACE, u"Space"},
            {"Page Up", GDK_KEY_Page_Up, GDK_KEY_Page_Up, 0, ui::VK_PRIOR, u"PgUp"},
            {"Page Down", GDK_KEY_Page_Down, GDK_KEY_Page_Down, 0, ui::VK_NEXT, u"PgDn"},
            {"End", GDK_KEY_End, GDK_KEY_End, 0, ui::VK_END, u"End"},
            {"Home", GDK_KEY_Home, GDK_KEY_Home, 0, ui::VK_HOME, u"Home"},
            {"Left", GDK_KEY_Left, GDK_KEY_Left, 0, ui::VK_LEFT, u"Left"},
            {"Up", GDK_KEY_Up, GDK_KEY_Up, 0, ui::VK_UP, u"Up"},
            {"Right", GDK_KEY_Right, GDK_KEY_Right, 0, ui::VK_RIGHT, u"Right"},
            {"Down", GDK_KEY_Down, GDK_KEY_Down, 0, ui::VK_DOWN, u"Down"},
            {"Insert", GDK_KEY_Insert, GDK_KEY_Insert, 0, ui::VK_INSERT, u"Ins"},
            {"Delete", GDK_KEY_Delete, GDK_KEY_Delete, 0, ui::VK_DELETE, u"Del"},
            // The keypad without Num Lock moves; with it, it gives its digits.
            {"keypad End", GDK_KEY_KP_End, GDK_KEY_KP_End, GDK_KEY_KP_1, ui::VK_END, u"End"},
            {"keypad Home", GDK_KEY_KP_Home, GDK_KEY_KP_Home, GDK_KEY_KP_7, ui::VK_HOME, u"Home"},
            {"keypad Page Down", GDK_KEY_KP_Page_Down, GDK_KEY_KP_Page_Down, GDK_KEY_KP_3, ui::VK_NEXT,
             u"PgDn"},
            {"keypad Delete", GDK_KEY_KP_Delete, GDK_KEY_KP_Delete, GDK_KEY_KP_Decimal, ui::VK_DELETE,
             u"Del"},
            {"keypad *", GDK_KEY_KP_Multiply, GDK_KEY_KP_Multiply, 0, ui::VK_MULTIPLY, u"Num*"},
            {"keypad +", GDK_KEY_KP_Add, GDK_KEY_KP_Add, 0, ui::VK_ADD, u"Num+"},
            {"keypad ,", GDK_KEY_KP_Separator, GDK_KEY_KP_Separator, 0, ui::VK_SEPARATOR, u"Num,"},
            {"keypad -", GDK_KEY_KP_Subtract, GDK_KEY_KP_Subtract, 0, ui::VK_SUBTRACT, u"Num-"},
            {"keypad .", GDK_KEY_KP_Decimal, GDK_KEY_KP_Delete, GDK_KEY_KP_Decimal, ui::VK_DECIMAL, u"Num."},
            {"keypad /", GDK_KEY_KP_Divide, GDK_KEY_KP_Divide, 0, ui::VK_DIVIDE, u"Num/"},
        };
        static const char* const digits[] = {"keypad 0", "keypad 1", "keypad 2", "keypad 3", "keypad 4",
                                             "keypad 5", "keypad 6", "keypad 7", "keypad 8", "keypad 9"};
        static const char16_t* const numNames[] = {u"Num0", u"Num1", u"Num2", u"Num3", u"Num4",
                                                   u"Num5", u"Num6", u"Num7", u"Num8", u"Num9"};
        for (uint32_t d = 0; d <= 9; ++d)
            r.push_back({digits[d], GDK_KEY_KP_0 + d, 0, GDK_KEY_KP_0 + d, ui::VK_NUMPAD0 + d, numNames[d]});
        // The rows point into these.
        static std::vector<std::string> fLabels(24);
        static std::vector<std::u16string> fNames(24);
        for (uint32_t f = 1; f <= 24; ++f) {
            fLabels[f - 1] = "F" + std::to_string(f);
            fNames[f - 1] = platform::Utf8ToUtf16(fLabels[f - 1]);
            r.push_back({fLabels[f - 1].c_str(), GDK_KEY_F1 + f - 1, GDK_KEY_F1 + f - 1, 0, ui::VK_F1 + f - 1,
                         fNames[f - 1].c_str()});
        }
        return r;
    }();
    return rows;
}

// Printed keys: the US row and the Japanese (JIS) row, each key by its unshifted and shifted keysyms,
// pressed alone and with Shift.
struct Printed {
    const char* what;
    uint32_t base, shifted;
    uint32_t vk;
    const char16_t* name;
};

const Printed kUs[] = {
    {"US ;:", GDK_KEY_semicolon, GDK_KEY_colon, ui::VK_OEM_1, u":"},
    {"US =+", GDK_KEY_equal, GDK_KEY_plus, ui::VK_OEM_PLUS, u";"},
    {"US ,<", GDK_KEY_comma, GDK_KEY_less, ui::VK_OEM_COMMA, u","},
    {"US -_", GDK_KEY_minus, GDK_KEY_underscore, ui::VK_OEM_MINUS, u"-"},
    {"US .>", GDK_KEY_period, GDK_KEY_greater, ui::VK_OEM_PERIOD, u"."},
    {"US /?", GDK_KEY_slash, GDK_KEY_question, ui::VK_OEM_2, u"/"},
    {"US `~", GDK_KEY_grave, GDK_KEY_asciitilde, ui::VK_OEM_3, u"@"},
    {"US [{", GDK_KEY_bracketleft, GDK_KEY_braceleft, ui::VK_OEM_4, u"["},
    {"US \\|", GDK_KEY_backslash, GDK_KEY_bar, ui::VK_OEM_5, u"\\"},
    {"US ]}", GDK_KEY_bracketright, GDK_KEY_braceright, ui::VK_OEM_6, u"]"},
    {"US '\"", GDK_KEY_apostrophe, GDK_KEY_quotedbl, ui::VK_OEM_7, u"^"},
    {"US 1!", '1', GDK_KEY_exclam, '1', u"1"},
    {"US 2@", '2', GDK_KEY_at, '2', u"2"},
};

// On the Japanese keyboard the names are the keys' own labels.
const Printed kJis[] = {
    {"JIS ;+", GDK_KEY_semicolon, GDK_KEY_plus, ui::VK_OEM_PLUS, u";"},
    {"JIS :*", GDK_KEY_colon, GDK_KEY_asterisk, ui::VK_OEM_1, u":"},
    {"JIS @`", GDK_KEY_at, GDK_KEY_grave, ui::VK_OEM_3, u"@"},
    {"JIS [{", GDK_KEY_bracketleft, GDK_KEY_braceleft, ui::VK_OEM_4, u"["},
    {"JIS ]}", GDK_KEY_bracketright, GDK_KEY_braceright, ui::VK_OEM_6, u"]"},
    {"JIS ^~", GDK_KEY_asciicircum, GDK_KEY_asciitilde, ui::VK_OEM_7, u"^"},
    {"JIS ¥|", GDK_KEY_backslash, GDK_KEY_bar, ui::VK_OEM_5, u"\\"},
    {"JIS ¥| (yen)", GDK_KEY_yen, GDK_KEY_bar, ui::VK_OEM_5, u"\\"},
    {"JIS \\_", GDK_KEY_backslash, GDK_KEY_underscore, ui::VK_OEM_102, u"＼"},
    {"JIS -=", GDK_KEY_minus, GDK_KEY_equal, ui::VK_OEM_MINUS, u"-"},
    {"JIS ,<", GDK_KEY_comma, GDK_KEY_less, ui::VK_OEM_COMMA, u","},
    {"JIS .>", GDK_KEY_period, GDK_KEY_greater, ui::VK_OEM_PERIOD, u"."},
    {"JIS /?", GDK_KEY_slash, GDK_KEY_question, ui::VK_OEM_2, u"/"},
    {"JIS 2\"", '2', GDK_KEY_quotedbl, '2', u"2"},
    {"JIS 7'", '7', GDK_KEY_apostrophe, '7', u"7"},
};

TEST(KeyMap, EveryNamedKeyComesFromItsKeysyms) {
    std::set<uint32_t> reached;
    for (const Row& r : FunctionRows()) {
        SCOPED_TRACE(r.what);
        const uint32_t vk = VirtualKeyOfKeysym(r.keysym, r.base, r.shifted);
        EXPECT_EQ(vk, r.vk);
        EXPECT_EQ(frame::KeyName(static_cast<uint16_t>(vk)), std::u16string_view(r.name));
        reached.insert(vk);
    }
    for (uint32_t c = 0; c < 26; ++c) {
        // A letter alone, with Shift (or Caps Lock) and with Ctrl.
        EXPECT_EQ(VirtualKeyOfKeysym('a' + c, 'a' + c, 'A' + c), 'A' + c);
        EXPECT_EQ(VirtualKeyOfKeysym('A' + c, 'a' + c, 'A' + c), 'A' + c);
        EXPECT_EQ(frame::KeyName(static_cast<uint16_t>('A' + c)),
                  std::u16string(1, static_cast<char16_t>(u'A' + c)));
        reached.insert('A' + c);
    }
    for (uint32_t d = 0; d <= 9; ++d) {
        EXPECT_EQ(VirtualKeyOfKeysym('0' + d, '0' + d, 0), '0' + d);
        reached.insert('0' + d);
    }
    auto printed = [&](const Printed& p) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(VirtualKeyOfKeysym(p.base, p.base, p.shifted), p.vk) << "alone";
        EXPECT_EQ(VirtualKeyOfKeysym(p.shifted, p.base, p.shifted), p.vk) << "with Shift";
        EXPECT_EQ(frame::KeyName(static_cast<uint16_t>(p.vk)), std::u16string_view(p.name));
        reached.insert(p.vk);
    };
    for (const Printed& p : kUs)
        printed(p);
    for (const Printed& p : kJis)
        printed(p);
    // Every key a key table can name, the mouse buttons and the tilt wheel aside, was reached.
    for (uint32_t vk = 0; vk < 256; ++vk) {
        if (frame::KeyName(static_cast<uint16_t>(vk)).empty() || vk == 1 || vk == 2 || vk == 4 || vk == 14 ||
            vk == 15)
            continue;
        EXPECT_TRUE(reached.count(vk)) << "no key gives " << vk << " "
                                       << platform::Utf16ToUtf8(frame::KeyName(static_cast<uint16_t>(vk)));
    }
}

// The Japanese row's keys against the US keys that print the same characters: zoom in (Ctrl with the
// key table's 187) is JIS ;+ and US =+, never the ; of a US keyboard nor JIS :*.
TEST(KeyMap, TheSameCharacterOnTheTwoRowsGivesEachKeysOwnVirtualKey) {
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_semicolon, GDK_KEY_semicolon, GDK_KEY_plus), ui::VK_OEM_PLUS);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_semicolon, GDK_KEY_semicolon, GDK_KEY_colon), ui::VK_OEM_1);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_colon, GDK_KEY_colon, GDK_KEY_asterisk), ui::VK_OEM_1);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_equal, GDK_KEY_equal, GDK_KEY_plus), ui::VK_OEM_PLUS);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_equal, GDK_KEY_minus, GDK_KEY_equal), ui::VK_OEM_MINUS);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_grave, GDK_KEY_at, GDK_KEY_grave), ui::VK_OEM_3);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_at, '2', GDK_KEY_at), '2');
    // A keysym whose key the layout does not say: the US key that prints it.
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_semicolon, 0, 0), ui::VK_OEM_1);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_plus, 0, 0), ui::VK_OEM_PLUS);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_End, 0, 0), ui::VK_END);
    EXPECT_EQ(VirtualKeyOfKeysym(GDK_KEY_kana_A, GDK_KEY_kana_A, 0), 0u);
}

} // namespace
