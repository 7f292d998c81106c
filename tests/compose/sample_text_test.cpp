// The bundled sample text must show what the viewer does: read as Shift_JIS with CR LF, every note in it
// known to the recogniser, and each kind of notation it is meant to show present.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage/codepage.h"
#include "support/compose_harness.h"

namespace compose {
namespace {

std::string ReadSample() {
    std::ifstream in(REKTA_FIXTURES "/../../samples/sample.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleText, IsShiftJisWithCrLfAndEveryNoteIsRecognised) {
    const std::string bytes = ReadSample();
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 4096u);

    int units = platform::MultiByteToWideChar(932, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    ASSERT_GT(units, 0);
    std::u16string text(static_cast<size_t>(units), u'\0');
    platform::MultiByteToWideChar(932, bytes.data(), static_cast<int>(bytes.size()), text.data(), units);
    // Converting back gives the same bytes: nothing was undefined in the code page.
    int substituted = 0;
    std::string back(bytes.size(), '\0');
    int written = platform::WideCharToMultiByte(932, text.data(), units, back.data(),
                                                static_cast<int>(back.size()), &substituted);
    EXPECT_EQ(substituted, 0);
    EXPECT_EQ(back.substr(0, static_cast<size_t>(written)), bytes);

    std::u16string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') ADD_FAILURE() << "bare LF at " << i;
        if (text[i] == u'\r') {
            ASSERT_LT(i + 1, text.size());
            ASSERT_EQ(text[i + 1], u'\n') << "bare CR at " << i;
            lines += u'\n';
            ++i;
            continue;
        }
        lines += text[i];
    }

    for (std::u16string_view shown :
         {u"｜", u"《", u"」は大見出し］", u"」は中見出し］", u"」に傍点］", u"」は縦中横］",
          u"［＃ここから２字下げ］", u"［＃ここで字下げ終わり］", u"［＃改ページ］"})
        EXPECT_NE(lines.find(shown), std::u16string::npos) << testing::Describe(shown);

    testing::Harness h;
    testing::Composition c = h.Run(lines);
    ASSERT_FALSE(c.lines.empty());
    for (const testing::LineSnapshot& line : c.lines)
        EXPECT_TRUE(line.NotesRecognised()) << testing::Describe(line.units);
    ASSERT_EQ(c.headings.size(), 2u);
    EXPECT_EQ(c.headings[0].level, 1);
    EXPECT_EQ(c.headings[1].level, 2);
}

} // namespace
} // namespace compose
