/*
 * Checks the path helpers of the search program with tables of inputs and expected results: the
 * part of a path shown for each mode, the style file mask and the sorting of web paths.
 */
#include <gtest/gtest.h>

#include "frame/style_list.h"
#include "frame/web_path.h"
#include "grep/grep_paths.h"
#include "platform/base/strings.h"

namespace {

using namespace grep;

TEST(GrepPaths, ExtractPathPartByMode) {
    struct Case {
        int16_t mode;
        std::u16string path, shown;
    } cases[] = {
        {0, u"/texts/novel/a.txt", u"/texts/novel/a.txt"},
        {1, u"/texts/novel/a.txt", u"a.txt"},
        {2, u"/texts/novel/a.txt", u"novel/a.txt"},
        {2, u"/a.txt", u"/a.txt"},
        {1, u"/texts/", u""},
        {1, u"plain", u"plain"},
        {2, u"plain", u"plain"},
    };
    for (auto& c : cases) {
        // Starts with other text, so an empty result proves that the output was overwritten; the
        // unknown mode 7 below leaves it alone.
        std::u16string out = u"old";
        ExtractPathPart(c.mode, c.path, out);
        EXPECT_EQ(out, c.shown) << c.mode << " " << platform::Utf16ToUtf8(c.path);
    }
    std::u16string out = u"kept";
    ExtractPathPart(7, u"/x/y", out);
    EXPECT_EQ(out, u"kept");
}

TEST(GrepPaths, StyleMaskAndWebPaths) {
    std::u16string mask;
    EXPECT_TRUE(frame::GrepBuildStyleFileMask(u"/tools/RektaViewer.ini", mask));
    EXPECT_EQ(mask, u"/tools/Style/*.syl");
    // A path too long fails and also empties the mask, which still held the earlier result.
    EXPECT_FALSE(frame::GrepBuildStyleFileMask(u"/" + std::u16string(510, u'd') + u"/RektaViewer.ini", mask));
    EXPECT_EQ(mask, u"");

    struct Case {
        std::u16string text;
        int kind;
    } cases[] = {{u"http://x", 1}, {u"a//b", 1}, {u"a.html", 2}, {u"/b/a.htm", 2},
                 {u"a.HTML", 0},   {u"abc", 0},  {u"//", 0},     {u"/t/a.txt", 0}};
    for (auto& c : cases)
        EXPECT_EQ(frame::GrepClassifyWebPath(c.text), c.kind) << platform::Utf16ToUtf8(c.text);
}

} // namespace
