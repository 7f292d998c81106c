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

} // namespace
} // namespace compose
