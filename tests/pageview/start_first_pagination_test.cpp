#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/compose_line.h"
#include "pageview/detached_layout.h"

namespace pageview {
namespace {

// Long paragraphs of plain text with, here and there, each kind of notation that reaches back to the units
// before it or changes the state that later lines start from: ruby (with and without a bar), forward and
// backward notes, ranges, tate-chu-yoko digits and exclamation pairs, Latin words, spaces, kunojiten,
// gaiji, surrogate pairs, variation selectors, accents, voiced marks, a heading and a page break inside a
// paragraph; paragraphs open indented or raised by a note. The pieces are drawn by a fixed sequence, so the
// text is the same at every run.
std::u16string LongParagraphs() {
    static const char16_t* const kPlain[] = {
        u"雪の降る駅に着いたのは、夜もすっかり更けてからのことであった。",
        u"汽車はまだ停まったまま、ホームの灯りの下で白い息を吐いていた。",
        u"私は外套の襟を立てて、重い鞄を提げたまま、しばらくその場に立ち尽くしていた。",
        u"待合室には古い石炭ストーブがあって、赤々と燃えていた。",
        u"町までは二里ほどの道のりである。",
    };
    static const char16_t* const kMarked[] = {
        u"停車場《ていしゃば》",
        u"｜北の町《きたのまち》",
        u"［＃傍点］寒い夜［＃傍点終わり］",
        u"灯り［＃「灯り」に傍点］",
        u"12時",
        u"2026年",
        u"なんだって！？",
        u"おお！！",
        u"ABC station",
        u"　",
        u"いろ／＼な",
        u"※［＃「魚＋師」、第4水準2-93-37］",
        u"［＃太字］太い字［＃太字終わり］",
        u"［＃縦中横］34［＃縦中横終わり］",
        u"56［＃「56」は縦中横］",
        u"国境長大隧道《こっきょうちょうだいずいどう》",
        u"か゛",
        u"\U00020BB7野家",
        u"葛\U000E0100城",
        u"〔cafe'〕",
        u"［＃行右小書き］注［＃行右小書き終わり］",
        u"Ⅻ",
        u"［＃「第一章」は中見出し］",
        u"［＃改ページ］",
    };
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    std::u16string text;
    for (int paragraph = 0; paragraph < 14; ++paragraph) {
        text += paragraph % 4 == 1 ? u"［＃３字下げ］" : paragraph % 4 == 2 ? u"［＃地から２字上げ］" : u"　";
        // Some paragraphs stay plain, so that their long tails hold nothing that reaches back.
        const uint32_t markedShare = paragraph % 3 == 0 ? 0 : 4 + paragraph % 5;
        // Up to past the composer's piece of 4,096 units.
        const size_t start = text.size(), length = 600 + next(4200);
        while (text.size() - start < length) {
            if (markedShare && next(markedShare) == 0)
                text += kMarked[next(std::size(kMarked))];
            else
                text += kPlain[next(std::size(kPlain))];
        }
        text += u"\n\n";
    }
    return text;
}

// A long line that its area cannot take whole is laid out from its start alone when that gives the same
// rows: pages, areas, lines, runs and marks are those of composing every line whole, on every setting.
TEST(StartFirstPagination, GivesTheLinesOfWholeLines) {
    const std::u16string text = LongParagraphs();
    struct Case {
        bool vertical;
        uint8_t dwrite;
        double width, height;
        uint8_t kerning;
    } cases[] = {{true, 1, 10.5, 14.8, 0}, {false, 1, 10.5, 14.8, 0}, {true, 0, 7.0, 9.0, 0},
                 {false, 0, 7.0, 9.0, 1},  {true, 1, 7.0, 9.0, 1},    {false, 1, 14.8, 21.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vertical " << c.vertical << " dwrite " << int(c.dwrite) << " paper " << c.width
                     << "x" << c.height << " kerning " << int(c.kerning));
        struct Layout {
            int32_t pages = 0;
            uint64_t starts = 0, records = 0;
            std::u16string pagesText;
        } whole, startFirst;
        const uint64_t before = compose::StartFirstLineCount();
        for (Layout* out : {&whole, &startFirst}) {
            compose::SetStartFirstComposition(out == &startFirst);
            DetachedLayout layout;
            layout.SetText(text);
            layout.SetVertical(c.vertical);
            layout.ws.DWriteFlag = c.dwrite;
            layout.ws.Kerning = c.kerning;
            layout.ws.PageSizeSel = kPaperCustom;
            layout.ws.PageSizeX = c.width;
            layout.ws.PageSizeY = c.height;
            layout.ws.PageUnit = 0;
            layout.Build();
            layout.Paginate();
            out->pages = layout.PageCount();
            out->starts = layout.PageStartsDigest();
            out->records = layout.LineRecordsDigest();
            out->pagesText = layout.PagesText();
            EXPECT_TRUE(out->pagesText == layout.StoreText());
        }
        compose::SetStartFirstComposition(true);
        // The shortcut was taken, or the comparison shows nothing.
        EXPECT_GT(compose::StartFirstLineCount(), before);
        EXPECT_GT(whole.pages, 10);
        EXPECT_EQ(startFirst.pages, whole.pages);
        EXPECT_EQ(startFirst.starts, whole.starts);
        EXPECT_EQ(startFirst.records, whole.records);
    }
}

} // namespace
} // namespace pageview
