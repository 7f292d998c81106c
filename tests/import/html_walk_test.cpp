// The walk of a document tree into annotated text, on trees built here: the paragraph, text, ruby and
// heading rules, the tag tables, the class notes, the indent and size notes, and the web twin's own rules.
#include <gtest/gtest.h>

#include "import/class_notes.h"
#include "import/converter_state.h"
#include "import/html_walk.h"
#include "import/indent_size_notes.h"
#include "import/tag_codes.h"
#include "platform/base/strings.h"
#include "support/walk_harness.h"

namespace {

using platform::html::HtmlNode;
using testimport::Lf;
using testimport::WalkHarness;

// Lets the walk's UTF-16 text be compared with the narrow UTF-8 literals in the tables and be
// printed in a failure message.
std::string S(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

// Goes through the main rules in one paragraph. The harness's E adds an element under the given
// node and returns it, T adds a text node, and RunBook walks the tree as a book's document.
TEST(HtmlWalk, WorkedExampleGivesExactlyTheAnnotatedLines) {
    WalkHarness h;
    HtmlNode* div = h.E(h.body(), u"div", {{u"class", u"main_text"}, {u"style", u"margin:0"}});
    h.T(div, u"吾輩は");
    HtmlNode* ruby = h.E(div, u"ruby");
    h.T(h.E(ruby, u"rb"), u"猫");
    // The brackets are for readers without ruby support. The walk writes 《 and 》 around the
    // reading itself, so this text must not appear as well.
    h.T(h.E(ruby, u"rp"), u"（");
    h.T(h.E(ruby, u"rt"), u"ねこ");
    h.T(h.E(ruby, u"rp"), u"）");
    h.T(div, u"である。");
    h.E(div, u"br");
    h.T(h.E(div, u"em", {{u"class", u"sesame_dot"}}), u"名前");
    h.T(div, u"はまだ無い。");
    // The ruby becomes ｜base《reading》, the BR ends the first line and the end of the DIV the
    // second. Line ends are CR LF, compared here as they are; other tests pass the text through Lf
    // to keep their tables short.
    EXPECT_EQ(S(h.RunBook()), "吾輩は｜猫《ねこ》である。\r\n［＃傍点］名前［＃傍点終わり］はまだ無い。\r\n");
}

TEST(HtmlWalk, ParagraphsAndTheirMargins) {
    // The first paragraph's style; the second has 0px margins.
    struct Case {
        const char16_t* style;
        const char* want;
    } cases[] = {{u"margin:0", "a\r\nb\r\n"}, {u"margin:0;margin-bottom:1em", "a\r\n\r\nb\r\n"}};
    // The end of the first paragraph gives one line end in both cases. A bottom margin of 1em, set
    // after the shorthand and so overriding it, adds an empty line before the second.
    for (const Case& c : cases) {
        WalkHarness h;
        h.T(h.E(h.body(), u"p", {{u"class", u"x"}, {u"style", c.style}}), u"a");
        h.T(h.E(h.body(), u"p", {{u"class", u"x"}, {u"style", u"margin:0"}}), u"b");
        EXPECT_EQ(S(h.RunBook()), c.want) << S(c.style);
    }
}

TEST(HtmlWalk, TextNodesBreaksAndHiddenText) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing; each
        // gets the harness it builds into.
        void (*build)(WalkHarness&);
        const char* want;
    } cases[] = {
        {"blanks collapse in a block",
         [](WalkHarness& h) {
             // Blanks at both ends go, and the run of blank, line feed and blank in the middle
             // becomes one blank. The line end comes from the end of the DIV.
             h.T(h.E(h.body(), u"div", {{u"class", u"x"}}), u"  a \n b  ");
         },
         "a b\n"},
        {"a BR before any text is dropped",
         [](WalkHarness& h) {
             // There is no line to end yet, so the text must not begin with an empty one.
             h.E(h.body(), u"br");
             h.T(h.body(), u"a");
         },
         "a"},
        {"a heading holding a BR takes the block form",
         [](WalkHarness& h) {
             // The BR inside selects the form: each note stands on a line of its own, from ここから to
             // ここで. Without a BR, as in the H1 case below, the notes stay in the line with the
             // text.
             HtmlNode* h3 = h.E(h.body(), u"h3");
             h.T(h3, u"a");
             h.E(h3, u"br");
             h.T(h3, u"b");
         },
         "［＃ここから大見出し］\n［＃ここから太字］\na\nb\n［＃ここで太字終わり］\n［＃ここで大見出し終わり"
         "］\n"},
        {"a single-line heading swallows its BR", [](WalkHarness& h) { h.T(h.E(h.body(), u"h1"), u"題"); },
         "［＃２段階大きな文字］［＃太字］題［＃太字終わり］［＃大きな文字終わり］\n"},
        {"display none hides the text",
         [](WalkHarness& h) {
             // The second text follows without a line end, so the hidden DIV leaves no trace of
             // its block either.
             h.T(h.E(h.body(), u"div", {{u"style", u"display:none"}}), u"hidden");
             h.T(h.body(), u"shown");
         },
         "shown"},
        {"PRE keeps white space", [](WalkHarness& h) { h.T(h.E(h.body(), u"pre"), u" a\n  b"); },
         " a\n  b\n"},
        {"SCRIPT and RP write nothing",
         [](WalkHarness& h) {
             h.T(h.E(h.body(), u"script"), u"alert(1)");
             h.T(h.E(h.body(), u"rp"), u"（");
             h.T(h.body(), u"x");
         },
         "x"},
        {"an unknown name gives only its children", [](WalkHarness& h) { h.T(h.E(h.body(), u"h10"), u"t"); },
         "t"},
        {"a line starts without a blank",
         [](WalkHarness& h) {
             // The line feed before b would collapse to a blank like other white space, but
             // directly after a break it is dropped.
             HtmlNode* d = h.E(h.body(), u"div", {{u"class", u"x"}});
             h.T(d, u"a");
             h.E(d, u"br");
             h.T(d, u"\nb");
         },
         "a\nb\n"},
        {"a S, STRIKE and DEL strike through",
         [](WalkHarness& h) {
             // The three stand side by side in one line and each opens and closes its own note.
             for (const char16_t* n : {u"s", u"strike", u"del"})
                 h.T(h.E(h.body(), n), u"x");
         },
         "［＃取消線］x［＃取消線終わり］［＃取消線］x［＃取消線終わり］［＃取消線］x［＃取消線終わり］"},
        {"a SUB is small text on the left, a SUP on the right",
         [](WalkHarness& h) {
             h.T(h.E(h.body(), u"sub"), u"1");
             h.T(h.E(h.body(), u"sup"), u"2");
         },
         "［＃行左小書き］1［＃行左小書き終わり］［＃行右小書き］2［＃行右小書き終わり］"},
    };
    for (const Case& c : cases) {
        // A harness for each case, because the walk carries state, such as what was written last,
        // from node to node.
        WalkHarness h;
        c.build(h);
        EXPECT_EQ(S(Lf(h.RunBook())), c.want) << c.what;
    }
}

TEST(HtmlWalk, TagTablesByDocumentKind) {
    // The tables are case-sensitive. In the upper-case table P is 2 and p has another code, 39,
    // which is not that of a paragraph; the lower-case table does not know P and gives 0, the code
    // for an unknown name.
    EXPECT_EQ(import::UpperTagCode(u"p"), 39);
    EXPECT_EQ(import::LowerTagCode(u"P"), 0);
    EXPECT_EQ(import::UpperTagCode(u"P"), 2);
    // The name is matched as a whole: H10 is not taken for H1 with something behind it, while H9
    // still has a code.
    EXPECT_EQ(import::UpperTagCode(u"H10"), 0);
    EXPECT_EQ(import::UpperTagCode(u"H9"), 22);
    // One code for three names, since they give the same strike-through note.
    for (const char16_t* n : {u"S", u"STRIKE", u"DEL"})
        EXPECT_EQ(import::UpperTagCode(n), 9);
    // HEADER is known to the web tables alone, in both cases of letters; in a book it is a name
    // without a meaning and just its children are written.
    EXPECT_EQ(import::UpperTagCode(u"HEADER"), 0);
    EXPECT_EQ(import::UpperWebTagCode(u"HEADER"), 46);
    EXPECT_EQ(import::LowerWebTagCode(u"header"), 46);
    // A name with a leading slash is a node of its own, the end of a region, and has its own code
    // beside that of the start.
    EXPECT_EQ(import::UpperWebTagCode(u"/HEADER"), 47);
    EXPECT_EQ(import::LowerWebTagCode(u"/header"), 47);
    EXPECT_EQ(import::UpperTagCode(u"/SECTION"), 45);
    EXPECT_EQ(import::UpperWebTagCode(u"p"), 39);
    import::ConverterState s;
    // A state that was only constructed is not yet the start of a walk: its fields are 0, and
    // ResetConverterState has to give them their starting values of -1 and 65535.
    EXPECT_EQ(s.lastEmitted, 0);
    EXPECT_EQ(s.paragraphState, 0);
    import::ResetConverterState(s);
    EXPECT_EQ(s.lastEmitted, -1);
    EXPECT_EQ(s.paragraphState, 65535);

    // "p" in an HTML document is no paragraph; a stray end node ends the line.
    WalkHarness html(true);
    // The harness made with true holds an HTML document, whose names are looked up in the
    // upper-case table. The lower-case p is therefore no paragraph and does not end the line.
    html.T(html.E(html.body(), u"p", {{u"class", u"x"}}), u"a");
    // This node has no matching start and still ends the line, which is where the one CR LF in the
    // result comes from.
    html.E(html.body(), u"/SECTION");
    html.T(html.body(), u"b");
    EXPECT_EQ(S(html.RunBook()), "a\r\nb");
}

TEST(HtmlWalk, ClassNotesOfEmSpanAndDiv) {
    // The class is compared whole and with its case. Sesame_dot and a list such as sesame_dot
    // gothic match no row of the notes and fall back to bold, just like an EM without a class.
    // Names ending in _after put the marks on the left side.
    struct Row {
        const char16_t* cls;
        const char* opening;
        const char* closing;
    } em[] = {
        {u"sesame_dot", "［＃傍点］", "［＃傍点終わり］"},
        {u"white_sesame_dot", "［＃白ゴマ傍点］", "［＃白ゴマ傍点終わり］"},
        {u"black_circle", "［＃丸傍点］", "［＃丸傍点終わり］"},
        {u"white_circle", "［＃白丸傍点］", "［＃白丸傍点終わり］"},
        {u"black_up-pointing_triangle", "［＃黒三角傍点］", "［＃黒三角傍点終わり］"},
        {u"white_up-pointing_triangle", "［＃白三角傍点］", "［＃白三角傍点終わり］"},
        {u"bullseye", "［＃二重丸傍点］", "［＃二重丸傍点終わり］"},
        {u"fisheye", "［＃蛇の目傍点］", "［＃蛇の目傍点終わり］"},
        {u"saltire", "［＃ばつ傍点］", "［＃ばつ傍点終わり］"},
        {u"sesame_dot_after", "［＃左に傍点］", "［＃左に傍点終わり］"},
        {u"white_sesame_dot_after", "［＃左に白ゴマ傍点］", "［＃左に白ゴマ傍点終わり］"},
        {u"black_circle_after", "［＃左に丸傍点］", "［＃左に丸傍点終わり］"},
        {u"white_circle_after", "［＃左に白丸傍点］", "［＃左に白丸傍点終わり］"},
        {u"black_up-pointing_triangle_after", "［＃左に黒三角傍点］", "［＃左に黒三角傍点終わり］"},
        {u"white_up-pointing_triangle_after", "［＃左に白三角傍点］", "［＃左に白三角傍点終わり］"},
        {u"bullseye_after", "［＃左に二重丸傍点］", "［＃左に二重丸傍点終わり］"},
        {u"fisheye_after", "［＃左に蛇の目傍点］", "［＃左に蛇の目傍点終わり］"},
        {u"saltire_after", "［＃左にばつ傍点］", "［＃左にばつ傍点終わり］"},
        {u"underline_solid", "［＃傍線］", "［＃傍線終わり］"},
        {u"underline_double", "［＃二重傍線］", "［＃二重傍線終わり］"},
        {u"underline_dotted", "［＃鎖線］", "［＃鎖線終わり］"},
        {u"underline_dashed", "［＃破線］", "［＃破線終わり］"},
        {u"underline_wave", "［＃波線］", "［＃波線終わり］"},
        {u"overline_solid_solid", "［＃左に傍線］", "［＃左に傍線終わり］"},
        {u"overline_solid_double", "［＃左に二重傍線］", "［＃左に二重傍線終わり］"},
        {u"overline_solid_dotted", "［＃左に鎖線］", "［＃左に鎖線終わり］"},
        {u"overline_solid_dashed", "［＃左に破線］", "［＃左に破線終わり］"},
        {u"overline_solid_wave", "［＃左に波線］", "［＃左に波線終わり］"},
        // The library's converter names left side lines this way: side lines, not bold.
        {u"overline_solid", "［＃左に傍線］", "［＃左に傍線終わり］"},
        {u"overline_double", "［＃左に二重傍線］", "［＃左に二重傍線終わり］"},
        {u"overline_dotted", "［＃左に鎖線］", "［＃左に鎖線終わり］"},
        {u"overline_dashed", "［＃左に破線］", "［＃左に破線終わり］"},
        {u"overline_wave", "［＃左に波線］", "［＃左に波線終わり］"},
        {u"Sesame_dot", "［＃太字］", "［＃太字終わり］"},
        {u"sesame_dot gothic", "［＃太字］", "［＃太字終わり］"},
        {nullptr, "［＃太字］", "［＃太字終わり］"},
    };
    for (const Row& r : em) {
        WalkHarness h;
        // A row without a class gets no class attribute at all, which is not the same as an empty
        // one.
        HtmlNode* e = h.E(h.body(), u"em",
                          r.cls ? testimport::Attributes{{u"class", r.cls}} : testimport::Attributes{});
        h.T(e, u"強調");
        EXPECT_EQ(S(h.RunBook()), std::string(r.opening) + "強調" + r.closing) << (r.cls ? S(r.cls) : "none");
    }
    // A BR inside the SPAN decides the form for most of these classes: the text alone keeps the
    // note in the line, a break turns it into a block between ここから and ここで. The warichu note keeps
    // its inline form even with a break.
    struct SpanRow {
        const char16_t* cls;
        bool withBreak;
        const char* want;
    } spans[] = {
        {u"futoji", false, "［＃太字］x［＃太字終わり］"},
        {u"futoji", true, "［＃ここから太字］\nx\ny［＃ここで太字終わり］\n"},
        {u"shatai", false, "［＃斜体］x［＃斜体終わり］"},
        {u"shatai", true, "［＃ここから斜体］\nx\ny［＃ここで斜体終わり］\n"},
        {u"warichu", true, "［＃割り注］x\ny［＃割り注終わり］"},
        {u"yokogumi", false, "［＃横組み］x［＃横組み終わり］"},
        {u"yokogumi", true, "［＃ここから横組み］\nx\ny［＃ここで横組み終わり］\n"},
        {u"keigakomi", false, "［＃罫囲み］x［＃罫囲み終わり］"},
        {u"caption", false, "［＃キャプション］x［＃キャプション終わり］"},
        {u"tcy", false, "［＃縦中横］x［＃縦中横終わり］"},
        {u"bouten", false, "［＃傍点］x［＃傍点終わり］"},
        {u"sesame", false, "［＃傍点］x［＃傍点終わり］"},
        {u"other", false, "x"},
    };
    for (const SpanRow& r : spans) {
        WalkHarness h;
        HtmlNode* s = h.E(h.body(), u"span", {{u"class", r.cls}});
        h.T(s, u"x");
        if (r.withBreak) {
            // The break must be a child of the SPAN; it is what stands inside the element that
            // selects the block form.
            h.E(s, u"br");
            h.T(s, u"y");
        }
        EXPECT_EQ(S(Lf(h.RunBook())), r.want) << S(r.cls) << r.withBreak;
    }
    WalkHarness ltr;
    // The direction alone gives the same note as the class tcy does: digits set upright across a
    // vertical line.
    ltr.T(ltr.E(ltr.body(), u"span", {{u"dir", u"ltr"}}), u"12");
    EXPECT_EQ(S(ltr.RunBook()), "［＃縦中横］12［＃縦中横終わり］");
    WalkHarness caption;
    // A DIV is a block in any case, so its caption note takes the block form without a BR, unlike
    // the SPAN with the same class above.
    caption.T(caption.E(caption.body(), u"div", {{u"class", u"caption"}}), u"図");
    EXPECT_EQ(S(Lf(caption.RunBook())), "［＃ここからキャプション］\n図\n［＃ここでキャプション終わり］\n");
    // Each boxed class opens and closes its own block, the last one too.
    struct DivRow {
        const char16_t* cls;
        const char* want;
    } divs[] = {
        {u"keigakomi", "［＃ここから罫囲み］\n図\n［＃ここで罫囲み終わり］\n"},
        {u"futoji", "［＃ここから太字］\n図\n［＃ここで太字終わり］\n"},
        {u"shatai", "［＃ここから斜体］\n図\n［＃ここで斜体終わり］\n"},
    };
    for (const DivRow& r : divs) {
        WalkHarness h;
        // No BR here either. If one class ran on into the next, the output would show a second
        // pair of notes around the same text.
        h.T(h.E(h.body(), u"div", {{u"class", r.cls}}), u"図");
        EXPECT_EQ(S(Lf(h.RunBook())), r.want) << S(r.cls);
    }
}

TEST(HtmlWalk, IndentAndSizeNotes) {
    // A value of 100 units or more comes from no style sheet: the margin's fallback of 1em is read.
    const std::u16string longest = u"margin-left:2em" + std::u16string(95, u' ') + u"x";
    // The length is counted from after the colon: 3 for 2em, 96 blanks and the x make 100, the
    // string above makes 99. The x at the end keeps the blanks inside the value.
    const std::u16string tooLong = u"margin-left:2em" + std::u16string(96, u' ') + u"x";
    struct Case {
        const char* what;
        // Null leaves the class attribute out; without a class the indent is not written even when
        // the style has one.
        const char16_t* cls;
        // Two rows point into the strings built above, which therefore have to live as long as the
        // table.
        const char16_t* style;
        bool withBreak;
        // The first line's indent is margin-left plus text-indent, the folded lines take
        // margin-left: 3em and -1em give 2 and 3. With 2em and -2em the first line comes to 0 and
        // the note says it starts at the top. For xx-large the number in the class wins, 5 for
        // dai5, but dai11 is past what is accepted and leaves the 3 steps of the size itself.
        const char* want;
    } cases[] = {
        {"hanging indent with a BR", u"x", u"margin-left:3em;text-indent:-1em", true,
         "［＃ここから２字下げ、折り返して３字下げ］\na\nb\n［＃ここで字下げ終わり］\n"},
        {"return to the top", u"x", u"margin-left:2em;text-indent:-2em", false,
         "［＃ここから改行天付き、折り返して２字下げ］\na\n［＃ここで字下げ終わり］\n"},
        {"one line indented", u"x", u"margin-left:2em", false, "［＃２字下げ］a\n"},
        {"to the ground", u"x", u"text-align:right;margin-right:0", false, "［＃地付き］a\n"},
        {"to the ground, block", u"x", u"text-align:right;margin-right:0", true,
         "［＃ここから地付き］\na\nb\n［＃ここで地付き終わり］\n"},
        {"raised from the ground", u"x", u"text-align:right;margin-right:3em", false,
         "［＃地から３字上げ］a\n"},
        {"out of range", u"x", u"margin-left:120em", false, "a\n"},
        {"not whole em", u"x", u"margin-left:1.5em", false, "a\n"},
        {"99 units", u"x", longest.c_str(), false, "［＃２字下げ］a\n"},
        {"100 units", u"x", tooLong.c_str(), false, "［＃１字下げ］a\n"},
        {"no class: no indent", nullptr, u"margin-left:2em", false, "a\n"},
        {"xx-large dai5", u"dai5", u"font-size:xx-large", false,
         "［＃５段階大きな文字］a［＃大きな文字終わり］\n"},
        {"xx-large dai11", u"dai11", u"font-size:xx-large", false,
         "［＃３段階大きな文字］a［＃大きな文字終わり］\n"},
        {"x-small block", u"x", u"font-size:x-small", true,
         "［＃ここから２段階小さな文字］\na\nb\n［＃ここで小さな文字終わり］\n"},
    };
    for (const Case& c : cases) {
        WalkHarness h;
        testimport::Attributes a{{u"style", c.style}};
        if (c.cls) a.push_back({u"class", c.cls});
        HtmlNode* d = h.E(h.body(), u"div", a);
        h.T(d, u"a");
        // With a break the text has more than one line, so a note for one line no longer does:
        // indent, ground and size notes change to the block form with a closing note.
        if (c.withBreak) {
            h.E(d, u"br");
            h.T(d, u"b");
        }
        EXPECT_EQ(S(Lf(h.RunBook())), c.want) << c.what;
    }
    // A nested DIV repeating its parent's indent writes nothing of its own.
    WalkHarness nested;
    // The outer DIV has no BR but holds another block, and that is enough for the block form.
    HtmlNode* outer = nested.E(nested.body(), u"div", {{u"class", u"x"}, {u"style", u"margin-left:2em"}});
    HtmlNode* inner = nested.E(outer, u"div", {{u"class", u"y"}, {u"style", u"margin-left:2em"}});
    nested.T(inner, u"a");
    EXPECT_EQ(S(Lf(nested.RunBook())), "［＃ここから２字下げ］\na\n［＃ここで字下げ終わり］\n");

    // The count is a whole number of em, with a sign and leading blanks allowed. A fraction,
    // another unit or a missing number gives 0, so 1.5em is not rounded to 1 or 2.
    struct Em {
        const char16_t* text;
        int32_t n;
    } ems[] = {{u"2em", 2},  {u"-1em", -1}, {u"1.5em", 0}, {u"10px", 0},
               {u"auto", 0}, {u"em", 0},    {u" 3em", 3}};
    for (const Em& e : ems)
        EXPECT_EQ(import::ParseEmCount(e.text), e.n) << S(e.text);
    std::u16string note;
    // Returns the number of steps and writes the note into the last argument. The 10 comes from
    // the class dai10, the highest number tested here that is taken.
    EXPECT_EQ(import::FormatSizeNote(u"dai10", u"xx-large", false, note), 10);
    EXPECT_EQ(S(note), "［＃１０段階大きな文字］");
    // The relative size larger has no number of steps, so the result is -1.
    EXPECT_EQ(import::FormatSizeNote(u"x", u"larger", false, note), -1);
}

TEST(HtmlWalk, WebTwinDiffers) {
    // Site A's header region goes; other sites keep it; labels carry no file name.
    auto build = [](WalkHarness& h) {
        // The start and the end of the region are siblings, with the menu text between them and
        // not inside. Dropping the region thus means passing over nodes until the end node, not
        // leaving out one subtree.
        h.E(h.body(), u"HEADER", {{u"id", u"top"}});
        h.T(h.body(), u"menu");
        h.E(h.body(), u"/HEADER");
        h.T(h.body(), u"本文");
        h.T(h.E(h.body(), u"DIV", {{u"class", u"p-reaction"}}), u"いいね");
        h.T(h.E(h.body(), u"DIV", {{u"id", u"novel_header"}, {u"class", u"x"}}), u"見出し");
        h.T(h.E(h.body(), u"SPAN", {{u"class", u"tcy"}}), u"12");
    };
    // An HTML document, hence the upper-case names in the builder.
    WalkHarness siteA(true);
    build(siteA);
    // The text of the header region and the reaction box are gone, but the label of the region's
    // id stays, as links may lead to it. The heading box is kept in this walk, and the class tcy
    // gives no note.
    EXPECT_EQ(S(Lf(siteA.RunWeb(u"https://ncode.syosetu.com/n1/1/", 2))),
              "［＃label id=top］本文［＃label id=novel_header］見出し\n12");
    WalkHarness none(true);
    build(none);
    // The address is the same as before and nothing is dropped: the site number decides, not the
    // host name in the address.
    EXPECT_EQ(S(Lf(none.RunWeb(u"https://ncode.syosetu.com/n1/1/", -1))),
              "［＃label id=top］menu本文いいね\n［＃label id=novel_header］見出し\n12");
    WalkHarness book(true);
    build(book);
    // The book walk with the same site number has other rules. The menu and the reaction box stay,
    // the heading box goes together with its label, the label carries the file name as p.html$top,
    // and tcy gets its note.
    EXPECT_EQ(S(Lf(book.RunBook(u"/b/ncode.syosetu.com/p.html", {}, 2))),
              "［＃label id=p.html$top］menu本文いいね\n［＃縦中横］12［＃縦中横終わり］");
}

// Each web-novel site names its author its own way; a site's rule is no other site's.
TEST(HtmlWalk, EachSiteFindsItsAuthor) {
    using Build = void (*)(WalkHarness&);
    // The word before the link is not part of the name, so the link's text has to be taken and not
    // that of the whole box.
    static const Build kClassLink = [](WalkHarness& h) {
        HtmlNode* d = h.E(h.body(), u"div", {{u"class", u"novel_writername"}});
        h.T(d, u"作者：");
        h.T(h.E(d, u"a", {{u"href", u"https://x/u/1"}}), u"水木");
    };
    // Without a link the name is what follows the word and its colon in the same text node.
    static const Build kClassText = [](WalkHarness& h) {
        h.T(h.E(h.body(), u"div", {{u"class", u"novel_writername"}}), u"作者：水木");
    };
    static const Build kSpanId = [](WalkHarness& h) {
        HtmlNode* s = h.E(h.body(), u"span", {{u"id", u"workAuthor-activityName"}});
        h.T(h.E(s, u"a", {{u"href", u"https://x/u/1"}}), u"水木");
    };
    static const Build kText = [](WalkHarness& h) { h.T(h.E(h.body(), u"p"), u"作者：水木"); };
    // Here the colon ends the text node and nothing follows in it; the name has to come from the
    // link after it.
    static const Build kWordThenLink = [](WalkHarness& h) {
        HtmlNode* p = h.E(h.body(), u"p");
        h.T(p, u"作者：");
        h.T(h.E(p, u"a", {{u"href", u"https://x/u/1"}}), u"水木");
    };
    // The class author belongs to site 5 alone, so the same tree is also walked as site 2 and must
    // give nothing there.
    static const Build kAuthorClass = [](WalkHarness& h) {
        HtmlNode* d = h.E(h.body(), u"div", {{u"class", u"author"}});
        h.T(h.E(d, u"a", {{u"href", u"https://x/u/1"}}), u"水木");
    };
    struct Case {
        const char* what;
        int32_t site;
        Build build;
        // Empty where the site's rule does not fit the tree.
        const char* author;
    } cases[] = {
        {"site 2: the writer's box and its link", 2, kClassLink, "水木"},
        {"site 2: the writer's box and its text", 2, kClassText, "水木"},
        {"site 2 does not read site 5's box", 2, kAuthorClass, ""},
        {"site 3: the author's span", 3, kSpanId, "水木"},
        {"site 2 does not read site 3's span", 2, kSpanId, ""},
        {"site 4: the author's line", 4, kText, "水木"},
        {"site 4: the word and a link", 4, kWordThenLink, "水木"},
        {"site 3 does not read site 4's line", 3, kText, ""},
        {"site 5: the author's box", 5, kAuthorClass, "水木"},
        {"site 5 does not read site 2's box", 5, kClassLink, ""},
    };
    for (const Case& c : cases) {
        WalkHarness h;
        c.build(h);
        // The address belongs to none of the sites, so it is the number passed with it that picks
        // the rule.
        h.RunWeb(u"https://h/w/1/2", c.site);
        // The author lands in the same field the package's creator goes to when a book is opened.
        EXPECT_EQ(S(std::u16string(platform::FixedView(h.file().captureA.text))), c.author) << c.what;
    }
}

// The parts of a site's pages that are not the work are passed over with what they hold, on that site
// only, in the walks the rule is for.
TEST(HtmlWalk, EachSiteDropsItsOwnParts) {
    struct Row {
        int32_t site;
        const char16_t *tag, *attribute, *value;
        // The walks in which the part is dropped on its own site. A false is checked as well:
        // novel_header must stay in the web walk and p-reaction in the book walk.
        bool book, web;
    } rows[] = {
        {2, u"div", u"id", u"novel_header", true, false},
        {2, u"div", u"id", u"toaster_success", false, true},
        {2, u"div", u"id", u"toaster_error", false, true},
        {2, u"div", u"id", u"novel_hyouka", true, true},
        {3, u"div", u"id", u"displaySetting-modalContainer", true, true},
        {4, u"div", u"id", u"header", true, true},
        {5, u"div", u"id", u"navbar", true, true},
        {5, u"div", u"id", u"header", true, true},
        {5, u"div", u"id", u"broadcrubs", true, true},
        {2, u"div", u"class", u"c-menu__item c-menu__item--bookmark", false, true},
        {2, u"div", u"class", u"c-menu__item c-menu__item--xpost", false, true},
        {2, u"div", u"class", u"p-adjust-layout js-adjust-layout", false, true},
        {2, u"div", u"class", u"c-modal c-modal--bookmark", false, true},
        {2, u"div", u"class", u"c-modal c-modal--small", false, true},
        {2, u"div", u"class", u"c-announce c-announce--note", false, true},
        {2, u"div", u"class", u"p-reaction", false, true},
        {2, u"div", u"class", u"l-foot-contents", false, true},
        {3, u"div", u"class", u"float-parent", true, true},
        {2, u"div", u"class", u"contents2", true, true},
        {2, u"div", u"class", u"narou_modal_x", true, true},
        {2, u"div", u"class", u"toaster x", true, true},
        {5, u"div", u"class", u"novel-header section", true, true},
        {3, u"p", u"id", u"workColor", true, true},
        {3, u"p", u"id", u"worksEpisodesEpisodeHeader-logo", true, true},
        {2, u"a", u"id", u"pageBottom", true, true},
    };
    // Each of the 25 rows is walked four times, as book and web, on its own site and on one other.
    // The other site is 3 for rows of site 2 and 2 for the rest; sites 4 and 5 would not do for
    // each other, as both drop the id header.
    for (const Row& r : rows) {
        for (const bool web : {false, true}) {
            // Its own site, and another one.
            for (const int32_t site : {r.site, r.site == 2 ? 3 : 2}) {
                // The check at the end says just true or false, so the row, walk and site are
                // added to its failure message.
                SCOPED_TRACE(::testing::Message() << S(r.attribute) << "=" << S(r.value)
                                                  << (web ? " web" : " book") << " site " << site);
                WalkHarness h(web);
                std::u16string tag(r.tag);
                // The web walk runs on an HTML document, where names are upper case. The shift in
                // the loop holds for the letters a to z, which is what the tags in the table
                // consist of.
                if (web)
                    for (char16_t& u : tag)
                        u = static_cast<char16_t>(u - u'a' + u'A');
                // The part holds one character that occurs nowhere else, so finding it tells
                // whether the part was written.
                h.T(h.E(h.body(), tag, {{r.attribute, r.value}}), u"消");
                const std::u16string out = web ? h.RunWeb(u"https://h/w/1/2", site)
                                               : h.RunBook(u"/book/OEBPS/chap01.xhtml", {}, site);
                const bool dropped = out.find(u"消") == std::u16string::npos;
                // Compares both ways: the part must go on its own site in the walks marked for it,
                // and must stay in every other combination.
                EXPECT_EQ(dropped, site == r.site && (web ? r.web : r.book));
            }
        }
    }
}

// The chain of 5000 elements goes far past the walk's depth limit. Formatting may end at the
// limit, but the text below it must still be written.
TEST(HtmlWalk, DeepDocumentsAreWalkedAsText) {
    WalkHarness h;
    HtmlNode* n = h.body();
    // Each new SPAN becomes the parent of the next, so the nesting grows by one level a round.
    for (int i = 0; i < 5000; ++i)
        n = h.E(n, u"span", {{u"class", u"futoji"}});
    h.T(n, u"深い");
    const std::u16string out = h.RunBook();
    EXPECT_NE(out.find(u"深い"), std::u16string::npos);
    size_t opened = 0;
    // Counts the opening notes. The closing note ［＃太字終わり］ is not counted with them, because there
    // the bracket does not follow directly after 太字.
    for (size_t at = out.find(u"［＃太字］"); at != std::u16string::npos;
         at = out.find(u"［＃太字］", at + 1))
        ++opened;
    // One note for each level down to the limit, the first level included, hence the 1 added. The
    // spans below write no notes of their own.
    EXPECT_EQ(opened, static_cast<size_t>(import::kMaxWalkDepth) + 1);
}

} // namespace
