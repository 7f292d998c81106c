// The viewer's settings file as every writer leaves it, pinned whole, for the main window and the
// scrapbook window, and read back key by key: each key of the blocks holds a value no other key of its
// kind holds, so a writer that stores one field under another's key, a key under another name or in
// another format, or a reader that fills the wrong field, changes the text or a value read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../support/text_digest.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/message_box.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "settings/ini_writers.h"
#include "support/settings_fixture.h"

namespace {

using rekta::testing::DigestText;
using rekta::testing::FiguresOfIni;
using rekta::testing::PrintPinnedValues;
using settings::IniBlock;
using settings::IniKey;
using settings::IniKind;
using testsettings::ProgramFolder;

uint8_t* FieldOf(settings::AppSettings& app, const IniKey& k) {
    return (k.block == IniBlock::Window ? reinterpret_cast<uint8_t*>(&app.windowSettings)
                                        : reinterpret_cast<uint8_t*>(&app.sharedSettings)) +
           k.offset;
}

size_t SizeOf(const IniKey& k) {
    switch (k.kind) {
    case IniKind::Int16:
    case IniKind::IntText:
        return 2;
    case IniKind::Int32:
    case IniKind::Float:
        return 4;
    case IniKind::Byte:
    case IniKind::Switch:
        return 1;
    case IniKind::Double:
        return 8;
    case IniKind::Color:
        return 3;
    case IniKind::Text:
        return k.capacity * 2u;
    }
    return 0;
}

template <class T> void Put(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

// Keys whose values the loader derives or bounds: they keep a value it accepts as it is.
bool KeepsItsLoadedValue(const IniKey& k) {
    static const char16_t* const kKept[] = {u"PageSizeSel", u"PageSizeX", u"PageSizeY", u"PageWay",
                                            u"PageUnit"};
    for (const char16_t* key : kKept)
        if (platform::EqualsNoCase(k.key, key)) return true;
    return false;
}

// Every key of the blocks at its own value: integers, numbers, texts and colours by the key's place,
// numbers in halves (every format keeps them exactly), switches by bit `round` of their count, so that over
// the rounds any two switches differ in one; the context's own stored fields likewise.
void Fill(settings::AppSettings& app, int round) {
    int switches = 0, numbers = 0;
    const auto keys = settings::AllIniKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const IniKey& k = keys[i];
        if (KeepsItsLoadedValue(k)) continue;
        uint8_t* at = FieldOf(app, k);
        const int v = static_cast<int>(i);
        switch (k.kind) {
        case IniKind::Int16:
        case IniKind::IntText:
            Put<int16_t>(at, static_cast<int16_t>(200 + v + round));
            break;
        case IniKind::Int32:
            Put<int32_t>(at, 3000 + v + round);
            break;
        case IniKind::Byte:
            Put<uint8_t>(at, static_cast<uint8_t>(3 + v % 200));
            break;
        case IniKind::Switch:
            Put<uint8_t>(at, static_cast<uint8_t>((switches++ >> round) & 1));
            break;
        case IniKind::Double:
            Put<double>(at, 1.5 + 0.5 * numbers++ + round);
            break;
        case IniKind::Float:
            Put<float>(at, static_cast<float>(1.5 + 0.5 * numbers++ + round));
            break;
        case IniKind::Color:
            Put(at, settings::ColorFromIni(0x102030 + 0x10101 * v + round));
            break;
        case IniKind::Text: {
            std::u16string text = u"字" + platform::ToU16(v) + u"_" + platform::ToU16(round);
            text.resize(std::min<size_t>(text.size(), k.capacity - 1u));
            std::memset(at, 0, k.capacity * 2u);
            std::memcpy(at, text.data(), text.size() * 2);
            break;
        }
        }
    }
    for (int i = 0; i < settings::kDialogGeometryCount; ++i)
        app.dialogGeometry[i] = 40 + 3 * i + round;
    for (int i = 0; i < 3; ++i) {
        app.favoriteGroups[i] = 700 + i + round;
        app.folderGroups[i] = 800 + i + round;
    }
    app.selectMode = static_cast<uint8_t>(round & 1);
    const std::u16string emoji = u"絵文字" + platform::ToU16(round);
    std::fill(std::begin(app.emojiFace), std::end(app.emojiFace), u'\0');
    std::copy(emoji.begin(), emoji.end(), app.emojiFace);
}

void WriteAll(settings::AppSettings& a, bool scrapbook, int round) {
    using Writer = bool (*)(const settings::AppSettings&, platform::WindowHandle);
    if (scrapbook) {
        EXPECT_TRUE(settings::SaveScrapbookDisplaySettings(a, 0));
        EXPECT_TRUE(settings::SaveScrapbookPalette(a, 0));
    } else {
        EXPECT_TRUE(settings::SaveDisplaySettings(a, 0));
        EXPECT_TRUE(settings::SavePalette(a, 0));
    }
    for (Writer w : {settings::SaveFindOptions,
                     settings::SaveEncodeSettings,
                     settings::SaveBookmarkDialogGeometry,
                     settings::SaveAccessLogDialogGeometry,
                     settings::SaveAccessLogColumns,
                     settings::SaveFavoriteDialogGeometry,
                     settings::SaveFavoriteColumns,
                     settings::SaveFolderDialogGeometry,
                     settings::SaveFolderColumns,
                     settings::SaveSelectMode,
                     settings::SaveNavigationBarShown,
                     settings::SaveNavigationBarPosition,
                     settings::SaveFavoriteShown,
                     settings::SaveFavoriteGroupState,
                     settings::SaveFolderGroupState,
                     settings::SaveBookmarkOptions,
                     settings::SaveFolderShown,
                     settings::SaveColorPicker,
                     settings::SaveOtherSettings,
                     settings::SaveEmojiFont})
        EXPECT_TRUE(w(a, 0));
    // The window writers take the rectangle; a maximised window stores the flag alone.
    const platform::Rect r{-30 - round, 20 + round, 900 + round, 700 - round};
    EXPECT_TRUE(settings::SaveWindowSize(a, 0, round == 2, r));
    EXPECT_TRUE(settings::SaveWindowPosition(a, 0, r));
    EXPECT_TRUE(settings::SaveFilterIndex(a, 0, r));
}

// The pinned values were taken from the program as it stands, with the written text checked by eye; an
// intended change updates them: run with REKTA_PRINT_PINNED=1 to print each round's new values (and the
// text).
TEST(IniWritersPinned, EveryWriterStoresEachKeyAsItsOwnAndItReadsBack) {
    struct Round {
        bool scrapbook;
        int round;
        int keys;
        uint64_t digest;
    };
    const Round rounds[] = {
        {false, 0, 290, 0x1f9540222a21f4e8ull}, {false, 1, 290, 0x1b2241bcee62f071ull},
        {false, 2, 290, 0x476ba8930a817e7bull}, {false, 3, 290, 0xfef6af210be407a5ull},
        {false, 4, 290, 0x94a3dbb12fcd2992ull}, {false, 5, 290, 0x83070378f6754d26ull},
        {false, 6, 290, 0x94e5d25e4a062cdeull}, {true, 0, 188, 0x7017847e4a7e6c99ull},
        {true, 1, 188, 0xaf0d17849d879063ull},  {true, 2, 186, 0xe002d0473a418f8bull},
        {true, 3, 188, 0x6812a3f61f6554ebull},
    };
    const auto keys = settings::AllIniKeys();
    for (const Round& rd : rounds) {
        SCOPED_TRACE((rd.scrapbook ? "scrapbook round " : "round ") + std::to_string(rd.round));
        ProgramFolder dir;
        const std::u16string tail = rd.scrapbook ? u"\"\" -0-888" : u"";
        auto a = dir.MakeApp(tail);
        settings::LoadSettingsFromIni(*a);
        Fill(*a, rd.round);
        WriteAll(*a, rd.scrapbook, rd.round);
        platform::ClearRecordedMessageBoxes();
        const auto got = FiguresOfIni(dir.ReadFile("RektaViewer.ini"));
        if (PrintPinnedValues())
            std::printf("PINNED {%s, %d, %d, %s},\n%s\n", rd.scrapbook ? "true" : "false", rd.round, got.keys,
                        DigestText(got.digest).c_str(), got.text.c_str());
        EXPECT_EQ(got.keys, rd.keys);
        EXPECT_EQ(got.digest, rd.digest) << "the file now (new digest " << DigestText(got.digest) << "):\n"
                                         << got.text;

        // Every key in the file comes back into the field it was written from.
        auto b = dir.MakeApp(tail);
        settings::LoadSettingsFromIni(*b);
        const platform::IniFile file = platform::IniFile::Load(dir.Path16("RektaViewer.ini"));
        int compared = 0;
        for (const IniKey& k : keys) {
            const char16_t* section = rd.scrapbook && k.scrapSection ? k.scrapSection : k.section;
            if (!file.Find(section, k.key)) continue;
            ++compared;
            EXPECT_EQ(std::memcmp(FieldOf(*a, k), FieldOf(*b, k), SizeOf(k)), 0)
                << platform::Utf16ToUtf8(section) << " " << platform::Utf16ToUtf8(k.key);
        }
        EXPECT_GT(compared, 100);
        for (int i = 0; i < settings::kDialogGeometryCount; ++i)
            EXPECT_EQ(b->dialogGeometry[i], a->dialogGeometry[i])
                << platform::Utf16ToUtf8(settings::DialogGeometryKeyNames()[static_cast<size_t>(i)]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b->favoriteGroups[i], a->favoriteGroups[i]) << i;
            EXPECT_EQ(b->folderGroups[i], a->folderGroups[i]) << i;
        }
        EXPECT_EQ(b->selectMode, a->selectMode);
        EXPECT_EQ(settings::Text(b->emojiFace), settings::Text(a->emojiFace));
    }
}

} // namespace
