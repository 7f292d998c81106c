// Real layouts of the forms a reader meets on the library's pages, composed and drawn as the window
// draws them: the notation legend, bold and italic, horizontal blocks in vertical writing, emphasis
// marks and ruby on one base, and notes beside text that carries ruby.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fonts/font_set.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_frame.h"
#include "platform/base/strings.h"
#include "platform/gfx/gdi.h"
#include "render/area_lines.h"
#include "render/line_walk_d2d.h"
#include "support/recording_surface.h"

namespace render {
namespace {

using testing::RecordingSurface;
using testing::RecordingSurfaceD2D;
using testing::TextCall;

struct Page {
    std::vector<TextCall> texts;
    std::u16string all; // every text call joined
};

// The text calls of the first page of a layout of source.
Page DrawFirstPage(pageview::DetachedLayout& layout, const std::u16string& source, bool vertical) {
    layout.ws.DWriteFlag = 0;
    layout.SetVertical(vertical);
    layout.SetText(source);
    layout.Build();
    layout.Paginate();
    Page page;
    pageview::PageFrame* p = layout.view.firstPage;
    if (!p) return page;
    for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
        RecordingSurface surface(layout.view.fontSets->head->gdiFonts[fonts::Base]);
        AreaDrawRequest request;
        request.scale = &layout.scale;
        request.unitMode = layout.ws.PageUnit;
        request.clip = platform::Rect{-100000, -100000, 100000, 100000};
        request.settings = &layout.ws;
        request.axisFlag = vertical ? 1 : 0;
        DrawAreaLines(pageview::AreaLinesOf(*a), request, surface);
        for (const TextCall& t : surface.texts) {
            page.texts.push_back(t);
            page.all += t.text;
        }
    }
    return page;
}

const TextCall* CallOf(const Page& page, std::u16string_view text) {
    for (const TextCall& t : page.texts)
        if (t.text == text) return &t;
    return nullptr;
}

// The legend on page 2 of every library text: "《》" is shown as brackets, the ruby in the example
// beside it is drawn as ruby, and the other lines keep their notation.
TEST(ReaderForms, NotationLegendShowsItsBrackets) {
    const std::u16string legend = u"《》：ルビ\n"
                                  u"（例）頗《すこぶ》る\n"
                                  u"｜：ルビの付く文字列の始まりを特定する記号\n"
                                  u"（例）福沢諭吉｜記《しるす》\n"
                                  u"〔〕：アクセント分解された欧文をかこむ\n";
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        pageview::DetachedLayout layout;
        const Page page = DrawFirstPage(layout, legend, vertical);
        const fonts::FontSet& set = *layout.view.fontSets->head;
        EXPECT_NE(page.all.find(u"《》：ルビ"), std::u16string::npos);
        EXPECT_NE(page.all.find(u"｜：ルビの付く"), std::u16string::npos);
        EXPECT_NE(page.all.find(u"〔〕：アクセント"), std::u16string::npos);
        // The readings are ruby, not text: no other bracket is drawn.
        EXPECT_EQ(page.all.find(u"《", page.all.find(u"《》") + 1), std::u16string::npos);
        for (std::u16string_view reading : {u"すこぶ", u"しるす"}) {
            const TextCall* ruby = CallOf(page, reading);
            ASSERT_TRUE(ruby);
            EXPECT_EQ(ruby->font, set.gdiFonts[fonts::MainRate3]);
        }
        // Base, its ruby, the text after it.
        EXPECT_NE(page.all.find(u"頗すこぶる"), std::u16string::npos);
        EXPECT_NE(page.all.find(u"福沢諭吉記しるす"), std::u16string::npos);
    }
}

// The texts drawn in one font, joined.
std::u16string TextIn(const Page& page, fonts::GdiFontHandle font) {
    std::u16string joined;
    for (const TextCall& t : page.texts)
        if (t.font == font) joined += t.text;
    return joined;
}

// Bold and gothic text is drawn in the Sub face, italic text in the main face's italic, in both writing
// directions; the font set builds the Sub face bold when asked and the italic slanted.
TEST(ReaderForms, BoldAndItalicUseTheirFaces) {
    struct Case {
        const char16_t* source;
        const char16_t* styled; // drawn in the styled font
        const char16_t* plain;  // drawn in the body font
        int variant;
    };
    const Case cases[] = {
        {u"前置き［＃ここから太字］\n濃い段落の文\n［＃ここで太字終わり］\n後の段落", u"濃い段落の文",
         u"後の段落", fonts::Sub},
        {u"普通の語と強い語［＃「強い語」は太字］で終わる", u"強い語", u"普通の語と", fonts::Sub},
        {u"行の［＃太字］残りは太い\n次の行は細い", u"残りは太い", u"次の行は細い", fonts::Sub},
        {u"見出しふうの［＃ゴシック体］語群［＃ゴシック体終わり］のあと", u"語群", u"のあと", fonts::Sub},
        {u"斜めの語［＃「斜めの語」は斜体］のあと", u"斜めの語", u"のあと", fonts::Italic},
        {u"［＃ここから斜体］\n傾いた段落\n［＃ここで斜体終わり］\n立った段落", u"傾いた段落", u"立った段落",
         fonts::Italic},
    };
    for (bool vertical : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") +
                         platform::Utf16ToUtf8(k.source));
            pageview::DetachedLayout layout;
            layout.ws.FaceSubBold = 1;
            const Page page = DrawFirstPage(layout, k.source, vertical);
            const fonts::FontSet& set = *layout.view.fontSets->head;
            EXPECT_NE(TextIn(page, set.gdiFonts[k.variant]).find(k.styled), std::u16string::npos);
            EXPECT_EQ(TextIn(page, set.gdiFonts[fonts::Base]).find(k.styled), std::u16string::npos);
            EXPECT_NE(TextIn(page, set.gdiFonts[fonts::Base]).find(k.plain), std::u16string::npos);
            platform::LogFontW lf{};
            ASSERT_GT(platform::gfx::GetObjectW(set.gdiFonts[k.variant], sizeof lf, &lf), 0);
            if (k.variant == fonts::Sub) { EXPECT_EQ(lf.lfWeight, 700); }
            if (k.variant == fonts::Italic) { EXPECT_NE(lf.lfItalic, 0); }
            EXPECT_EQ(lf.lfFaceName[0] == u'@', vertical);
        }
    }
}

// The first text call in a font, or null.
const TextCall* CallIn(const Page& page, fonts::GdiFontHandle font, std::u16string_view text = {}) {
    for (const TextCall& t : page.texts)
        if (t.font == font && (text.empty() || t.text == text)) return &t;
    return nullptr;
}

// A base with emphasis marks and a ruby on the same side: the ruby stands beyond the marks, not on
// them. A note on the other side of a target that a ruby cuts in two (行《ゆ》く) is drawn, as is the
// one on a target whose ruby ends it (海辺《うみべ》).
TEST(ReaderForms, MarksRubyAndNotesOnOneBase) {
    const std::u16string source =
        u"西《にし》へ行《ゆ》く［＃「行く」に白丸傍点］［＃「行く」の左に「東」の注記］"
        u"この海辺《うみべ》［＃「海辺」に白丸傍点］［＃「海辺」の左に「浜」の注記］まで";
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        pageview::DetachedLayout layout;
        const Page page = DrawFirstPage(layout, source, vertical);
        const fonts::FontSet& set = *layout.view.fontSets->head;
        const fonts::GdiFontHandle ruby = set.gdiFonts[fonts::MainRate3];
        platform::LogFontW markFont{};
        ASSERT_GT(platform::gfx::GetObjectW(set.gdiFonts[fonts::Dotmark], sizeof markFont, &markFont), 0);
        const int markHeight = std::abs(markFont.lfHeight);
        ASSERT_GT(markHeight, 0);
        struct Pair {
            const char16_t* base;    // first character of the base, drawn as text
            const char16_t* reading; // its ruby
            const char16_t* left;    // the note on the other side
        };
        for (Pair k : {Pair{u"行", u"ゆ", u"東"}, Pair{u"海辺", u"うみべ", u"浜"}}) {
            SCOPED_TRACE(platform::Utf16ToUtf8(k.reading));
            // The body text call that holds the base, and where the base starts along the line.
            const TextCall* base = nullptr;
            int baseAlong = 0, baseAdvance = 0;
            for (const TextCall& t : page.texts) {
                const size_t at = t.text.find(k.base);
                if (t.font != set.gdiFonts[fonts::Base] || at == std::u16string::npos) continue;
                base = &t;
                baseAlong = vertical ? t.y : t.x;
                for (size_t i = 0; i < at; ++i)
                    baseAlong += t.advances[i];
                baseAdvance = t.advances[at];
                break;
            }
            const TextCall* reading = CallIn(page, ruby, k.reading);
            const TextCall* left = CallIn(page, ruby, k.left);
            ASSERT_TRUE(base && reading && left);
            // The marks drawn beside the base.
            const TextCall* marks = nullptr;
            for (const TextCall& t : page.texts)
                if (t.font == set.gdiFonts[fonts::Dotmark] && (vertical ? t.y : t.x) >= baseAlong &&
                    (vertical ? t.y : t.x) < baseAlong + baseAdvance)
                    marks = &t;
            ASSERT_TRUE(marks);
            EXPECT_EQ(marks->text.substr(0, 1), u"○");
            if (vertical) {
                EXPECT_GE(reading->x - marks->x, markHeight * 9 / 10); // right of the marks
                EXPECT_LT(left->x, base->x);                           // left of the column
                EXPECT_GE(left->y, baseAlong - 1);
            } else {
                EXPECT_GE(marks->y - reading->y, markHeight * 9 / 10); // above the marks
                EXPECT_GT(left->y, base->y);                           // below the line
                EXPECT_GE(left->x, baseAlong - 1);
            }
        }
    }
}

// Horizontal composition inside vertical writing is drawn in the main face turned on its side (the
// variant without "@", escapement 2700), in all three forms; text after it returns to the body font.
TEST(ReaderForms, HorizontalBlocksInVerticalWriting) {
    struct Case {
        const char16_t* source;
        const char16_t* sideways;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"縦の行\n［＃ここから横組み］\nABC横の段\n［＃ここで横組み終わり］\n縦に戻る", u"ABC横の段",
         u"縦に戻る"},
        {u"前の語［＃横組み］よこ組み［＃横組み終わり］後の語", u"よこ組み", u"後の語"},
        {u"数式X+Yです［＃「X+Y」は横組み］", u"X+Y", u"です"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(k.source));
        pageview::DetachedLayout layout;
        const Page page = DrawFirstPage(layout, k.source, true);
        const fonts::FontSet& set = *layout.view.fontSets->head;
        EXPECT_NE(TextIn(page, set.gdiFonts[fonts::Rotated]).find(k.sideways), std::u16string::npos);
        EXPECT_EQ(TextIn(page, set.gdiFonts[fonts::Base]).find(k.sideways), std::u16string::npos);
        EXPECT_NE(TextIn(page, set.gdiFonts[fonts::Base]).find(k.after), std::u16string::npos);
        platform::LogFontW lf{};
        ASSERT_GT(platform::gfx::GetObjectW(set.gdiFonts[fonts::Rotated], sizeof lf, &lf), 0);
        EXPECT_NE(lf.lfFaceName[0], u'@');
        EXPECT_EQ(lf.lfEscapement, 2700);
    }
}

// Headings take the larger main face: 大見出し two steps (1.2 times), 中見出し one (1.1 times),
// 小見出し the body size; none is bold.
TEST(ReaderForms, HeadingsTakeTheirSizeSteps) {
    struct Case {
        const char16_t* source;
        const char16_t* heading;
        int step; // -1: the body font
    };
    const Case cases[] = {
        {u"［＃大見出し］大きな題［＃大見出し終わり］\n本文", u"大きな題", 1},
        {u"［＃中見出し］中ほどの題［＃中見出し終わり］\n本文", u"中ほどの題", 0},
        {u"［＃小見出し］小さな題［＃小見出し終わり］\n本文", u"小さな題", -1},
        {u"［＃ここから大見出し］\n範囲の題\n［＃ここで大見出し終わり］\n本文", u"範囲の題", 1},
        {u"同じ行の題［＃「同じ行の題」は同行中見出し］に続く本文", u"同じ行の題", 0},
    };
    for (bool vertical : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") +
                         platform::Utf16ToUtf8(k.source));
            pageview::DetachedLayout layout;
            const Page page = DrawFirstPage(layout, k.source, vertical);
            const fonts::FontSet& set = *layout.view.fontSets->head;
            const fonts::GdiFontHandle font =
                k.step < 0 ? set.gdiFonts[fonts::Base]
                           : set.gdiStepFonts[fonts::LargerMain * fonts::kFontStepCount + k.step];
            EXPECT_NE(TextIn(page, font).find(k.heading), std::u16string::npos);
            EXPECT_NE(TextIn(page, set.gdiFonts[fonts::Base]).find(u"本文"), std::u16string::npos);
            EXPECT_EQ(TextIn(page, set.gdiFonts[fonts::Sub]).find(k.heading), std::u16string::npos);
        }
    }
}

// Every text call of every page, drawn by the GDI or the Direct2D walk: its text and whether the upright
// font drew it.
void ForEachPageText(pageview::DetachedLayout& layout, bool vertical, bool dwrite,
                     const std::function<void(std::u16string_view, bool)>& take) {
    const fonts::FontSet& set = *layout.view.fontSets->head;
    for (pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            AreaDrawRequest request;
            request.scale = &layout.scale;
            request.unitMode = layout.ws.PageUnit;
            request.clip = platform::Rect{-100000, -100000, 100000, 100000};
            request.settings = &layout.ws;
            request.axisFlag = vertical ? 1 : 0;
            const AreaLines lines = pageview::AreaLinesOf(*a);
            if (dwrite) {
                RecordingSurfaceD2D surface(set.dwVariants[fonts::Base].layout.Get());
                CarriedValues carried = lines.carried;
                ImageRecord image{};
                LineDrawRequest line = AreaLineRequest(lines, request, carried, image);
                for (compose::DisplayLine* l = lines.firstLine; l; l = l->next.get()) {
                    line.line = l;
                    DrawDisplayLineD2D(line, surface);
                }
                for (const auto& t : surface.texts)
                    take(t.text, t.font == set.dwVariants[fonts::Upright].layout.Get());
            } else {
                RecordingSurface surface(set.gdiFonts[fonts::Base]);
                DrawAreaLines(lines, request, surface);
                for (const TextCall& t : surface.texts)
                    take(t.text, t.font == set.gdiFonts[fonts::Upright]);
            }
        }
    }
}

// A caption note with no picture before it is text of its line in both walks; a caption under a picture
// is written under it in the upright face. A page break between them leaves the caption no picture.
TEST(ReaderForms, CaptionsWithoutAPictureAreTextOfTheirLine) {
    const std::u16string picture = u"［＃図（fig.png、横100×縦80）入る］\n";
    const std::u16string source = u"前の文。\n" + picture + u"絵の題［＃「絵の題」はキャプション］\n" +
                                  u"神戸港頭の袂別［＃「神戸港頭の袂別」はキャプション］\n" +
                                  u"［＃キャプション］アケビの果実［＃キャプション終わり］\n" + picture +
                                  u"［＃改ページ］\n袂別の後［＃「袂別の後」はキャプション］\n";
    for (bool dwrite : {false, true}) {
        SCOPED_TRACE(dwrite ? "Direct2D" : "GDI");
        pageview::DetachedLayout layout;
        layout.ws.DWriteFlag = dwrite ? 1 : 0;
        layout.SetVertical(true);
        layout.SetText(source);
        layout.Build();
        layout.Paginate();
        ASSERT_GE(layout.PageCount(), 2);
        std::u16string all, upright;
        ForEachPageText(layout, true, dwrite, [&](std::u16string_view text, bool inUpright) {
            all += text;
            if (inUpright) upright += text;
        });
        for (std::u16string_view text : {u"前の文。", u"神戸港頭の袂別", u"アケビの果実", u"袂別の後"}) {
            EXPECT_NE(all.find(text), std::u16string::npos) << platform::Utf16ToUtf8(text);
            EXPECT_EQ(upright.find(text), std::u16string::npos) << platform::Utf16ToUtf8(text);
        }
        EXPECT_EQ(upright, u"絵の題") << "the caption under the picture, once";
        EXPECT_EQ(all.find(u"絵の題"), all.rfind(u"絵の題"));
        EXPECT_EQ(all.find(u"［"), std::u16string::npos) << "no note is drawn as text";
    }
}

// Accented letters written in brackets are drawn composed in vertical writing as in horizontal, by both
// walks; the brackets and the marks are not drawn.
TEST(ReaderForms, AccentBracketsComposeInBothDirections) {
    const std::u16string source = u"〔E'tude〕を読む。\n〔n'e^tes〕と〔Ca:sar〕。\n";
    for (bool vertical : {true, false}) {
        for (bool dwrite : {false, true}) {
            SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal") +
                         (dwrite ? ", Direct2D" : ", GDI"));
            pageview::DetachedLayout layout;
            layout.ws.DWriteFlag = dwrite ? 1 : 0;
            layout.SetVertical(vertical);
            layout.SetText(source);
            layout.Build();
            layout.Paginate();
            std::u16string all;
            ForEachPageText(layout, vertical, dwrite, [&](std::u16string_view text, bool) { all += text; });
            std::erase(all, u'\u200B');
            EXPECT_NE(all.find(u"Étudeを読む。"), std::u16string::npos) << platform::Utf16ToUtf8(all);
            EXPECT_NE(all.find(u"n'êtesとCäsar。"), std::u16string::npos) << platform::Utf16ToUtf8(all);
            for (std::u16string_view raw : {u"E'", u"e^", u"a:", u"〔", u"〕"})
                EXPECT_EQ(all.find(raw), std::u16string::npos) << platform::Utf16ToUtf8(raw);
        }
    }
}

} // namespace
} // namespace render
