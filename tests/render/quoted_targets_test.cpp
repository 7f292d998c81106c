// Real layouts: the text a quoted note acts on is drawn once, in the form the note asks for, whether the
// walk draws it itself (size and face notes, headings, notes nobody reads) or leaves it to the note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_set.h"
#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_frame.h"
#include "render/area_lines.h"
#include "support/recording_surface.h"

namespace render {
namespace {

using testing::RecordingSurface;

struct Drawn {
    std::u16string text;
    fonts::GdiFontHandle font;
};

// Every text call of every page, in order, from a layout of one source line.
std::vector<Drawn> DrawAll(pageview::DetachedLayout& layout, const std::u16string& source, bool vertical) {
    layout.ws.DWriteFlag = 0;
    layout.ws.IgnoredNote = 1;
    layout.SetVertical(vertical);
    layout.SetText(source + u"\n");
    layout.Build();
    layout.Paginate();
    std::vector<Drawn> drawn;
    for (pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        for (const pageview::TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            RecordingSurface surface(layout.view.fontSets->head->gdiFonts[fonts::Base]);
            AreaDrawRequest request;
            request.scale = &layout.scale;
            request.unitMode = layout.ws.PageUnit;
            request.clip = platform::Rect{-100000, -100000, 100000, 100000};
            request.settings = &layout.ws;
            request.axisFlag = vertical ? 1 : 0;
            DrawAreaLines(pageview::AreaLinesOf(*a), request, surface);
            for (const auto& t : surface.texts)
                drawn.push_back({t.text, t.font});
        }
    }
    return drawn;
}

std::u16string Joined(const std::vector<Drawn>& drawn) {
    std::u16string all;
    for (const Drawn& d : drawn)
        all += d.text;
    return all;
}

enum class Font { Main, Larger1, Larger0, Smaller1, Italic, Bold, Upright, Any };

struct Case {
    const char16_t* source;
    const char16_t* target;
    Font font; // of the call that draws the target's first character
    bool verticalOnly = false;
    int times = 1; // a note shown as text shows its target a second time
};

TEST(QuotedTargets, EveryTargetIsDrawnOnceInItsForm) {
    const Case cases[] = {
        {u"前文。海道東征［＃「海道東征」は大見出し］", u"海道東征", Font::Larger1},
        {u"前文。短章その一［＃「短章その一」は中見出し］", u"短章その一", Font::Larger0},
        {u"前文。独《ひと》り寝の別れ［＃「独り寝の別れ」は大見出し］", u"寝の別れ", Font::Larger1},
        {u"前文。青空文庫［＃「青空文庫」は同行中見出し］　本文", u"青空文庫", Font::Larger0},
        {u"前文。小さな章［＃「小さな章」は小見出し］", u"小さな章", Font::Main},
        // Notes nobody reads are shown as text; their targets stay as they are.
        {u"前文。龍王岬［＃「龍王岬」は窓中見出し］　峨々たる", u"龍王岬", Font::Main, false, 2},
        {u"前文。龍王嶋［＃「龍王嶋」は窓大見出し］", u"龍王嶋", Font::Main, false, 2},
        {u"前文。強い字［＃「強い字」は２段階大きな文字］", u"強い字", Font::Larger1},
        {u"前文。弱い字［＃「弱い字」は２段階小さな文字］", u"弱い字", Font::Smaller1},
        {u"前文。傾く字［＃「傾く字」は斜体］", u"傾く字", Font::Italic},
        {u"前文。太い字［＃「太い字」は太字］", u"太い字", Font::Bold},
        {u"Ｈ２Ｏ［＃「２」は下付き小文字］と書く", u"Ｈ", Font::Main},
        {u"前文。横の字［＃「横の字」は横組み］", u"横の字", Font::Any, true},
        {u"前文。１２［＃「１２」は縦中横］後文", u"１２", Font::Upright, true},
        // A ruby waits for a small-text note that never comes; the upright note still draws its text.
        {u"前文。１２《じゅうに》［＃「１２」は縦中横］後文", u"１２", Font::Upright, true},
    };
    for (const Case& c : cases) {
        for (bool vertical : {true, false}) {
            if (c.verticalOnly && !vertical) continue;
            SCOPED_TRACE(::testing::Message() << (vertical ? "vertical" : "horizontal") << " case "
                                              << static_cast<int>(&c - cases));
            pageview::DetachedLayout layout;
            const std::vector<Drawn> drawn = DrawAll(layout, c.source, vertical);
            const std::u16string all = Joined(drawn);
            const std::u16string target = c.target;
            const size_t at = all.find(target);
            if (at == std::u16string::npos) {
                ADD_FAILURE() << "target not drawn";
                continue;
            }
            int times = 0;
            for (size_t i = all.find(target); i != std::u16string::npos; i = all.find(target, i + 1))
                ++times;
            EXPECT_EQ(times, c.times);
            // The call that draws the target's first character.
            size_t pos = 0;
            fonts::GdiFontHandle font = nullptr;
            for (const Drawn& d : drawn) {
                if (at < pos + d.text.size()) {
                    font = d.font;
                    break;
                }
                pos += d.text.size();
            }
            fonts::FontSet& set = *layout.view.fontSets->head;
            switch (c.font) {
            case Font::Main:
                EXPECT_EQ(font, set.gdiFonts[fonts::Base]);
                break;
            case Font::Larger1:
                EXPECT_EQ(font, set.StepFont(fonts::LargerMain, 1));
                break;
            case Font::Larger0:
                EXPECT_EQ(font, set.StepFont(fonts::LargerMain, 0));
                break;
            case Font::Smaller1:
                EXPECT_EQ(font, set.StepFont(fonts::SmallerMain, 1));
                break;
            case Font::Italic:
                EXPECT_EQ(font, set.gdiFonts[fonts::Italic]);
                break;
            case Font::Bold:
                EXPECT_EQ(font, set.gdiFonts[fonts::Sub]);
                break;
            case Font::Upright:
                EXPECT_EQ(font, set.gdiFonts[fonts::Upright]);
                break;
            case Font::Any:
                break;
            }
        }
    }
}

// An upright note whose text lies inside a piece that a later small-text note draws by a walk of its own:
// the piece's walk draws that text, so the upright note must not draw it a second time, neither in the
// piece's walk nor where the outer walk meets the note before the piece is drawn.
TEST(QuotedTargets, UprightTextInsideASmallPieceIsDrawnOnce) {
    struct Upright {
        const char16_t* source;
        const char16_t* target;
    };
    const Upright cases[] = {
        // A ruby'd piece with the digits after its ruby.
        {u"前文。漢字《かんじ》１２［＃「１２」は縦中横］［＃「漢字１２」は上付き小文字］後文", u"１２"},
        // The digits carry the ruby themselves.
        {u"前文。１２《じゅうに》［＃「１２」は縦中横］［＃「１２」は下付き小文字］後文", u"１２"},
        // The small note quotes only the ruby'd word; the digits stand between it and the note.
        {u"前文。漢字《かんじ》３４［＃「３４」は縦中横］［＃「漢字」は上付き小文字］後文", u"３４"},
        // Horizontal composition inside the piece.
        {u"前文。漢字《かんじ》ｘｙ［＃「ｘｙ」は横組み］［＃「漢字ｘｙ」は上付き小文字］後文", u"ｘｙ"},
    };
    for (const Upright& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << static_cast<int>(&c - cases));
        pageview::DetachedLayout layout;
        const std::vector<Drawn> drawn = DrawAll(layout, c.source, true);
        const std::u16string all = Joined(drawn);
        int times = 0;
        for (size_t i = all.find(c.target); i != std::u16string::npos; i = all.find(c.target, i + 1))
            ++times;
        EXPECT_EQ(times, 1);
        // The one copy is the piece's small text, and the text after the piece is still drawn.
        const fonts::FontSet& set = *layout.view.fontSets->head;
        bool small = false;
        for (const Drawn& d : drawn)
            if (d.text == c.target) small = d.font == set.gdiFonts[fonts::MainRate5];
        EXPECT_TRUE(small);
        EXPECT_NE(all.find(u"後文"), std::u16string::npos);
    }
}

} // namespace
} // namespace render
