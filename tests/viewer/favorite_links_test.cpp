/*
 * Checks that the link notes in a laid-out document become favourite link rows, at two levels. The
 * first fixture builds pages and display lines by hand over a stored text, runs the scan inside a
 * database session and compares the rows of favoriteSubTable. The second runs a viewer window
 * against a local HTTP server, registers a contents page through the dialog's commands and reads
 * the list cells. In both, the text must be laid out or loaded before the links are refreshed,
 * since the link titles and targets come from it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../databases/favorites_fixture.h"
#include "../support/local_http_server.h"
#include "compose/display_line.h"
#include "fonts/font_set.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/favorite_dialogs.h"
#include "settings/app_settings.h"
#include "support/viewer_fixture.h"
#include "viewer/favorite_links.h"
#include "viewer/main_window.h"

namespace {

using favorites_test::FavoritesFixture;

const std::u16string kOpen = u"［＃a href=1";
// This closing note is 12 UTF-16 units long, which is the 12 in the run lengths below; the 2 after
// it is the "\r\n".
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
    // The pages go first because their display lines point into the text store of the base
    // fixture.
    void TearDown() override {
        pageview::FreePageChain(view_);
        FavoritesFixture::TearDown();
    }
    // All indexes count from zero, and start is an offset into the source line, notes included.
    // The run lengths should add up to the part of that line shown here.
    struct LineSpec {
        int page, line, start;
        std::vector<int> runs;
    };
    void Layout(const std::vector<std::u16string>& source, const std::vector<LineSpec>& lines) {
        ShowDocument(u"https://example.com/work/", source, 2);
        // The pointers in pages_ refer to frames of this chain, so both are emptied together
        // before new pages are added.
        pageview::FreePageChain(view_);
        pages_.clear();
        for (const LineSpec& spec : lines) {
            // Creates every page up to the one named, so a spec for page 2 on an empty view makes
            // pages 0, 1 and 2, each with the area that currentArea needs below.
            while (static_cast<int>(pages_.size()) <= spec.page) {
                pages_.push_back(pageview::AppendPageFrame(view_));
                pageview::AddTextArea(*pages_.back());
            }
            auto line = std::make_unique<compose::DisplayLine>();
            line->textBlock = store_->firstBlock;
            line->lineIndex = static_cast<int16_t>(spec.line);
            line->charIndex = static_cast<int16_t>(spec.start);
            // slot points at the link to fill next, first the line's firstRun and then the next of
            // the run just added. This keeps the runs in order without a special case for the
            // first one.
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
    // New rows carry this generation as their updateCount. The lambda returns 0 itself, so the
    // assertion covers only WithDatabase; what the scan did is judged from the rows and the
    // recorded boxes.
    void Refresh(int generation) {
        m_.generation = generation;
        ASSERT_EQ(WithDatabase([&] {
                      viewer::RefreshFavoriteLinks(view_, 0, m_);
                      return 0;
                  }),
                  0);
    }
    // Borrowed pointers indexed by page number; the frames belong to the chain of view_.
    std::vector<pageview::PageFrame*> pages_;
    pageview::PageView view_;
    // Every run built by Layout holds this address, so the font set has to stay in place until
    // TearDown has freed the pages.
    fonts::FontSet font_{};
};

// Returns int because the braces of LineSpec do not accept a narrowing from size_t.
int Len(const std::u16string& s) {
    return static_cast<int>(s.size());
}

// Four links meet the scan: a plain one, one whose title continues on the next page, one of kind
// two and one with an empty target. Only the first two give rows. The wrapped title is split 5 +
// 3, so its second display line starts at unit 42 + 5 = 47 of the source line.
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
    // The document no longer links to this target, so its row must be gone afterwards and its 9,
    // 9, 9 must not turn up in the new rows.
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
    // A row under another rootPath, which has to survive when the entries of the shown document
    // are emptied.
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
    // Generation 4 is the one just before 5, so 500, 120, -1 reach both rows of 1.html, while each
    // row keeps the title of its own link, 一 and 再.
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
    // json() raises an error on the malformed text 'x{', so only the insert of the path 'bad'
    // fails. The two good links share one target, and their titles tell which page the stored row
    // came from.
    Exec("CREATE TRIGGER broken BEFORE INSERT ON favoriteSubTable WHEN NEW.path = 'bad' BEGIN SELECT json('x{'); "
         "END");
    Refresh(1);
    EXPECT_EQ(Query("SELECT title FROM favoriteSubTable"), (std::vector<std::string>{"次頁"}));
    EXPECT_NE(Boxes().find("Place=12013"), std::string::npos) << Boxes();
}

} // namespace

namespace {

namespace ui = platform::ui;
using namespace resources;

// The table of contents of a work on a local server, with 20 episodes linked from it, registered as a
// favourite of a viewer window: its link list fills with the 20 episodes at "0%", and an episode opened
// from the list and read part of the way shows its percentage there, kept when the next one opens.
class FavoriteWebContentsTest : public testviewer::ViewerWindowTest {
protected:
    static std::string Episode(int n) {
        std::string t = "<html><head><meta charset=\"utf-8\"><title>第" + std::to_string(n) +
                        "話</title></head><body><h2>第" + std::to_string(n) + "話</h2>";
        // The 150 paragraphs make the episode long enough that a few page turns leave it strictly
        // between "0%" and "100%".
        for (int i = 0; i < 150; ++i)
            t += "<p>第" + std::to_string(i) + "段　雪は静かに駅の屋根へ降りつもった。</p>";
        return t + "<p><a href=\"index.html\">目次</a></p></body></html>";
    }
    void SetUp() override {
        ViewerWindowTest::SetUp();
        ASSERT_TRUE(server.Running());
        // The foreign link stands first, so if it were listed it would take row 0 and shift every
        // episode.
        std::string toc = "<html><head><meta charset=\"utf-8\"><title>雪の駅</title></head><body><h1>雪の駅</h1>"
                          "<ul><li><a href=\"https://else.example/\">外の頁</a></li>";
        for (int n = 1; n <= 20; ++n) {
            // The hrefs are relative, while the list is expected to show the full addresses that
            // Url builds.
            toc += "<li><a href=\"" + std::to_string(n) + ".html\">第" + std::to_string(n) + "話</a></li>";
            server.Put("work/" + std::to_string(n) + ".html", Episode(n));
        }
        server.Put("work/index.html", toc + "</ul></body></html>");
        // Written before the viewer starts. SingleWindow=1 lets an opened episode replace the text
        // in the same window, and the small page gives each episode many pages.
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=640\r\nWindowSizeY=560\r\n"
                                            "[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=12.0\r\n"
                                            "PageSizeY=9.0\r\n[OtherSetting]\r\nSingleWindow=1\r\n"));
    }
    viewer::MainWindowState& S() { return *viewer::CurrentMainWindow(); }
    ui::WindowHandle Links() { return ui::GetDlgItem(S().favorites->dialog, kFavoriteLinkList); }
    std::string Percent(int row) { return platform::Utf16ToUtf8(databases::ListCell(Links(), row, 2)); }
    // "開く(&O)" with only this link row selected.
    void OpenLink(int row) {
        // Every row is set, not just the wanted one, so that no earlier selection is left when the
        // open command is sent.
        for (int r = 0; r < databases::ListRowCount(Links()); ++r)
            databases::SelectListRow(Links(), r, r == row);
        ui::SendMessage(S().favorites->dialog, ui::WM_COMMAND, kFavoriteOpen, 0);
        Pump();
    }
    void PageOn(int pages) {
        for (int i = 0; i < pages; ++i)
            ui::SendMessage(window, ui::WM_COMMAND, 40224, 0);
        Pump();
    }
    // What is put as "work/1.html" is fetched under "/files/work/1.html".
    std::string Url(int n) { return server.Url("/files/work/" + std::to_string(n) + ".html"); }
    test_support::LocalHttpServer server;
};

TEST_F(FavoriteWebContentsTest, RegisteredContentsListEveryEpisodeAndFollowTheReading) {
    ASSERT_NE(Start({server.Url("/files/work/index.html")}), 0u);
    Pump();
    viewer::MainWindowState& s = S();
    const ui::WindowHandle dialog = s.favorites->dialog;
    ASSERT_NE(dialog, 0u);
    ui::SetDlgItemText(dialog, kFavoriteTitleEdit, u"雪の駅");
    ui::SendMessage(dialog, ui::WM_COMMAND, kFavoriteRegister, 0);
    Pump();
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 0u);

    // Every episode in document order at "0%"; the link to another site is not one of them.
    ASSERT_EQ(databases::ListRowCount(Links()), 20);
    for (int r = 0; r < 20; ++r) {
        EXPECT_EQ(platform::Utf16ToUtf8(databases::ListCell(Links(), r, 1)), "第" + std::to_string(r + 1) + "話");
        EXPECT_EQ(platform::Utf16ToUtf8(databases::ListCell(Links(), r, 3)), Url(r + 1));
        EXPECT_EQ(Percent(r), "0%") << r;
    }

    // The first episode opens from the list; its row follows the pages read.
    OpenLink(0);
    ASSERT_EQ(platform::Utf16ToUtf8(settings::Text(s.app->documentPath)), Url(1));
    EXPECT_TRUE(s.favorites->isLinkEntry);
    ASSERT_EQ(databases::ListRowCount(Links()), 20);
    EXPECT_EQ(s.favorites->linkRow, 0);
    EXPECT_EQ(Percent(0), "0%");
    PageOn(2);
    const std::string first = Percent(0);
    EXPECT_NE(first, "0%");
    EXPECT_NE(first, "100%");
    PageOn(1);
    // Compared as numbers, because as text "9%" would sort after "10%".
    EXPECT_GT(databases::FavoritePercentValue(platform::Utf8ToUtf16(Percent(0))),
              databases::FavoritePercentValue(platform::Utf8ToUtf16(first)));
    // Taken before the switch, as the value the first row must still show once the list is read
    // again.
    const std::string read = Percent(0);

    // The second one: the first keeps what was read (stored at the switch), the second starts at "0%".
    OpenLink(1);
    ASSERT_EQ(platform::Utf16ToUtf8(settings::Text(s.app->documentPath)), Url(2));
    EXPECT_EQ(s.favorites->linkRow, 1);
    ui::SendMessage(dialog, databases::kRefreshLinkListMessage, 0, 0); // the list as the file has it
    // Sent after the list is rebuilt and before the next page turn, which must then change row 1
    // and leave row 2 at "0%".
    ui::SendMessage(dialog, databases::kSelectLinkItemMessage, 0, 0);
    EXPECT_EQ(Percent(0), read);
    EXPECT_EQ(Percent(1), "0%");
    PageOn(1);
    EXPECT_NE(Percent(1), "0%");
    EXPECT_EQ(Percent(2), "0%");
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 0u);
}

} // namespace
