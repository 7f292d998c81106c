/*
 * Loads background pictures from a temporary folder made anew for each fixture test, and checks
 * separately how the path is joined. SetUp creates the folder and two device contexts, which each
 * load receives along with the wanted size. The one bitmap that comes back is kept in drawn_ for
 * TearDown to delete. The path test works on strings alone and needs neither folder nor contexts.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pageview/background_image.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace pageview {
namespace {

namespace gfx = platform::gfx;

class BackgroundImage : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rekta-bg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        screen_ = gfx::CreateCompatibleDC(nullptr);
        memory_ = gfx::CreateCompatibleDC(screen_);
    }
    void TearDown() override {
        // GDI doesn't delete a bitmap that is still selected into a device context, so the
        // contexts go before drawn_.
        gfx::DeleteDC(memory_);
        gfx::DeleteDC(screen_);
        if (drawn_) gfx::DeleteObject(drawn_);
        std::string command = "rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }
    // The slash at the end is needed because the file name is appended directly.
    std::u16string Folder() const { return platform::Utf8ToUtf16(folder_ + "/"); }

    std::string folder_;
    gfx::HDC screen_ = nullptr;
    gfx::HDC memory_ = nullptr;
    gfx::HBITMAP drawn_ = nullptr;
};

TEST_F(BackgroundImage, PictureOnlyFromAReadableRegularFile) {
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
    cairo_surface_write_to_png(png, (folder_ + "/paper.png").c_str());
    cairo_surface_destroy(png);
    std::ofstream(folder_ + "/broken.png") << "not a picture";
    platform::CreateDirectory(Folder() + u"dir.png");
    // A plain open of a FIFO for reading blocks until a writer comes, so a loader that tried it
    // would hang here.
    ASSERT_EQ(mkfifo((folder_ + "/fifo.png").c_str(), 0600), 0); // never waited on

    gfx::HBITMAP bitmap = LoadBackgroundImageGdi(true, Folder(), u"paper.png", screen_, memory_, 40, 60);
    EXPECT_NE(bitmap, nullptr);
    drawn_ = bitmap;
    // Differs from the successful call only in the first argument, so the flag alone causes the
    // null.
    EXPECT_EQ(LoadBackgroundImageGdi(false, Folder(), u"paper.png", screen_, memory_, 40, 60), nullptr);
    for (const char16_t* name : {u"", u"missing.png", u"broken.png", u"dir.png", u"fifo.png"}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(name));
        EXPECT_EQ(LoadBackgroundImageGdi(true, Folder(), name, screen_, memory_, 40, 60), nullptr);
    }
}

TEST(BackgroundImagePath, JoinsWithoutALengthLimit) {
    // 608 characters in all, with one folder name of 600, longer than common file systems allow;
    // the join must not depend on the folder existing.
    const std::u16string folder = u"/" + std::u16string(600, u'a') + u"/Image/";
    EXPECT_EQ(BackgroundImagePath(folder, u"background.png"), folder + u"background.png");
}

} // namespace
} // namespace pageview
