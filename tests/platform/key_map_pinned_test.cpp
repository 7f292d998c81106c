// The virtual key of every keysym the key events can give, pinned whole: each row a digest of its whole
// mapping, the count of keysyms that reach a key and a readable sample, so that a slip in one case of the
// mapping moves a row and the failure lists every key the row reaches now.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <string>

#include "../support/text_digest.h"
#include "frame/key_table.h"
#include "platform/base/strings.h"
#include "platform/ui/key_map.h"

namespace {

using platform::ui::VirtualKeyOfKeysym;
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

struct Figures {
    int reached = 0;
    uint64_t digest = 0;
    std::string sample, shown;
};

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// The key as its name, or its code when it has none.
std::string Key(uint32_t vk) {
    const std::u16string_view name = frame::KeyName(static_cast<uint16_t>(vk));
    return name.empty() ? "#" + Hex(vk) : platform::Utf16ToUtf8(std::u16string(name));
}

struct Mapper {
    Figures f;
    TextDigest d;
    void Add(const std::string& what, uint32_t vk, bool sample) {
        d.Add(vk);
        if (!vk) return;
        ++f.reached;
        const std::string line = what + "=" + Key(vk);
        f.shown += "  " + line + "\n";
        if (sample) f.sample += (f.sample.empty() ? "" : " ") + line;
    }
    Figures Done() {
        f.digest = d.value();
        return f;
    }
};

// Every keysym of the Latin-1 and the function-key pages, and the other characters a Japanese layout
// gives, as the event alone gives them (no layout known).
Figures WithoutLayout() {
    Mapper m;
    auto one = [&](uint32_t k) {
        m.Add(Hex(k), VirtualKeyOfKeysym(k, 0, 0),
              k == GDK_KEY_plus || k == GDK_KEY_F24 || k == GDK_KEY_KP_9);
    };
    for (uint32_t k = 0; k <= 0x1FF; ++k)
        one(k);
    for (uint32_t k = 0xFE00; k <= 0xFFFF; ++k)
        one(k);
    for (uint32_t k :
         {GDK_KEY_yen, GDK_KEY_overline, GDK_KEY_kana_A, GDK_KEY_Kanji, GDK_KEY_Muhenkan, GDK_KEY_Henkan,
          GDK_KEY_Hiragana_Katakana, GDK_KEY_Zenkaku_Hankaku, GDK_KEY_Eisu_toggle})
        one(k);
    return m.Done();
}

// Every printable ASCII key and the yen key of a layout by its first two keysyms, pressed alone and with
// Shift (what the event gives: the base or the shifted keysym).
Figures ByLayout() {
    Mapper m;
    auto keys = [](auto&& each) {
        for (uint32_t k = 0x20; k <= 0x7E; ++k)
            each(k);
        each(GDK_KEY_yen);
    };
    keys([&](uint32_t base) {
        keys([&](uint32_t shifted) {
            const std::string at = Hex(base) + "/" + Hex(shifted);
            // The keys the US and Japanese rows tell apart by the shifted keysym.
            const bool sample =
                (base == GDK_KEY_semicolon && (shifted == GDK_KEY_plus || shifted == GDK_KEY_colon)) ||
                (base == GDK_KEY_backslash && (shifted == GDK_KEY_underscore || shifted == GDK_KEY_bar)) ||
                (base == GDK_KEY_yen && shifted == GDK_KEY_bar) || (base == 'a' && shifted == 'A');
            m.Add(at + " alone", VirtualKeyOfKeysym(base, base, shifted), sample);
            m.Add(at + " shifted", VirtualKeyOfKeysym(shifted, base, shifted), false);
        });
        m.Add(Hex(base) + "/0", VirtualKeyOfKeysym(base, base, 0), false);
    });
    return m.Done();
}

// Function keys whose key the layout knows too (with Num Lock the keypad gives its digits).
Figures FunctionKeysWithLayout() {
    Mapper m;
    for (uint32_t k = 0xFF00; k <= 0xFFFF; ++k) {
        m.Add(Hex(k) + " on a", VirtualKeyOfKeysym(k, 'a', 'A'), false);
        m.Add(Hex(k) + " on itself", VirtualKeyOfKeysym(k, k, 0), k == GDK_KEY_KP_Decimal);
    }
    return m.Done();
}

struct Pinned {
    int reached;
    uint64_t digest;
    const char* sample;
};

void Check(const char* name, const Pinned& want, const Figures& got) {
    if (PrintPinnedValues())
        std::printf("PINNED %s {%d, %s, \"%s\"}\n", name, got.reached, DigestText(got.digest).c_str(),
                    got.sample.c_str());
    EXPECT_EQ(got.reached, want.reached) << name;
    EXPECT_EQ(got.sample, want.sample) << name;
    EXPECT_EQ(got.digest, want.digest)
        << name << ": the keys reached now (new digest " << DigestText(got.digest) << "):\n"
        << got.shown;
}

// The pinned values were taken from the mapping as it stands, the keys reached checked by eye against
// the US and Japanese keyboards; an intended change updates them: REKTA_PRINT_PINNED=1 prints them.
TEST(KeyMapPinned, EveryKeysymToItsVirtualKey) {
    Check("without a layout", {165, 0xcb708f4fa4237dfaull, "2b=; ffb9=Num9 ffd5=F24"}, WithoutLayout());
    Check("by the layout's keys",
          {17608, 0xfc075d0e242e6566ull,
           "3b/2b alone=; 3b/3a alone=: 5c/5f alone=＼ 5c/7c alone=\\ 61/41 alone=A a5/7c alone=\\"},
          ByLayout());
    Check("function keys with a layout", {331, 0xcb5a60ed138fb744ull, "ffae on itself=Num."},
          FunctionKeysWithLayout());
}

} // namespace
