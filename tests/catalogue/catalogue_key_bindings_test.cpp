// The catalogue program's command key table, its accelerators, the mouse's extra buttons and its key file
// (the search program's form) beside the INI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "catalogue/catalogue_key_bindings.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
namespace ui = platform::ui;

namespace {

struct Keys : ::testing::Test {
    void SetUp() override {
        ResetCatalogueCommandTable();
        BuildCatalogueAccelerators();
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ResetCatalogueCommandTable();
        BuildCatalogueAccelerators();
    }
    static uint16_t CommandOf(uint8_t virt, uint16_t key) {
        for (const ui::Accel& a : CatalogueAccelerators())
            if (a.fVirt == virt && a.key == key) return a.cmd;
        return 0;
    }
};

TEST_F(Keys, TheBuiltInTableHoldsTheDefaultKeys) {
    struct Case {
        uint8_t virt;
        uint16_t key, command;
    };
    const Case cases[] = {{1, 0x22, 40224}, {1, 0x21, 40225}, {1, 0x24, 40347}, {1, 0x23, 40348},
                          {1, 0x28, 40229}, {1, 0x26, 40228}, {1, 0x27, 40227}, {1, 0x25, 40226},
                          {9, 'Q', 40089},  {9, 'F', 47003},  {1, 0x70, 40003}, {17, 'F', 47016},
                          {1, 14, 47022},   {1, 15, 47023}};
    for (const Case& c : cases)
        EXPECT_EQ(CommandOf(c.virt, c.key), c.command) << c.command;
    EXPECT_EQ(CatalogueAccelerators().size(), std::size(cases));
    const CatalogueCommandTable& t = CatalogueCommandKeyTable();
    EXPECT_EQ(t[10].commandId, 44001);
    EXPECT_EQ(t[10].enabled, 0);
    EXPECT_EQ(std::u16string(t[19].displayName), u"最近使ったファイル 9");
    EXPECT_EQ(t[43].commandId, 47030);
    EXPECT_EQ(FindCatalogueCommandRow(41203), 42);
    EXPECT_EQ(FindCatalogueCommandRow(12345), -1);
}

TEST_F(Keys, TheExtraButtonsFindTheirCommandByModifiers) {
    struct Case {
        uint8_t modifiers;
        uint16_t code, command;
    };
    for (const Case& c : {Case{1, 14, 47022}, Case{1, 15, 47023}, Case{1 + 8, 14, 0}, Case{1 + 4, 15, 0}})
        EXPECT_EQ(CommandForExtraButton(c.modifiers, c.code), c.command);
    // Bound with Ctrl, the button finds it only with Ctrl held.
    CatalogueCommandKeyTable()[40].fVirt[0] = 1 + 8;
    CatalogueCommandKeyTable()[40].key[0] = 14;
    BuildCatalogueAccelerators();
    EXPECT_EQ(CommandForExtraButton(1 + 8, 14), 47024);
}

TEST_F(Keys, AMovedKeyIsWrittenAndReadBack) {
    cattest::ProgramFolder folder;
    const std::u16string ini = folder.Program() + u".ini";
    // Ctrl+F from 絞り込み検索 (row 21) to 分野別検索 (row 37), as the dialog leaves the rows.
    CatalogueCommandTable& t = CatalogueCommandKeyTable();
    t[21].fVirt[0] = 0;
    t[21].key[0] = 0;
    t[37].fVirt[1] = 9;
    t[37].key[1] = 'F';
    BuildCatalogueAccelerators();
    uint32_t error = 0;
    ASSERT_EQ(SaveCatalogueKeyBindings(ini, error), 0);
    ResetCatalogueCommandTable();
    BuildCatalogueAccelerators();
    ASSERT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 0);
    EXPECT_EQ(CommandOf(9, 'F'), 47016);
    EXPECT_EQ(CatalogueCommandKeyTable()[21].key[0], 0);
    EXPECT_EQ(CatalogueCommandKeyTable()[37].key[1], 'F');
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(Keys, AMissingOrBrokenFileFallsBackToTheBuiltInTable) {
    cattest::ProgramFolder folder;
    const std::u16string ini = folder.Program() + u".ini";
    CatalogueCommandKeyTable()[21].key[0] = 0; // a changed table in memory
    // No file: the built-in table without a message.
    EXPECT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 1);
    EXPECT_EQ(CommandOf(9, 'F'), 47003);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    // A count beyond the records: the built-in table after the error box with the place.
    {
        std::ofstream out(platform::Utf16ToUtf8(folder.Program() + u".kyb"), std::ios::binary);
        const int32_t count = 50;
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write("\x09\x46\x00\x6F\xB7\x00", 6);
    }
    EXPECT_EQ(LoadCatalogueKeysOrBuiltIn(ini, 0), 7008);
    EXPECT_EQ(CommandOf(9, 'F'), 47003);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find(u"キーバインドファイルアクセスエラー"), std::u16string::npos);
}

} // namespace
