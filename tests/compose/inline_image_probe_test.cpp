// Sizing the picture of an image note: from the header alone, and never waiting on a name that is not a
// regular file. The probe runs under an alarm, so that an open that never returns fails the test
// instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compose/inline_image.h"
#include "platform/base/strings.h"

namespace compose {
namespace {

namespace fs = std::filesystem;

// A PNG signature and an IHDR of 11500 x 11500 with no image data: only its header can size it.
std::string HugePngHeader() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\x2c\xec\0\0\x2c\xec\x08\x06\0\0\0", 13);
    png += std::string("\0\0\0\0", 4); // CRC, not checked for the size
    return png;
}

TEST(ProbeInlineImage, SizesFromTheHeaderAndNeverWaits) {
    const fs::path dir = fs::path(::testing::TempDir()) / "probe_inline_image";
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.png");
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    std::ofstream(dir / "huge.png", std::ios::binary) << HugePngHeader();
    {
        // Over the size cap: a sparse file costs nothing on disk.
        std::ofstream big(dir / "big.png", std::ios::binary);
        big << HugePngHeader();
    }
    fs::resize_file(dir / "big.png", (uintmax_t{64} << 20) + 1);
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {
        {"fifo.png", 0, 0}, {"folder.png", 0, 0},       {"missing.png", 0, 0},
        {"big.png", 0, 0},  {"huge.png", 11500, 11500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = platform::Utf8ToUtf16((dir / c.name).string());
        alarm(20); // an open that waits ends the test program here
        int w = -1, h = -1;
        ProbeInlineImage(path, w, h);
        alarm(0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // The device a name may lead to is no picture either.
    int w = -1;
    int h = -1;
    ProbeInlineImage(u"/dev/zero", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    fs::remove_all(dir);
}

// The name and the size the note writes; a picture that cannot be read lays out with the note's size, so
// that its caption keeps the width the author meant.
TEST(InlineImageNote, NameAndWrittenSize) {
    struct Case {
        std::u16string note;
        std::u16string name;
        int32_t width, height;
    };
    const std::vector<Case> cases = {
        {u"［＃図（fig.PNG、横100×縦80）入る］", u"fig.PNG", 100, 80},
        {u"［＃図（a/b.jpeg）入る］", u"a/b.jpeg", 0, 0},
        {u"［＃挿絵の図（fig1.png、横320×縦322）入る］", u"fig1.png", 320, 322},
        {u"［＃「第一図　海」のキャプション付きの図（fig2.png、横564×縦424）入る］", u"fig2.png", 564, 424},
        {u"［＃図（fig.gif、横１２０×縦９０）入る］", u"fig.gif", 120, 90},
        {u"［＃図（fig.png、横×縦80）入る］", u"fig.png", 0, 0},
        {u"［＃図（fig.png、横99999999×縦2）入る］", u"fig.png", 65535, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.note));
        WorkBuffer buffer{};
        std::copy(c.note.begin(), c.note.end(), buffer.begin());
        InlineImageName name;
        ASSERT_TRUE(FindInlineImageName(buffer, 0, static_cast<int>(c.note.size()) - 1, name));
        EXPECT_EQ(name.name, c.name);
        EXPECT_EQ(name.noteWidth, c.width);
        EXPECT_EQ(name.noteHeight, c.height);
        int w = -1, h = -1;
        const std::u16string missing = u"/nonexistent/" + c.name;
        InlineImageLayoutSize(name, &missing, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        InlineImageLayoutSize(name, nullptr, w, h); // a refused name: the same
        EXPECT_EQ(w, c.width);
    }
    // A picture that can be read lays out with its own size.
    const fs::path dir = fs::path(::testing::TempDir()) / ("inline_image_note_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "huge.png", std::ios::binary) << HugePngHeader();
    InlineImageName name;
    name.noteWidth = 10;
    name.noteHeight = 20;
    const std::u16string path = platform::Utf8ToUtf16((dir / "huge.png").string());
    int w = 0, h = 0;
    InlineImageLayoutSize(name, &path, w, h);
    EXPECT_EQ(w, 11500);
    EXPECT_EQ(h, 11500);
    fs::remove_all(dir);
}

// A plain text's picture is joined to the text's folder whole, however long the folder's path.
TEST(InlineImageNote, TheJoinedPathIsNeverCut) {
    const std::u16string folder = u"/" + std::u16string(600, u'd');
    InlineImageName name{u"fig.png"};
    std::u16string path;
    ASSERT_TRUE(ResolveInlineImagePath(folder + u"/a.txt", name, path));
    EXPECT_EQ(path, folder + u"/fig.png");
    ASSERT_TRUE(ResolveInlineImagePath(u"/t/a.txt", name, path));
    EXPECT_EQ(path, u"/t/fig.png");
}

} // namespace
} // namespace compose
