// The reading text of laid-out pages: each case is a text of ours laid out by the real composer, its
// pages' reading texts taken with one word map for the whole text and compared unit for unit.
#include "geometry/reading_text.h"

#include <gtest/gtest.h>

#include <string>

#include "pageview/detached_layout.h"
#include "pageview/page_frame.h"
#include "pageview/page_text.h"

namespace geometry {
namespace {

struct Spoken {
    std::u16string text;
    // Starts true and is only ever combined with and, so one page whose count differs from its
    // text length leaves it false.
    bool countsAgree = true;
};

// Settings and direction are in place before the text is set, then Build and Paginate run, and
// only then are there pages to walk. The map is new on each call, so a reading learnt in one case
// cannot reach another.
Spoken SpeakAll(const std::u16string& source, bool vertical, bool aozora = true, bool tateReplace = false) {
    pageview::DetachedLayout layout;
    layout.ws.DWriteFlag = 0;
    layout.ws.Aozora = aozora ? 1 : 0;
    layout.ws.TateReplace = tateReplace ? 1 : 0;
    layout.SetVertical(vertical);
    layout.SetText(source);
    layout.Build();
    layout.Paginate();
    ReadingWordMap map;
    Spoken out;
    for (const pageview::PageFrame* p = layout.view.firstPage; p; p = p->next) {
        // A fresh page text on each pass keeps count and text to that one page; the texts are then
        // joined in page order.
        ReadingPageText page;
        pageview::CollectPageReadingText(*p, layout.ws, map, page);
        out.countsAgree = out.countsAgree && page.count == static_cast<int32_t>(page.text.size());
        out.text += page.text;
    }
    return out;
}

// The spoken text ends each line with "\r\n", the last one too, even where the source has no
// newline there.
struct Case {
    const char* name;
    std::u16string source;
    std::u16string spoken;
};

// Every case in horizontal and in vertical writing.
template <size_t N> void ExpectSpokenBothWays(const Case (&cases)[N]) {
    // Both directions must give the same words. SpeakAll runs with its defaults here, so
    // annotations are read and TateReplace is off.
    for (bool vertical : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)"));
            const Spoken s = SpeakAll(c.source, vertical);
            EXPECT_EQ(s.text, c.spoken);
            EXPECT_TRUE(s.countsAgree);
        }
    }
}

// Without a marker the base is found by going back over the ideographs before the ruby: in 今日は晴天
// it stops at は and takes 晴天. With ｜ it starts right behind the marker, so 大 stays outside. A
// learnt base then replaces the start of a later word: 東京都 begins with 東京 and gives とうきょう, and 都
// passes as it is.
TEST(ReadingText, RubyIsSpokenForItsBaseAndLearnt) {
    const Case cases[] = {
        {"a ruby replaces its base, and a later bare base too", u"漢字《かんじ》を読む\n漢字を書く",
         u"かんじを読む\r\nかんじを書く\r\n"},
        {"the longest known prefix wins", u"東京《とうきょう》\n東京都", u"とうきょう\r\nとうきょう都\r\n"},
        {"the base is the ideographs at the segment's end", u"今日は晴天《せいてん》", u"今日はせいてん\r\n"},
        {"an iteration mark joins its ideograph", u"人々《ひとびと》", u"ひとびと\r\n"},
        {"an explicit base takes what follows the marker", u"大｜東京駅《とうきょうえき》",
         u"大とうきょうえき\r\n"},
        {"an explicit base learns its word", u"大｜東京駅《とうきょうえき》\n東京駅前",
         u"大とうきょうえき\r\nとうきょうえき前\r\n"},
        {"a ruby after a separator speaks nothing and learns nothing", u"「《るび》」\n「",
         u"「」\r\n「\r\n"},
        {"a kanbun return mark speaks nothing", u"返［＃レ］点", u"返点\r\n"},
        {"kanbun okurigana speaks nothing", u"読［＃（ム）］書", u"読書\r\n"},
        // Both end the word before them: a learnt reading of the two characters is not used across them.
        {"a return mark parts a known word", u"読書《どくしょ》\n読［＃レ］書", u"どくしょ\r\n読書\r\n"},
        {"one-character okurigana parts a known word", u"読書《どくしょ》\n読［＃（ム）］書",
         u"どくしょ\r\n読書\r\n"},
        {"longer okurigana parts a known word", u"読書《どくしょ》\n読［＃（ミテ）］書",
         u"どくしょ\r\n読書\r\n"},
        {"a line of notes gives no break, an empty line its own",
         u"［＃ここから２字下げ］\n\nあ\n［＃ここで字下げ終わり］", u"\r\nあ\r\n"},
        {"a voiced mark after a character is combined", u"か゛き", u"か\u3099き\r\n"},
        {"a semi-voiced mark after a character is combined", u"は゜る", u"は\u309Aる\r\n"},
        {"a voiced mark that begins a run stays", u"゛あ", u"゛あ\r\n"},
        {"a named gaiji speaks its character", u"あ※［＃感嘆疑問符、1-8-78］い", u"あ\u2049い\r\n"},
        {"a named gaiji quoting its mark speaks its character", u"あ※［＃「※」は感嘆疑問符、1-8-78］い",
         u"あ\u2049い\r\n"},
        {"a gaiji inside a reading", u"驚《おどろき※［＃感嘆疑問符、1-8-78］》", u"おどろき\u2049\r\n"},
        {"a word without a known prefix passes unchanged", u"森林《しんりん》\n森林森",
         u"しんりん\r\nしんりん森\r\n"},
        {"unknown ideographs pass one at a time", u"山川草木", u"山川草木\r\n"},
    };
    ExpectSpokenBothWays(cases);
}

// A note such as ［＃「強」は太字］ stands behind the text it names. That text must be spoken once, neither
// lost nor repeated by the note: 強［＃「強」は太字］い風 gives 強い風.
TEST(ReadingText, NotesAndRangesChangeWhatIsSpoken) {
    const Case cases[] = {
        {"a tate-chu-yoko range", u"第［＃縦中横］12［＃縦中横終わり］回", u"第12回\r\n"},
        {"bold and italic targets once each", u"強［＃「強」は太字］い風と弱［＃「弱」は斜体］い雨",
         u"強い風と弱い雨\r\n"},
        {"a ruby inside a bold target", u"｜漢字《かんじ》［＃「漢字」は太字］を読む", u"かんじを読む\r\n"},
        {"a warichu", u"本文［＃割り注］注の文［＃割り注終わり］続き", u"本文注の文続き\r\n"},
        // The targets of these notes are passed over as text and read through the note.
        {"a heading", u"［＃３字下げ］第二章［＃「第二章」は中見出し］\n本文", u"第二章\r\n本文\r\n"},
        {"a heading holding a ruby", u"一、午后《ごご》の授業［＃「一、午后の授業」は中見出し］",
         u"一、ごごの授業\r\n"},
        {"a horizontal-set target", u"あ12［＃「12」は横組み］い", u"あ12い\r\n"},
    };
    ExpectSpokenBothWays(cases);
}

// In vertical text with the marks set upright, two or three of them are spoken as the one upright piece
// they are drawn as, in their narrow forms.
TEST(ReadingText, MarksSetUprightAreSpokenAsTheirPiece) {
    const Case cases[] = {
        {"two marks", u"まさか！？本当に", u"まさか!?本当に\r\n"},
        {"three marks", u"まさか！！！本当に", u"まさか!!!本当に\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Vertical, with annotations and with TateReplace on. ExpectSpokenBothWays cannot serve
        // here, as it leaves TateReplace off and also runs horizontally.
        const Spoken s = SpeakAll(c.source, true, true, true);
        EXPECT_EQ(s.text, c.spoken);
        EXPECT_TRUE(s.countsAgree);
    }
}

// With Aozora off 《かんじ》 is ordinary text: it is spoken with its brackets, and no reading is learnt
// for the 漢字 on the second line.
TEST(ReadingText, WithoutAnnotationsTheTextIsSpokenAsWritten) {
    const Spoken s = SpeakAll(u"漢字《かんじ》\n漢字", false, false);
    EXPECT_EQ(s.text, u"漢字《かんじ》\r\n漢字\r\n");
}

// Calls the word replacement directly, without a layout. For 東京都庁 both 東京 and 東京都 match; the
// longer one wins, and just 庁 is left to pass unchanged.
TEST(ReadingText, WordsAreReplacedByTheLongestKnownReading) {
    struct WordCase {
        const char* name;
        std::vector<std::pair<std::u16string, std::u16string>> learnt;
        std::u16string text;
        std::u16string spoken;
    } const cases[] = {
        {"nothing known", {}, u"東京都", u"東京都"},
        {"a prefix", {{u"東京", u"とうきょう"}}, u"東京都", u"とうきょう都"},
        {"the longer of two",
         {{u"東京", u"とうきょう"}, {u"東京都", u"とうきょうと"}},
         u"東京都庁",
         u"とうきょうと庁"},
        {"kana between words", {{u"東京", u"とうきょう"}}, u"東京から東京へ", u"とうきょうからとうきょうへ"},
        {"a replaced reading",
         {{u"東京", u"ひがしきょう"}, {u"東京", u"とうきょう"}},
         u"東京",
         u"とうきょう"},
        {"a gaiji notation is one word",
         {{u"※［＃感嘆疑問符、1-8-78］", u"x"}},
         u"あ※［＃感嘆疑問符、1-8-78］",
         u"あx"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingWordMap map;
        // Learnt in the order listed, so a second reading for the same base takes the place of the
        // first.
        for (const auto& [base, reading] : c.learnt)
            map.Learn(base, reading);
        ReadingPageText out;
        AppendReadingWords(map, c.text, out);
        EXPECT_EQ(out.text, c.spoken);
        EXPECT_EQ(out.count, static_cast<int32_t>(out.text.size()));
    }
}

TEST(ReadingText, ALongWordIsLookedUpOnlyAsFarAsTheLongestBase) {
    ReadingWordMap map;
    map.Learn(u"木々", u"きぎ");
    // The known word lies at 4000 and 4001, deep in a run of unknown ideographs, which leaves 4096
    // - 4002 = 94 of them behind it.
    std::u16string word(4096, u'森');
    word.replace(4000, 2, u"木々");
    ReadingPageText out;
    AppendReadingWords(map, word, out);
    std::u16string expected(4000, u'森');
    expected += u"きぎ";
    expected += std::u16string(94, u'森');
    EXPECT_EQ(out.text, expected);
    // The length in units of the longest base learnt, here 木々.
    EXPECT_EQ(map.LongestBase(), 2u);
}

// The number is how many units at the segment's end the reading replaces. With 2, この漢字 keeps この
// and speaks かんじ for the rest. With 5 on a segment of two units the whole segment is replaced. An
// empty segment has no base, so its reading is dropped.
TEST(ReadingText, AWaitingReadingFollowsTheRestOfItsSegment) {
    ReadingWordMap map;
    ReadingPageText out;
    FlushReadingSegment(map, u"", out, 2, u"かんじ");
    EXPECT_EQ(out.text, u"");
    FlushReadingSegment(map, u"この漢字", out, 2, u"かんじ");
    EXPECT_EQ(out.text, u"このかんじ");
    FlushReadingSegment(map, u"漢字", out, 5, u"かんじ");
    EXPECT_EQ(out.text, u"このかんじかんじ");
    // The three calls add to one output: nothing, then 5 units, then 3.
    EXPECT_EQ(out.count, 8);
}

} // namespace
} // namespace geometry
