#include <gtest/gtest.h>

#include <memory>

#include "../databases/favorites_fixture.h"
#include "compose/display_line.h"
#include "fonts/font_set.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "viewer/favorite_links.h"

namespace {

using favorites_test::FavoritesFixture;

const std::u16string kOpen = u"［＃a href=1";
const std::u16string kClose = u"［＃a href終わり］";

std::u16string Note(const std::u16string& target) {
    return kOpen + target + u"］";
}

// Display lines built directly over the fixture's text store: each names its source line, first unit and
// run lengths; each page holds one area.
class FavoriteLinksTest : public FavoritesFixture {
protected:
    void SetUp() override {
        FavoritesFixture::SetUp();
        ASSERT_EQ(WithDatabase([&] { return databases::EnsureDefaultFavoriteGroup(m_, 0); }), 0);
    }
    void TearDown() override {
        pageview::FreePageChain(view_);
        FavoritesFixture::TearDown();
    }
    struct LineSpec {
        int page, line, start;
        std::vector<int> runs;
    };
    void Layout(const std::vector<std::u16string>& source, const std::vector<LineSpec>& lines) {
        ShowDocument(u"https://example.com/work/", source, 2);
        pageview::FreePageChain(view_);
        pages_.clear();
        for (const LineSpec& spec : lines) {
            while (static_cast<int>(pages_.size()) <= spec.page) {
                pages_.push_back(pageview::AppendPageFrame(view_));
                pageview::AddTextArea(*pages_.back());
            }
            auto line = std::make_unique<compose::DisplayLine>();
            line->textBlock = store_->firstBlock;
            line->lineIndex = static_cast<int16_t>(spec.line);
            line->charIndex = static_cast<int16_t>(spec.start);
            std::unique_ptr<compose::TextRun>* slot = &line->firstRun;
            for (int count : spec.runs) {
                *slot = std::make_unique<compose::TextRun>();
                (*slot)->count = static_cast<int16_t>(count);
                (*slot)->fontSet = &font_;
                slot = &(*slot)->next;
            }
            pageview::InsertAreaLine(*pages_[spec.page]->currentArea, std::move(line));
        }
        m_.path = u"https://example.com/work/";
    }
    void Refresh(int generation) {
        m_.generation = generation;
        ASSERT_EQ(WithDatabase([&] {
                      viewer::RefreshFavoriteLinks(view_, 0, m_);
                      return 0;
                  }),
                  0);
    }
    std::vector<pageview::PageFrame*> pages_;
    pageview::PageView view_;
    fonts::FontSet font_{};
};

int Len(const std::u16string& s) {
    return static_cast<int>(s.size());
}

TEST_F(FavoriteLinksTest, LinksAreStoredWholeAndOnlyOfKindOne) {
    const std::u16string one = Note(u"https://example.com/work/1.html");
    const std::u16string two = Note(u"https://example.com/work/2.html");
    const std::u16string other = u"［＃a href=2https://else.example/］";
    const std::u16string empty = kOpen + u"］";
    Layout({one + u"第一話" + kClose + u"\r\n", two + u"長い題名の第二話" + kClose + u"\r\n",
            other + u"外" + kClose + u"\r\n", empty + u"空" + kClose + u"\r\n"},
           {{0, 0, 0, {Len(one), 3, 12, 2}},
            // The second link's text wraps after 長い題名の, the last run of its display line.
            {0, 1, 0, {Len(two), 5}},
            {1, 1, Len(two) + 5, {3, 12, 2}},
            {1, 2, 0, {Len(other), 1, 12, 2}},
            {1, 3, 0, {Len(empty), 1, 12, 2}}});
    AddLink("https://example.com/work/old.html", "https://example.com/work/", 1, 9, 9, 9);
    Refresh(2);
    EXPECT_EQ(Query("SELECT path, rootPath, title, updateCount, charSelect, buffSize, buffPositionA, "
                    "buffPositionB FROM favoriteSubTable ORDER BY id"),
              (std::vector<std::string>{
                  "https://example.com/work/1.html|https://example.com/work/|第一話|2|0|1|0|0",
                  "https://example.com/work/2.html|https://example.com/work/|長い題名の第二話|2|0|1|0|0"}));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(FavoriteLinksTest, DocumentWithoutLinksEmptiesTheEntries) {
    Layout({u"本文だけの行\r\n"}, {{0, 0, 0, {6, 2}}});
    AddLink("https://example.com/work/1.html", "https://example.com/work/", 1, 9, 9, 9);
    AddLink("https://example.com/other/1.html", "https://example.com/other/", 1, 9, 9, 9);
    Refresh(2);
    EXPECT_EQ(Query("SELECT rootPath FROM favoriteSubTable"),
              (std::vector<std::string>{"https://example.com/other/"}));
}

// Registering again carries the positions of the pages read (the previous generation's rows, of any
// favourite), gives new links 1, 0, 0, and a target met twice gives two rows with the same position.
TEST_F(FavoriteLinksTest, RenewedScanCarriesReadPositions) {
    const std::u16string one = Note(u"https://example.com/work/1.html");
    const std::u16string three = Note(u"https://example.com/work/3.html");
    Layout({one + u"一" + kClose + u"\r\n", three + u"三" + kClose + u"\r\n", one + u"再" + kClose + u"\r\n"},
           {{0, 0, 0, {Len(one), 1, 12, 2}}, {0, 1, 0, {Len(three), 1, 12, 2}}, {1, 2, 0, {Len(one), 1, 12, 2}}});
    AddLink("https://example.com/work/1.html", "https://example.com/work/", 4, 500, 120, -1);
    AddLink("https://example.com/work/3.html", "https://example.com/work/", 3, 77, 77, 77); // too old
    Refresh(5);
    EXPECT_EQ(Query("SELECT path, title, updateCount, buffSize, buffPositionA, buffPositionB FROM "
                    "favoriteSubTable ORDER BY id"),
              (std::vector<std::string>{"https://example.com/work/1.html|一|5|500|120|-1",
                                        "https://example.com/work/3.html|三|5|1|0|0",
                                        "https://example.com/work/1.html|再|5|500|120|-1"}));
}

// A failing insert shows its box once and skips the rest of its page; the next page is scanned.
TEST_F(FavoriteLinksTest, FailingLinkSkipsTheRestOfItsPage) {
    const std::u16string bad = Note(u"bad");
    const std::u16string good = Note(u"https://example.com/work/9.html");
    Layout({bad + u"壊" + kClose + u"\r\n", good + u"同頁" + kClose + u"\r\n", good + u"次頁" + kClose + u"\r\n"},
           {{0, 0, 0, {Len(bad), 1, 12, 2}}, {0, 1, 0, {Len(good), 2, 12, 2}}, {1, 2, 0, {Len(good), 2, 12, 2}}});
    Exec("CREATE TRIGGER broken BEFORE INSERT ON favoriteSubTable WHEN NEW.path = 'bad' BEGIN SELECT json('x{'); "
         "END");
    Refresh(1);
    EXPECT_EQ(Query("SELECT title FROM favoriteSubTable"), (std::vector<std::string>{"次頁"}));
    EXPECT_NE(Boxes().find("Place=12013"), std::string::npos) << Boxes();
}

} // namespace
