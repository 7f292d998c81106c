/*
 * Drives clipboard text into documents and back through the platform clipboard, checking the
 * stored lines, the title and the result codes. Each case fills or empties the clipboard first,
 * because it outlives a single document, and then opens it into a freshly built document with a
 * store of its own.
 */
#include "text/clipboard_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/clipboard.h"
#include "support/text_fixtures.h"

namespace text {
namespace {

// The reader points at the store beside it, so a copied or moved instance would still refer to the
// old one.
struct ClipboardDocument {
    std::unique_ptr<DocumentFile> doc = std::make_unique<DocumentFile>();
    TextStore store;
    int32_t lastError = -1;
    ClipboardDocument() {
        ConstructDocumentFile(*doc);
        doc->reader.store = &store;
        SetPathText(doc->paths[kPathChosen], u"*Clipboard");
    }
};

void PutOnClipboard(std::u16string_view block) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(platform::OpenClipboard(0));
    platform::EmptyClipboard();
    platform::SetClipboardText(block);
    platform::CloseClipboard();
}

TEST(ClipboardText, OpensAsDocumentInLinesWithTitle) {
    std::u16string text = std::u16string(60, u'題') + u"\r\n" + std::u16string(2438, u'本');
    // Text after the first null must not reach the document.
    PutOnClipboard(text + u'\0' + u"ignored");
    ClipboardDocument c;
    ASSERT_EQ(OpenClipboardText(*c.doc, 0, &c.lastError), 0);
    // 60 + 2 + 2438 = 2500 units, cut at 1024 regardless of the line break: 1024 + 1024 + 452.
    EXPECT_EQ(testing::LineLengths(c.store), (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(testing::StoreText(c.store), text);
    EXPECT_EQ(GetDisplayFileName(*c.doc), std::u16string(55, u'題') + u"(クリップボード)");

    // A short first line leaves room for the second, added in full-width brackets.
    PutOnClipboard(u"短い\r\n作者");
    ClipboardDocument shortTitle;
    ASSERT_EQ(OpenClipboardText(*shortTitle.doc, 0, &shortTitle.lastError), 0);
    EXPECT_EQ(GetDisplayFileName(*shortTitle.doc), u"短い（作者）(クリップボード)");

    // A pair that the cut would halve goes whole: the title keeps no lone high surrogate.
    PutOnClipboard(std::u16string(54, u'題') + u"\U0001F600題題\r\n本文");
    ClipboardDocument halved;
    ASSERT_EQ(OpenClipboardText(*halved.doc, 0, &halved.lastError), 0);
    EXPECT_EQ(GetDisplayFileName(*halved.doc), std::u16string(54, u'題') + u"(クリップボード)");

    // A cut at 1024 would split the pair, so the first line ends at 1023.
    std::u16string pair = std::u16string(1023, u'a') + u"\U0001F600";
    PutOnClipboard(pair);
    ClipboardDocument split;
    ASSERT_EQ(OpenClipboardText(*split.doc, 0, &split.lastError), 0);
    EXPECT_EQ(testing::LineLengths(split.store), (std::vector<int>{1023, 2}));
}

TEST(ClipboardText, EmptyMissingAndBusyClipboard) {
    ASSERT_TRUE(platform::OpenClipboard(0));
    platform::EmptyClipboard();
    platform::CloseClipboard();
    ClipboardDocument none;
    EXPECT_EQ(OpenClipboardText(*none.doc, 0, &none.lastError), 1);
    EXPECT_EQ(none.store.firstBlock, nullptr);

    ClipboardDocument c;
    EXPECT_EQ(CopyTextToClipboard(*c.doc, 0, u"abc", 3, &c.lastError), 0);
    ASSERT_TRUE(platform::OpenClipboard(0));
    EXPECT_EQ(platform::GetClipboardText(), std::u16string(u"abc\0", 4));
    platform::CloseClipboard();
    // Copying nothing succeeds and still removes the earlier "abc".
    EXPECT_EQ(CopyTextToClipboard(*c.doc, 0, u"", 0, &c.lastError), 0);
    ASSERT_TRUE(platform::OpenClipboard(0));
    EXPECT_FALSE(platform::GetClipboardText().has_value());
    platform::CloseClipboard();

    platform::SetClipboardOpenFails(true);
    EXPECT_EQ(OpenClipboardText(*c.doc, 0, &c.lastError), 3002);
    EXPECT_EQ(CopyTextToClipboard(*c.doc, 0, u"abc", 3, &c.lastError), 3703);
    EXPECT_EQ(CopyCollectedTextToClipboard(0, u"abc", &c.lastError), 3701);
    // Empty collected text succeeds even though the clipboard cannot be opened.
    EXPECT_EQ(CopyCollectedTextToClipboard(0, u"", &c.lastError), 0);
    // The switch outlasts the test's objects, so later opens would fail without this reset.
    platform::SetClipboardOpenFails(false);
}

} // namespace
} // namespace text
