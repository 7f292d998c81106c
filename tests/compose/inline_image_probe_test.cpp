// Sizing the picture of an image note: from the header alone, and never waiting on a name that is not a
// regular file. The probe runs in a child process under an alarm, so that an open that never returns
// fails the test instead of hanging it.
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
        EXPECT_EXIT(
            {
                alarm(10);
                int w = -1;
                int h = -1;
                ProbeInlineImage(path, w, h);
                _exit(w == c.width && h == c.height ? 0 : 1); // no exit handlers in the child
            },
            ::testing::ExitedWithCode(0), "");
    }
    // The device a name may lead to is no picture either.
    int w = -1, h = -1;
    ProbeInlineImage(u"/dev/zero", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    fs::remove_all(dir);
}

} // namespace
} // namespace compose
