// Real layouts of the forms a reader meets on the library's pages, composed and drawn as the window
// draws them: the notation legend, bold and italic, horizontal blocks in vertical writing, emphasis
// marks and ruby on one base, and notes beside text that carries ruby.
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

} // namespace
} // namespace render
