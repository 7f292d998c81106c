/*
 * Pins how paths and addresses are classified and split, and how the error box words its message.
 * The path functions work on the text alone, so none of the files named here has to exist. Several
 * tests reuse one string for consecutive calls, each of which must overwrite it. The error box is
 * checked through the platform's record of message boxes, which is shared state and is therefore
 * cleared before and after.
 */
#include <gtest/gtest.h>

#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "settings/error_box.h"
#include "settings/paths.h"

namespace {

using namespace settings;

TEST(Paths, ClassifyAndZip) {
    // The http beginning is matched in lower case and without its colon, while extensions match in
    // any case. An address ending in .zip is no zip path, and neither is .zip with no name before
    // it.
    struct Case {
        std::u16string text;
        int kind;
        bool zip;
    } cases[] = {
        {u"httpx", 1, false},          {u"/a//b.txt", 1, false}, {u"HTTP:", 0, false}, {u"a.HtM", 2, false},
        {u"book.epub", 3, false},      {u"x.xhtml", 2, false},   {u"abc", 0, false},   {u"/t/A.ZiP", 0, true},
        {u"http://h/a.zip", 1, false}, {u"a.zip", 0, true},      {u".zip", 0, false},  {u"p.html", 2, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ClassifyPath(c.text), c.kind) << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(IsZipPath(c.text), c.zip) << platform::Utf16ToUtf8(c.text);
    }
    EXPECT_TRUE(IsTxtPath(u"a.TxT"));
    EXPECT_FALSE(IsTxtPath(u".txt"));
}

TEST(Paths, SplittingAndExtensions) {
    std::u16string folder, name;
    SplitFolderAndName(u"/a/b.txt", folder, name);
    // The folder comes back without its closing slash, whereas GetProgramFolder below keeps it.
    EXPECT_EQ(folder, u"/a");
    EXPECT_EQ(name, u"b.txt");
    SplitFolderAndName(u"b.txt", folder, name);
    EXPECT_EQ(folder, u"");
    EXPECT_EQ(name, u"b.txt");
    EXPECT_EQ(StripExtension(u".profile"), u".profile");
    // The last dot of the whole text decides, even one in a folder name. A dot in first place does
    // not count.
    EXPECT_EQ(StripExtension(u"/x.y/name"), u"/x");
    EXPECT_EQ(StripExtension(u"a.tar.gz"), u"a.tar");
    EXPECT_EQ(StripExtension(u"none"), u"none");
    auto app = std::make_unique<AppSettings>();
    SetText(app->iniPath, u"/app/RektaViewer.ini");
    EXPECT_EQ(GetProgramFolder(*app), u"/app/");
    EXPECT_EQ(MakeStyleFolderPath(false, *app), u"/app/Style");
    EXPECT_EQ(MakeStyleFolderPath(true, *app), u"/app/Style/*.syl");
    // With no slash in the ini path there is no folder, and the result is empty rather than a dot.
    SetText(app->iniPath, u"RektaViewer.ini");
    EXPECT_EQ(GetProgramFolder(*app), u"");
}

TEST(Paths, UrlFragments) {
    std::u16string f;
    EXPECT_TRUE(GetUrlFragment(u"http://h/p.html#top/", f));
    // One closing slash is not part of the fragment.
    EXPECT_EQ(f, u"top");
    EXPECT_FALSE(GetUrlFragment(u"http://h/a.html", f));
    EXPECT_FALSE(GetUrlFragment(u"http://h/a#", f));
    // A fragment of 999 characters is refused, not cut.
    EXPECT_FALSE(GetUrlFragment(u"http://h/#" + std::u16string(999, u'x'), f));
    std::u16string a = u"http://h/page#sec";
    EXPECT_TRUE(StripUrlFragment(a));
    EXPECT_EQ(a, u"http://h/page");
    a = u"http://h/page#sec/";
    EXPECT_TRUE(StripUrlFragment(a));
    EXPECT_EQ(a, u"http://h/page");
    a = u"/local/file#x";
    EXPECT_FALSE(StripUrlFragment(a)); // not an address
    a = u"http://h/a.b";
    EXPECT_FALSE(StripUrlFragment(a));
}

TEST(ErrorBox, FormatsAndShowsWarning) {
    platform::ClearRecordedMessageBoxes();
    ShowErrorBox(7, u"スタイルファイル オープンエラー", 2102, 2);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"スタイルファイル オープンエラー Place=2102 LastCode=2");
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconWarning);
    // The finished text is cut to 499 characters, so a long message can push out the place and the
    // code.
    EXPECT_EQ(FormatErrorBoxText(std::u16string(600, u'e'), 1, 2).size(), 499u);
    // The code is printed as a signed number, so all bits set reads -1.
    EXPECT_EQ(FormatErrorBoxText(u"x", 1, 0xFFFFFFFFu), u"x Place=1 LastCode=-1");
    platform::ClearRecordedMessageBoxes();
}

} // namespace
