/*
 * Follows a picture from the note that names it to its place on the line and the caption beneath
 * it. The path, placement and caption-cutting functions are first tested alone with fixed numbers.
 * The last test then joins them on a two-line page: painting the first line places the picture and
 * fills a record, and painting the second reads that record to set the caption rows under it. The
 * lines must therefore be painted in this order and share one record.
 */
#include "render/image_runs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "support/line_fixture.h"

namespace render {
namespace {

using testing::LineFixture;
using testing::RunSpec;

TEST(ImageRuns, NameOfTheNote) {
    struct Case {
        std::u16string note;
        bool image;
        std::u16string path;
    };
    // The name ends at the 、 or at the closing bracket, which may be full or half width, and its
    // ending is matched without regard to case. Without brackets, a known ending or the closing 入る
    // the note is not an image note.
    const std::vector<Case> cases = {
        {u"［＃図（fig.PNG、横100×縦80）入る］", true, u"/books/fig.PNG"},
        {u"［＃図（a/b.jpeg）入る］", true, u"/books/a/b.jpeg"},
        {u"［＃図(c.gif)入る］", true, u"/books/c.gif"},
        {u"［＃図fig.png入る］", false, u""},
        {u"［＃図（fig.jpe）入る］", false, u""},
        {u"［＃図（fig.tiff）入る］", false, u""},
        {u"［＃図（fig.png）］", false, u""},
        {u"［＃図（../up.png）入る］", true, u""}, // names a file outside the text's folder: not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.note));
        // Starts with old content, so the cases that expect an empty path also prove that the
        // function clears it.
        std::u16string path = u"stale";
        EXPECT_EQ(ImageNotePath(c.note.data(), static_cast<int>(c.note.size()), u"/books/work.txt", path),
                  c.image);
        EXPECT_EQ(path, c.path);
    }
}

TEST(ImageRuns, FittedToTheExtentAndPlacedAcrossTheLine) {
    struct Case {
        const char* name;
        bool vertical;
        int32_t w, h, extent;
        double zoom;
        bool hasText;
        platform::Rect rect;
        int32_t along;
    };
    // Area 0,0-600,400; pen 7; top, ascent, descent and lower edges 0, 5, 35, 40.
    const std::vector<Case> cases = {
        {"vertical, scaled to its width", true, 200, 100, 50, 1, false, {545, 7, 595, 32}, 25},
        {"vertical, no size keeps the run's extent", true, 0, 0, 50, 1, false, {545, 7, 545, 7}, 0},
        {"vertical with text: from the top edge", true, 200, 100, 50, 1, true, {550, 7, 600, 32}, 25},
        {"horizontal at zoom 2, centred as before the zoom", false, 30, 20, 20, 2, true, {7, 10, 67, 50}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLineValues l;
        l.vertical = c.vertical;
        l.area = {0, 0, 600, 400};
        l.pen = 7;
        l.topEdge = 0;
        l.ascentEdge = 5;
        l.descentEdge = 35;
        l.lowerEdge = 40;
        l.hasText = c.hasText;
        l.zoom = c.zoom;
        const ImagePlace p = PlaceImage(l, c.w, c.h, c.extent);
        EXPECT_EQ(p.rect.left, c.rect.left);
        EXPECT_EQ(p.rect.top, c.rect.top);
        EXPECT_EQ(p.rect.right, c.rect.right);
        EXPECT_EQ(p.rect.bottom, c.rect.bottom);
        EXPECT_EQ(p.along, c.along);
    }
}

// A 24-bit BMP of the given size.
void WriteBmp(const std::filesystem::path& file, int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes: 200 pixels need 600 bytes and no padding,
    // while 3 pixels would need 9 and take 12.
    const int row = (w * 3 + 3) / 4 * 4;
    // The first 54 bytes are the two headers, 14 and 40 bytes, filled in below. The rest stays FF,
    // a white picture.
    std::vector<uint8_t> b(54 + static_cast<size_t>(row) * h, 0xFF);
    // Writes the lowest byte first, as BMP wants it, whatever the byte order of the machine.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    put(34, static_cast<uint32_t>(row * h), 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    FILE* f = std::fopen(file.c_str(), "wb");
    // ASSERT leaves only this helper, and only because it returns void; the calling test goes on
    // after the failure.
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// A caption is cut into rows no wider than the picture; a row that fills it exactly stays whole, and a
// unit wider than the picture still gets a row of its own.
TEST(ImageRuns, CaptionRowsFillTheWidth) {
    const int32_t advances[] = {10, 10, 10, 10};
    struct Row {
        int32_t width;
        // At width 25 two units take 20 and a third would make 30, so the row ends after two. At
        // width 39 three fit and the fourth is left over.
        std::vector<int> pieces;
    } rows[] = {
        {40, {4}}, {39, {3, 1}}, {20, {2, 2}}, {25, {2, 2}}, {10, {1, 1, 1, 1}}, {5, {1, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        EXPECT_EQ(CaptionPieces(advances, 4, r.width), r.pieces);
    }
}

// The picture is not drawn yet, but it takes its length on the line and a caption goes under it.
TEST(ImageRuns, TheImageTakesItsPlaceAndTheCaptionGoesUnderIt) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "render_image_runs";
    // A folder left by a run that stopped early is no error here, and the picture in it is simply
    // written again.
    std::filesystem::create_directories(dir);
    WriteBmp(dir / "fig.bmp", 200, 100);
    const std::u16string doc = platform::Utf8ToUtf16((dir / "work.txt").string());
    // Both ways of writing the caption yield the same five characters: in the range form the
    // italics note inside it is left out of the drawn text.
    const std::u16string caption = u"［＃「絵絵絵絵絵」はキャプション］";
    const std::u16string open = u"［＃キャプション］", hidden = u"絵絵［＃「絵」は斜体］絵絵絵",
                         close = u"［＃キャプション終わり］";
    struct Case {
        const char* name;
        bool vertical;
        const char* file;
        bool range; // written as a caption range, not as a quoted note
        std::vector<std::u16string> texts;
        int32_t captionY; // where the next caption line would go
        bool fails = false; // the back end draws nothing for it (Direct2D's rule)
    };
    // With the picture shown, the caption rows start at 35, 53 and 71, 18 apart. The next line
    // would then go to 89 after a quoted note but to 79 after a range. Without a picture the rows
    // start at 10, and the next line goes to 64.
    const std::vector<Case> cases = {
        {"vertical", true, "fig.bmp", false, {u"字", u"絵絵", u"絵絵", u"絵"}, 25 + 10 + 3 * 18},
        {"vertical caption range", true, "fig.bmp", true, {u"字", u"絵絵", u"絵絵", u"絵"}, 25 + 3 * 18},
        {"horizontal: no caption", false, "fig.bmp", false, {u"字"}, 0},
        {"missing picture: no length, its caption across the run's extent", true, "none.bmp", false,
         {u"字", u"絵絵", u"絵絵", u"絵"}, 10 + 3 * 18},
        {"a picture the back end cannot decode: the same caption", true, "fig.bmp", false,
         {u"字", u"絵絵", u"絵絵", u"絵"}, 10 + 3 * 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string image = u"［＃図（" + platform::Utf8ToUtf16(c.file) + u"）入る］";
        const std::u16string second = c.range ? open + hidden + close : u"絵絵絵絵絵" + caption;
        LineFixture f({image + u"字\n", second + u"\n"}, c.vertical);
        compose::DisplayLine& first = f.AddLine(0, {{static_cast<int>(image.size()), 0x240}, {1}, {1, 0x8}});
        first.firstRun->space = 50;
        const auto size = [](const std::u16string& u) { return static_cast<int>(u.size()); };
        if (c.range)
            f.AddLine(1, {{size(open), 0x40}, {size(hidden), 0x40}, {size(close), 0x40}, {1, 0x8}});
        else
            f.AddLine(1, {{5, 0x4}, {size(caption), 0x40}, {1, 0x8}});
        f.line.next->position = 0.5;
        f.settings.Picture = 1;
        // The request gets a bare pointer, so doc has to outlive both draws; it is declared
        // outside the loop.
        f.request.documentPath = doc.c_str();
        ImageRecord record;
        // The record is new for each case and stays in the request for both draws, so the second
        // line finds the picture that the first one left there.
        f.request.imageOut = &record;
        // Set before the first draw, as that is when the picture is tried. The file itself is good
        // in this case, so the failure comes from the back end alone.
        f.surface.failPictures = c.fails;
        f.Draw();
        f.request.line = f.line.next.get();
        f.Draw();
        // Asserted, not merely expected, because the checks below index the drawn texts.
        ASSERT_EQ(f.DrawnTexts(), c.texts);
        EXPECT_EQ(record.captionY, c.captionY);
        EXPECT_EQ(f.carried.rangeState & 0x8, 0u) << "no caption range stays open";
        if (c.vertical) {
            const bool shown = std::string(c.file) != "none.bmp" && !c.fails;
            EXPECT_EQ(f.surface.texts[0].y, shown ? 25 : 0) << "200 x 100 fitted to 50 across is 25 long";
            // The image lies 550-600 across and 0-25 along; pieces of two cells fit its width.
            for (size_t i = 1; i < 4; ++i) {
                EXPECT_EQ(f.surface.texts[i].x, 555);
                EXPECT_EQ(f.surface.texts[i].y, (shown ? 35 : 10) + 18 * static_cast<int>(i - 1));
                EXPECT_EQ(f.surface.texts[i].font, f.set->gdiFonts[fonts::Upright]);
                EXPECT_EQ(f.surface.textAligns[i], platform::gfx::TA_LEFT);
            }
            EXPECT_EQ(record.kind, 0) << "the caption uses the record up";
        } else {
            // On a horizontal line the text follows the picture's width instead of its height: 200
            // x 100 fitted to 50 high is 100 wide.
            EXPECT_EQ(f.surface.texts[0].x, 100) << "fitted to 50 high, 100 wide";
            EXPECT_EQ(record.kind, 0) << "horizontal images keep no record";
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace render
