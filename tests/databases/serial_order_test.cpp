/*
 * Checks how the serial number in a set of file names is found and how a folder's texts are
 * ordered by it. Names are split into runs of digits, a sample of names decides which run, counted
 * from 0, is the serial column, and that run's value then numbers each file. The first tests feed
 * names straight to the parsing functions, the folder tests create real files and go through
 * ListSerialFiles.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "databases/serial_order.h"
#include "platform/base/strings.h"

namespace {

using namespace databases;

// Samples the names in order until ParseDigitRuns returns true, then classifies what the table has
// gathered.
int ColumnOf(std::initializer_list<std::u16string_view> names) {
    DigitRunTable table;
    for (std::u16string_view n : names)
        if (ParseDigitRuns(n, table)) break;
    return ClassifyDigitRuns(table);
}

TEST(SerialOrder, SerialColumnOfASample) {
    struct Case {
        const char* name;
        std::initializer_list<std::u16string_view> names;
        int column;
    } cases[] = {
        {"volume and chapter", {u"第01巻_001.txt", u"第01巻_002.txt", u"第01巻_003.txt"}, 1},
        {"a tie goes to the lowest column", {u"a1b1.txt", u"a2b1.txt", u"a1b2.txt"}, 0},
        {"a single file", {u"第05話.txt"}, 0},
        {"no digits", {u"一.txt", u"二.txt"}, 0},
        {"full-width digits are no run", {u"第１話_2020.txt", u"第２話_2020.txt", u"第３話_2020.txt"}, 0},
        {"the reference never moves", {u"x5_1.txt", u"x6_1.txt", u"x5_2.txt", u"x5_3.txt"}, 1},
        {"a missing run neither counts nor becomes the reference", {u"a.txt", u"b_1_5.txt", u"c_1_6.txt"}, 1},
    };
    // In the reference case column 0 reads 5, 6, 5, 5 and column 1 reads 1, 1, 2, 3. Against the
    // first name they differ once and twice, so column 1 wins. Comparing neighbours would give two
    // changes each, and the tie would go to column 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnOf(c.names), c.column);
    }
}

TEST(SerialOrder, RunValues) {
    struct Case {
        const char16_t* name;
        int n;
        int32_t value;
    } cases[] = {
        {u"第01巻_002.txt", 0, 1},
        {u"第01巻_002.txt", 1, 2},
        {u"第01巻_002.txt", 2, 0},                  // fewer runs than asked
        {u"a12345678901234567890.txt", 0, 2147483647}, // 15 digits saturate
        {u"v99999999.txt", 0, 99999999},
        {u"１２３.txt", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
        EXPECT_EQ(FindDigitRun(c.name, c.n), c.value);
    }
    // The text keeps the last five digits of a long number.
    EXPECT_EQ(SerialNumberText(2147483647), u"83647");
    EXPECT_EQ(SerialNumberText(0), u"0");

    // Runs after the tenth are not sampled.
    DigitRunTable table;
    ParseDigitRuns(u"1a2a3a4a5a6a7a8a9a10a11a12.txt", table);
    EXPECT_EQ(table.values[0][9], 10);
    EXPECT_EQ(table.rowCount, 1);
    // A row that no name has filled holds -1, which a real run can't be confused with.
    EXPECT_EQ(table.values[1][0], -1);
}

class SerialFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array.
        char tmpl[] = "/tmp/rekta-serial-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    std::vector<std::string> Names(int* column = nullptr) {
        std::vector<std::string> names;
        for (const SerialFile& f : ListSerialFiles(platform::Utf8ToUtf16(dir_.string()), column))
            names.push_back(platform::Utf16ToUtf8(f.name) + "=" + std::to_string(f.number));
        return names;
    }
    std::filesystem::path dir_;
};

// More than ten files: the first ten listed choose the column, every file is numbered; a name without the
// run numbers 0 and comes first; directories and other files are no texts.
TEST_F(SerialFolderTest, EveryTextIsNumberedByTheSampledColumn) {
    // Files are created from 12 down to 1, so the ascending result can't come from the order of
    // creation.
    for (int i = 12; i >= 1; --i)
        Touch("s" + std::to_string(2024) + "_" + std::to_string(i) + ".txt");
    Touch("s2024.txt");
    Touch("notes.TXT");
    Touch("cover.jpg");
    std::filesystem::create_directory(dir_ / "sub.txt");
    int column = -1;
    std::vector<std::string> names = Names(&column);
    EXPECT_EQ(column, 1);
    // The twelve numbered texts plus s2024.txt and notes.TXT make 14.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names[0], "notes.TXT=0");
    EXPECT_EQ(names[1], "s2024.txt=0");
    EXPECT_EQ(names[2], "s2024_1.txt=1");
    EXPECT_EQ(names[13], "s2024_12.txt=12");
}

// Dates as serial numbers: ordered by the whole number, a year never goes back.
TEST_F(SerialFolderTest, WholeNumbersOrderLongRuns) {
    // Ordering by the last five digits would put 20191231 (91231) after 20200101 (00101).
    for (const char* n : {"20200101.txt", "20191231.txt", "20200215.txt"})
        Touch(n);
    EXPECT_EQ(Names(), (std::vector<std::string>{"20191231.txt=20191231", "20200101.txt=20200101",
                                                 "20200215.txt=20200215"}));
    EXPECT_TRUE(ListSerialFiles(platform::Utf8ToUtf16((dir_ / "missing").string())).empty());
}

} // namespace
