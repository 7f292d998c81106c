// The search program's own settings file as every writer leaves it, pinned whole, and read back field by
// field: every field holds a value no other field holds, so a writer or reader that takes one field for
// another, or a key under another name, changes the text or a value read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/text_digest.h"
#include "grep/grep_settings.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/ini_settings.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::TempFolder;
using rekta::testing::DigestText;
using rekta::testing::FiguresOfIni;
using rekta::testing::PrintPinnedValues;

std::unique_ptr<GrepSettings> Load(const TempFolder& dir) {
    auto s = std::make_unique<GrepSettings>();
    SetUpGrepPaths(u"\"" + dir.U16File("kibGrep") + u"\"", *s);
    LoadGrepSettings(*s, 96);
    return s;
}

void SetText(char16_t* field, size_t capacity, std::u16string_view text) {
    std::fill(field, field + capacity, u'\0');
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), capacity - 1)),
              field);
}

struct Switch {
    const char* name;
    uint8_t GrepOwnSettings::*field;
};
const Switch kSwitches[] = {
    {"ZipFileS", &GrepOwnSettings::ZipFileS},
    {"ZipFileC", &GrepOwnSettings::ZipFileC},
    {"SubfolderS", &GrepOwnSettings::SubfolderS},
    {"SubfolderC", &GrepOwnSettings::SubfolderC},
    {"AozoraS", &GrepOwnSettings::AozoraS},
    {"AozoraC", &GrepOwnSettings::AozoraC},
    {"GaijiS", &GrepOwnSettings::GaijiS},
    {"GaijiC", &GrepOwnSettings::GaijiC},
    {"AccentS", &GrepOwnSettings::AccentS},
    {"AccentC", &GrepOwnSettings::AccentC},
    {"IgnoredNoteS", &GrepOwnSettings::IgnoredNoteS},
    {"IgnoredNoteC", &GrepOwnSettings::IgnoredNoteC},
    {"FaceMainBold", &GrepOwnSettings::FaceMainBold},
    {"Ligature", &GrepOwnSettings::Ligature},
    {"MultiThread", &GrepOwnSettings::MultiThread},
};
struct Small {
    const char* name;
    int16_t GrepOwnSettings::*field;
    int16_t value;
};
// Two digits is all the encoding and path choices are stored with.
const Small kSmalls[] = {
    {"EncodeS", &GrepOwnSettings::EncodeS, 11},       {"EncodeC", &GrepOwnSettings::EncodeC, 7},
    {"FileNameS", &GrepOwnSettings::FileNameS, 2},    {"FileNameC", &GrepOwnSettings::FileNameC, 3},
    {"CheckSize", &GrepOwnSettings::CheckSize, 1234},
};
struct Colour {
    const char* name;
    settings::ColorRgb GrepOwnSettings::*field;
};
const Colour kColours[] = {
    {"Standard", &GrepOwnSettings::Standard},         {"Header", &GrepOwnSettings::Header},
    {"HeaderBorder", &GrepOwnSettings::HeaderBorder}, {"FooterBorder", &GrepOwnSettings::FooterBorder},
    {"Highlight", &GrepOwnSettings::Highlight},       {"Border", &GrepOwnSettings::Border},
};

// Every field a writer stores set to its own value; the switches take bit `round` of their index, so
// that over the rounds any two switches differ in one.
void Fill(GrepSettings& s, int round) {
    GrepOwnSettings& o = s.own;
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        o.*kSwitches[i].field = static_cast<uint8_t>((i >> round) & 1);
    for (const Small& n : kSmalls)
        o.*n.field = static_cast<int16_t>(n.value + (n.value >= 100 ? round : 0));
    for (int i = 0; i < 7; ++i)
        o.Pos[i] = 101 + 37 * i + round;
    o.FontSizeMain = 13.5 + round;
    o.Second = 3.5 + round;
    SetText(o.FaceNameMain, std::size(o.FaceNameMain), u"面" + platform::ToU16(round));
    SetText(o.StyleName, std::size(o.StyleName), u"横 様式 " + platform::ToU16(round));
    for (size_t i = 0; i < std::size(kColours); ++i)
        o.*kColours[i].field = settings::ColorFromIni(static_cast<int32_t>(0x010203 * (i + 1) + round));
    for (int i = 0; i < 16; ++i)
        o.Palette[static_cast<size_t>(i)] = settings::ColorFromIni(0x203040 + 0x1111 * i + round);
}

void WriteAll(const GrepSettings& s, int round) {
    SaveFileSearchOptions(s, platform::kNoWindow);
    SaveColumnSearchOptions(s, platform::kNoWindow);
    SaveResultColumnPositions(s, platform::kNoWindow);
    SaveGrepDisplaySettings(s, platform::kNoWindow);
    SaveGrepStyleName(s, platform::kNoWindow);
    SaveGrepPalette(s, platform::kNoWindow);
    // A maximised window stores the flag alone; otherwise the size too.
    const platform::Rect r{-40 - round, 25 + round, 830 + round, 677 - round};
    SaveGrepWindowSize(s, platform::kNoWindow, round == 1, r);
    SaveGrepWindowPosition(s, platform::kNoWindow, r);
}

// The pinned values were taken from the program as it stands, with the written text checked by eye; an
// intended change updates them: run with REKTA_PRINT_PINNED=1 to print each round's new values (and the
// text).
TEST(GrepSettingsPinned, EveryWriterStoresEachFieldUnderItsOwnKeyAndItReadsBack) {
    struct Round {
        int keys;
        uint64_t digest;
    };
    const Round rounds[] = {
        {58, 0x9864c90d1c4eb6d0ull},
        {56, 0xfe2f8d88b2e7bab9ull},
        {58, 0x2b36bc7d0a471d66ull},
        {58, 0xdc98e3c5d8463be9ull},
    };
    for (int round = 0; round < static_cast<int>(std::size(rounds)); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder dir;
        auto s = Load(dir);
        Fill(*s, round);
        WriteAll(*s, round);
        auto bytes = platform::ReadFileBytes(settings::Text(s->grepIniPath));
        ASSERT_TRUE(bytes);
        const auto got = FiguresOfIni(*bytes);
        if (PrintPinnedValues())
            std::printf("PINNED {%d, %s},\n%s\n", got.keys, DigestText(got.digest).c_str(), got.text.c_str());
        EXPECT_EQ(got.keys, rounds[round].keys);
        EXPECT_EQ(got.digest, rounds[round].digest)
            << "the file now (new digest " << DigestText(got.digest) << "):\n"
            << got.text;

        auto back = Load(dir);
        const GrepOwnSettings &o = s->own, &b = back->own;
        for (const Switch& f : kSwitches)
            EXPECT_EQ(b.*f.field, o.*f.field) << f.name;
        for (const Small& n : kSmalls)
            EXPECT_EQ(b.*n.field, o.*n.field) << n.name;
        for (const Colour& c : kColours)
            EXPECT_EQ(settings::ColorToIni(b.*c.field), settings::ColorToIni(o.*c.field)) << c.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(settings::ColorToIni(b.Palette[static_cast<size_t>(i)]),
                      settings::ColorToIni(o.Palette[static_cast<size_t>(i)]))
                << "Palette" << i;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(b.Pos[i], o.Pos[i]) << "Pos" << i;
        EXPECT_DOUBLE_EQ(b.FontSizeMain, o.FontSizeMain);
        EXPECT_DOUBLE_EQ(b.Second, o.Second);
        EXPECT_EQ(settings::Text(b.FaceNameMain), settings::Text(o.FaceNameMain));
        EXPECT_EQ(settings::Text(b.StyleName), settings::Text(o.StyleName));
    }
}

} // namespace
