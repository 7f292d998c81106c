// The built-in key tables of the viewer, the search program and the catalogue pinned whole: per table a
// digest of every row (command, name, enabled value, each slot as bytes and as the key text the dialog
// shows, the menu text) and of the accelerator records built from them, with the counts and a readable
// sample; and the name of every key code and the text of every modifier byte. A slip in one row, one
// key name or the building of the records moves its table's row, and the failure lists the table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "../support/text_digest.h"
#include "catalogue/catalogue_key_bindings.h"
#include "frame/key_table.h"
#include "grep/grep_key_bindings.h"
#include "platform/base/strings.h"
#include "viewer/key_binding_file.h"

namespace {

using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

struct Figures {
    int rows = 0, accels = 0;
    uint64_t digest = 0;
    std::string sample, shown;
};

std::string U8(std::u16string_view s) {
    return platform::Utf16ToUtf8(std::u16string(s));
}

// The sample: the commands whose first slot is bound, as "id=key text", up to a handful.
Figures Dump(std::span<const frame::CommandKeyRow> rows, const std::vector<platform::ui::Accel>& accels,
             std::u16string (*menuText)(int row)) {
    Figures f;
    int sampled = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const frame::CommandKeyRow& r = rows[i];
        std::string line = std::to_string(i) + " " + std::to_string(r.commandId) + " " +
                           U8(r.displayName ? r.displayName : u"") + " enabled " + std::to_string(r.enabled);
        for (int s = 0; s < frame::kKeySlots; ++s) {
            line += " [" + std::to_string(r.fVirt[s]) + "," + std::to_string(r.key[s]);
            if (r.key[s]) line += " " + U8(frame::FormatKeyText(r.fVirt[s], r.key[s]));
            line += "]";
        }
        line += " menu " + U8(menuText(static_cast<int>(i)));
        f.shown += "  " + line + "\n";
        ++f.rows;
        if (r.key[0] && sampled < 6 && i % 3 == 0) {
            f.sample += (f.sample.empty() ? "" : " ") + std::to_string(r.commandId) + "=" +
                        U8(frame::FormatKeyText(r.fVirt[0], r.key[0]));
            ++sampled;
        }
    }
    for (const platform::ui::Accel& a : accels) {
        f.shown += "  accel " + std::to_string(a.fVirt) + "," + std::to_string(a.key) + " -> " +
                   std::to_string(a.cmd) + "\n";
        ++f.accels;
    }
    f.digest = TextDigest::Of(f.shown);
    return f;
}

struct Pinned {
    int rows, accels;
    uint64_t digest;
    const char* sample;
};

void Check(const char* name, const Pinned& want, const Figures& got) {
    if (PrintPinnedValues())
        std::printf("PINNED %s {%d, %d, %s, \"%s\"}\n", name, got.rows, got.accels,
                    DigestText(got.digest).c_str(), got.sample.c_str());
    EXPECT_EQ(got.rows, want.rows) << name;
    EXPECT_EQ(got.accels, want.accels) << name;
    EXPECT_EQ(got.sample, want.sample) << name;
    EXPECT_EQ(got.digest, want.digest)
        << name << ": the table now (new digest " << DigestText(got.digest) << "):\n"
        << got.shown;
}

// A menu label with a tab and an old key text, so that the text shows both the cut and the new key.
constexpr std::u16string_view kLabel = u"項目(&X)\tOld";

// The pinned values were taken from the tables as they stand, the rows checked by eye against the
// menus' keys; an intended change updates them: REKTA_PRINT_PINNED=1 prints each table's new values.
TEST(KeyTablesPinned, BuiltInTablesAndTheirAccelerators) {
    viewer::ResetCommandKeyTable();
    viewer::BuildAcceleratorTable();
    Check("viewer",
          {107, 29, 0x588f453ba35a15daull,
           "40224=leftButton 40348=End 40227=Right 40256=Tab 40124=Ctrl+C 40005=Shift+F3"},
          Dump(viewer::CommandKeyTable(), viewer::CurrentAccelerators(),
               [](int row) { return viewer::FormatCommandMenuText(row, kLabel); }));
    viewer::ClearCurrentAccelerators();

    grep::ResetGrepCommandTable();
    grep::BuildGrepAcceleratorTable();
    Check("search",
          {23, 14, 0x9bbce5012946b6d3ull, "40224=leftButton 40348=End 40227=Right 40124=Ctrl+C 40128=F1"},
          Dump(grep::GrepCommandKeyTable(), grep::GrepAccelerators(), [](int row) {
              return frame::FormatCommandMenuText(grep::GrepCommandKeyTable()[static_cast<size_t>(row)],
                                                  kLabel);
          }));

    catalogue::ResetCatalogueCommandTable();
    catalogue::BuildCatalogueAccelerators();
    Check("catalogue",
          {44, 14, 0x3a8056c806f3f3a9ull, "40224=PgDn 40348=End 40227=Right 47003=Ctrl+F 47023=TiltWheelR"},
          Dump(catalogue::CatalogueCommandKeyTable(), catalogue::CatalogueAccelerators(), [](int row) {
              return frame::FormatCommandMenuText(
                  catalogue::CatalogueCommandKeyTable()[static_cast<size_t>(row)], kLabel);
          }));
    // The extra mouse buttons of the catalogue, by every modifier byte.
    Figures buttons;
    for (int fVirt = 0; fVirt < 32; ++fVirt)
        for (uint16_t code : {uint16_t{13}, uint16_t{14}, uint16_t{15}, uint16_t{16}}) {
            const uint16_t cmd = catalogue::CommandForExtraButton(static_cast<uint8_t>(fVirt), code);
            if (!cmd) continue;
            buttons.shown += "  " + std::to_string(fVirt) + "," + std::to_string(code) + " -> " +
                             std::to_string(cmd) + "\n";
            ++buttons.rows;
        }
    buttons.digest = TextDigest::Of(buttons.shown);
    grep::ResetGrepCommandTable();
    catalogue::ResetCatalogueCommandTable();
    Check("catalogue extra buttons", {2, 0, 0xea9e668fc2f6dd0full, ""}, buttons);
}

// Every key code's name and every modifier byte's text around one key.
TEST(KeyTablesPinned, KeyNamesAndModifierTexts) {
    Figures names;
    for (uint16_t key = 0; key < 256; ++key) {
        const std::u16string_view name = frame::KeyName(key);
        if (name.empty()) continue;
        names.shown += "  " + std::to_string(key) + " " + U8(name) + "\n";
        ++names.rows;
        if (key == 0x1C || key == 0x1D || key == 0xBA || key == 0xDE || key == 0xE2 || key == 0x6B)
            names.sample += (names.sample.empty() ? "" : " ") + std::to_string(key) + "=" + U8(name);
    }
    names.digest = TextDigest::Of(names.shown);
    Check("key names", {109, 0, 0x36cf425f9e5f596cull, "107=Num+ 186=: 222=^ 226=＼"}, names);

    Figures texts;
    for (int fVirt = 0; fVirt < 256; ++fVirt) {
        for (uint16_t key : {uint16_t{'A'}, uint16_t{0x70}, uint16_t{0x100 | 'A'}, uint16_t{0xFF}}) {
            const std::u16string text = frame::FormatKeyText(static_cast<uint8_t>(fVirt), key);
            texts.shown += "  " + std::to_string(fVirt) + "," + std::to_string(key) + " " + U8(text) + "\n";
            if (!text.empty()) ++texts.rows;
        }
        if (fVirt == 0 || fVirt == 5 || fVirt == 9 || fVirt == 17 || fVirt == 29)
            texts.sample += (texts.sample.empty() ? "" : " ") +
                            U8(frame::FormatKeyText(static_cast<uint8_t>(fVirt), 'A'));
    }
    texts.digest = TextDigest::Of(texts.shown);
    Check("modifier texts", {768, 0, 0x55e5fc1759609b3dull, "A Shift+A Ctrl+A Alt+A Ctrl+Shift+Alt+A"},
          texts);
}

} // namespace

// The machinery over rows of its own: keys put into every slot in shuffled order, slots removed, the
// records built from full rows and the rows filled back from records holding more than five keys of one
// command.
TEST(KeyTablesPinned, SlotEditingAndRecordsOfFullRows) {
    std::array<frame::CommandKeyRow, 3> rows{};
    rows[0].commandId = 100;
    rows[1].commandId = 200;
    rows[2].commandId = 300;
    for (auto [fVirt, key] : {std::pair{9, 'B'}, std::pair{1, 'Z'}, std::pair{9, 'A'}, std::pair{1, 'A'},
                              std::pair{17, 'A'}, std::pair{5, 'A'}})
        frame::InsertAssignedKey(rows[0], static_cast<uint8_t>(fVirt), static_cast<uint16_t>(key));
    for (auto [fVirt, key] : {std::pair{1, 0x70}, std::pair{1, 0x71}, std::pair{1, 0x70}})
        frame::InsertAssignedKey(rows[1], static_cast<uint8_t>(fVirt), static_cast<uint16_t>(key));
    frame::RemoveAssignedKey(rows[1], 0);
    frame::RemoveAssignedKey(rows[1], 5);
    frame::InsertAssignedKey(rows[2], 1, 0x24);
    frame::RemoveAssignedKey(rows[2], 4);
    frame::KeyTable table;
    table.rows = rows;
    frame::BuildAcceleratorTable(table);
    Figures built = Dump(rows, table.accels, [](int) { return std::u16string(); });
    Check("slots edited and built", {3, 8, 0x794e80728d69b784ull, "100=A"}, built);

    std::vector<platform::ui::Accel> records = {{1, 'A', 100}, {1, 'B', 100}, {1, 'C', 100},
                                                {1, 'D', 100}, {1, 'E', 100}, {1, 'F', 100},
                                                {5, 'A', 300}, {1, 'G', 200}, {9, 'A', 300}};
    frame::InstallAccelerators(table, records);
    frame::RefillRowsFromAccelerators(table);
    Check("rows filled back", {3, 9, 0xd02305ef5d9be96full, "100=A"},
          Dump(rows, table.accels, [](int) { return std::u16string(); }));
    frame::ClearAccelerators(table);
}
