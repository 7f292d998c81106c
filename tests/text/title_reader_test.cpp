/*
 * Reads the heads of files with default settings and checks the title, the encoding found and the
 * result codes. Each Title ties a reader to its own store and settings, and Read fills that store,
 * from which the line lengths are taken.
 */
#include "text/title_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <memory>

#include "settings/ini_settings.h"
#include "support/text_fixtures.h"
#include "text/detection_settings.h"

namespace text {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// The lookup finds no value for any key, so the settings come out at their defaults.
std::unique_ptr<settings::AppSettings> DefaultContext() {
    auto app = std::make_unique<settings::AppSettings>();
    settings::LoadBlocks([](std::u16string_view, std::u16string_view) { return std::nullopt; }, false,
                         app->windowSettings, app->sharedSettings);
    return app;
}

// The reader points at the store member, so a Title must stay in place. One Title can do several
// reads, as ResultCodes shows.
struct Title {
    std::unique_ptr<TitleReader> reader = std::make_unique<TitleReader>();
    TextStore store;
    std::unique_ptr<settings::AppSettings> app = DefaultContext();
    int32_t lastError = -1;
    Title() {
        InitTitleReader(*reader);
        reader->reader.store = &store;
        CopyDetectionSettings(*reader, *app);
    }
    int32_t Read(const std::string& path) {
        return ReadTextFileHead(*reader, testing::U16(path), &lastError, *app);
    }
};

TEST(DetectionSettings, DefaultsFromTheContext) {
    auto app = DefaultContext();
    DetectionSettings d = DetectionSettingsFrom(app->windowSettings);
    DetectionSettings expected;
    EXPECT_EQ(d.encodeFix, expected.encodeFix);
    // Eleven flags, each 1 when on, add up to 11.
    EXPECT_EQ(d.sjis + d.eucjp + d.jis + d.utf8 + d.utf16le + d.utf16be + d.utf7 + d.cp1252 + d.uhc +
                  d.utf32le + d.utf32be,
              11);
    EXPECT_DOUBLE_EQ(d.utf7Rate, 6.5);
    EXPECT_DOUBLE_EQ(d.cp1252Rate, 0.01);
    EXPECT_EQ(app->windowSettings.CheckSize, 64);
}

TEST(TitleReader, ReadsOnlyTheHead) {
    TempFolder dir;
    std::string bytes;
    for (int i = 0; i < 50000; ++i)
        bytes += "\x8a\xbf"; // 100 KB of 漢
    Title t;
    ASSERT_EQ(t.Read(WriteBytes(dir, "big.txt", bytes)), 0);
    // Two lines of 1024 characters are 4096 of the 100,000 bytes; the title is then cut to 64
    // units.
    EXPECT_EQ(testing::LineLengths(t.store), (std::vector<int>{1024, 1024}));
    EXPECT_EQ(TitleOf(*t.reader), std::u16string(64, u'漢'));
    EXPECT_EQ(EncodingToCharSelect(*t.reader), 1);

    Title small;
    ASSERT_EQ(small.Read(WriteBytes(dir, "small.txt", "\x97\x85\x90\xb6\x96\xe5\r\n\x8a\x48\x90\xec\r\n")),
              0);
    EXPECT_EQ(TitleOf(*small.reader), u"羅生門"); // no author part
}

TEST(TitleReader, ResultCodes) {
    TempFolder dir;
    Title t;
    EXPECT_EQ(t.Read(WriteBytes(dir, "empty.txt", "")), kReadEmptyFile);
    // A file holding only a mark isn't empty, so it has a different code from the zero-byte one.
    EXPECT_EQ(t.Read(WriteBytes(dir, "bom.txt", "\xef\xbb\xbf")), kReadNoText);
    EXPECT_EQ(t.Read(dir.File("missing.txt")), kReadOpenFailed);
    std::string huge = dir.File("huge.txt");
    int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 1 << 31 is one more than INT32_MAX. The cast comes before the shift, which would overflow an
    // int, and ftruncate sets the size without writing data.
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 31), 0); // sparse, 2 GiB
    ::close(fd);
    EXPECT_EQ(t.Read(huge), kReadSizeFailed);
    EXPECT_EQ(t.lastError, 0);
    // Set last, because the flag stays on for later reads; the file itself has readable text.
    t.app->closeRequested = 1;
    EXPECT_EQ(t.Read(WriteBytes(dir, "c.txt", "abc")), kReadCancelled);
}

} // namespace
} // namespace text
