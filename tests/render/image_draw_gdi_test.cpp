// The GDI renderer's pictures: drawn through GDI+ into the rectangle PlaceImage gives, through the one
// picture reader (regular files only), and a picture that cannot be read is 0 x 0 without harm.
#include "render/image_draw_gdi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/picture_files.h"
#include "../support/test_folder.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "platform/image/image_file.h"

namespace render {
namespace {

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

// A white 600 x 400 bitmap selected into a memory device context.
struct Canvas {
    // The bitmap is made from dc, so dc must be declared before it: members are initialised in the
    // order of their declaration, not of this list.
    Canvas() : dc(gfx::CreateCompatibleDC(nullptr)), bitmap(gfx::CreateCompatibleBitmap(dc, 600, 400)) {
        gfx::SelectObject(dc, bitmap);
        const platform::Rect all{0, 0, 600, 400};
        gfx::HBRUSH white = gfx::CreateSolidBrush(gfx::RGB(255, 255, 255));
        gfx::FillRect(dc, &all, white);
        gfx::DeleteObject(white);
    }
    // The device context goes first, because GDI does not delete a bitmap that is still selected
    // into one.
    ~Canvas() {
        gfx::DeleteDC(dc);
        gfx::DeleteObject(bitmap);
    }
    // The top byte is forced to FF, so that comparisons depend on the three colour bytes alone,
    // whatever the drawing left in the alpha byte.
    uint32_t At(int x, int y) const {
        cairo_surface_t* s = gfx::GetBitmapSurface(bitmap);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] |
               0xFF000000u;
    }
    // Pixels that are not white.
    int Inked() const {
        // Visits all 240,000 pixels, so a stray mark anywhere on the canvas is counted, not just
        // one near the picture.
        int n = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                n += At(x, y) != 0xFFFFFFFFu;
        return n;
    }
    gfx::HDC dc;
    gfx::HBITMAP bitmap;
};

class ImageDrawGdi : public ::testing::Test {
protected:
    // Two stores are emptied, the image reader's and the renderer's own. The folder name is the
    // same for each test, so a picture kept by an earlier one could otherwise answer for a new
    // file of the same path.
    void SetUp() override {
        dir = rekta_test::FreshTestFolder("image_draw_gdi");
        platform::image::ForgetKeptImages();
        ForgetKeptGdiPictures();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A vertical run of extent 50 at pen 7 in the area 0,0-600,400 (edges 0, 5, 35, 40).
    PictureRun Run(const std::string& file, bool vertical = true) const {
        PictureRun r;
        // An empty name must stay an empty path; joined to the folder it would name the folder
        // itself, which is a different case.
        r.path = file.empty() ? u"" : platform::Utf8ToUtf16((dir / file).string());
        r.extent = 50;
        r.line.vertical = vertical;
        r.line.area = {0, 0, 600, 400};
        r.line.pen = 7;
        r.line.ascentEdge = 5;
        r.line.descentEdge = 35;
        r.line.lowerEdge = 40;
        return r;
    }
    fs::path dir;
};

TEST_F(ImageDrawGdi, APictureFillsTheRectangleItIsPlacedIn) {
    rekta_test::WriteFile((dir / "fig.png").string(), rekta_test::MakePng(200, 100, 0xFF2040C0u));
    struct Case {
        const char* name;
        bool vertical;
        platform::Rect rect;
    };
    // The picture is 200 x 100. Fitted 50 across a vertical line it is 25 long, and its right edge
    // lies 5 inside the area, at 595. On a horizontal line it is 50 high and so 100 wide, from pen
    // 7 to 107.
    const std::vector<Case> cases = {
        {"vertical: fitted 50 wide", true, {545, 7, 595, 32}},
        {"horizontal: fitted 50 high", false, {7, 5, 107, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        const ImagePlace place = DrawImageRunGdi(canvas.dc, Run("fig.png", c.vertical));
        EXPECT_EQ(place.rect.left, c.rect.left);
        EXPECT_EQ(place.rect.top, c.rect.top);
        EXPECT_EQ(place.rect.right, c.rect.right);
        EXPECT_EQ(place.rect.bottom, c.rect.bottom);
        const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        EXPECT_EQ(canvas.At(c.rect.left + 1, c.rect.top + 1), 0xFF2040C0u);
        EXPECT_EQ(canvas.At(c.rect.right - 2, c.rect.bottom - 2), 0xFF2040C0u);
        // The count is 1250 or 5000 pixels. Together with the two corners this shows that the
        // rectangle is filled and nothing lies beside it.
        EXPECT_EQ(canvas.Inked(), w * h) << "nothing outside the rectangle";
        // The device context keeps no clip or transform of the picture.
        const platform::Rect elsewhere{0, 300, 10, 310};
        gfx::HBRUSH black = gfx::CreateSolidBrush(0);
        // This square lies outside both places. A clip left behind would swallow the fill, and a
        // leftover transform would move it away from the point tested.
        gfx::FillRect(canvas.dc, &elsewhere, black);
        gfx::DeleteObject(black);
        EXPECT_EQ(canvas.At(5, 305), 0xFF000000u);
    }
}

TEST_F(ImageDrawGdi, AGifShowsItsFirstFrameAtItsPlaceOnTheScreen) {
    // At 50 x 50 the picture already fits the extent, so it is drawn unscaled. The second frame
    // has another colour and would show at once if it were drawn too.
    rekta_test::WriteFile(
        (dir / "anim.gif").string(),
        rekta_test::MakeGif(50, 50, {{0, 0, 50, 50, 10, 0, -1, 2}, {0, 0, 50, 50, 10, 0, -1, 3}}));
    Canvas canvas;
    const ImagePlace place = DrawImageRunGdi(canvas.dc, Run("anim.gif"));
    EXPECT_EQ(place.rect.right - place.rect.left, 50);
    EXPECT_EQ(canvas.At(place.rect.left + 25, place.rect.top + 25), 0xFF00FF00u) << "frame 1 is green";
}

TEST_F(ImageDrawGdi, APictureIsKeptScaledAndNotDecodedAgainWhileItsFileIsUnchanged) {
    const std::string file = (dir / "fig.png").string();
    rekta_test::WriteFile(file, rekta_test::MakePng(200, 100, 0xFF2040C0u));
    Canvas first;
    const ImagePlace placed = DrawImageRunGdi(first.dc, Run("fig.png"));
    ASSERT_GT(first.Inked(), 0);
    // The file's bytes become garbage of the same size and time: only a kept picture can still be drawn,
    // and it draws the same pixels.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // The round brackets matter: they make st_size copies of 'x', which keeps the file's length,
    // where braces would make a list of two bytes.
    rekta_test::WriteFile(file, std::vector<uint8_t>(static_cast<size_t>(before.st_size), 'x'));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // This drops what the reader keeps but not the renderer's scaled pictures, so the second draw
    // can get its pixels from those alone.
    platform::image::ForgetKeptImages();
    Canvas again;
    const ImagePlace kept = DrawImageRunGdi(again.dc, Run("fig.png"));
    EXPECT_EQ(kept.rect.left, placed.rect.left);
    EXPECT_EQ(kept.rect.bottom, placed.rect.bottom);
    EXPECT_EQ(kept.along, placed.along);
    // Compares every third row in columns 500 to 599, which hold the whole width of the picture,
    // 545 to 595, and some white on both sides.
    for (int y = 0; y < 400; y += 3)
        for (int x = 500; x < 600; ++x)
            ASSERT_EQ(again.At(x, y), first.At(x, y)) << x << "," << y;
    // A changed file is read again.
    rekta_test::WriteFile(file, rekta_test::MakePng(200, 100, 0xFFC02040u));
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    // The time is set five seconds past the old one, so the change is seen even if the new file
    // should have the same length and be written within the clock's resolution.
    later[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    Canvas changed;
    DrawImageRunGdi(changed.dc, Run("fig.png"));
    EXPECT_EQ(changed.At(placed.rect.left + 1, placed.rect.top + 1), 0xFFC02040u);
}

// Whatever the picture is, the page goes on: no wait, nothing drawn, a size of 0 x 0.
TEST_F(ImageDrawGdi, APictureThatCannotBeReadIsNothingAndTakesNoLength) {
    const std::vector<uint8_t> png = rekta_test::MakePng(200, 100);
    // The first 40 bytes hold the complete PNG header but no complete picture. The size alone must
    // not be enough here: the run takes no length, although the header promises 200 x 100.
    rekta_test::WriteFile((dir / "cut.png").string(), std::vector<uint8_t>(png.begin(), png.begin() + 40));
    rekta_test::WriteFile((dir / "text.png").string(), {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    // Nothing ever writes to this FIFO, so opening it in the ordinary way would block for good.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    for (const char* file : {"missing.png", "cut.png", "text.png", "fifo.png", "folder.png", ""}) {
        SCOPED_TRACE(file);
        Canvas canvas;
        const ImagePlace place = DrawImageRunGdi(canvas.dc, Run(file));
        EXPECT_EQ(place.along, 0);
        // The left edge is still worked out with the extent of 50, as 600 - 5 - 50, and the right
        // edge then equals it because the width is 0.
        EXPECT_EQ(place.rect.left, 545) << "placed as if it had the run's extent";
        EXPECT_EQ(place.rect.right, 545);
        EXPECT_EQ(canvas.Inked(), 0);
    }
}

TEST_F(ImageDrawGdi, ALookAheadPlacesByTheHeaderAndDrawsNothing) {
    rekta_test::WriteFile((dir / "fig.png").string(), rekta_test::MakePng(200, 100));
    Canvas canvas;
    PictureRun run = Run("fig.png");
    run.lookAhead = true;
    const ImagePlace place = DrawImageRunGdi(canvas.dc, run);
    // The length comes from the header: 100 x 50 / 200 is 25, the same as for a picture that is
    // really drawn.
    EXPECT_EQ(place.along, 25);
    EXPECT_EQ(canvas.Inked(), 0);
}

} // namespace
} // namespace render
