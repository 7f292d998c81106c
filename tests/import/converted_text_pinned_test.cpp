// The annotated text the walk writes for each element and style property it handles, one small tree a
// row, in book and web documents and with HTML's upper-case names: per row the count of units and lines,
// the start of the text and a digest of all of it, so that a slip in how one element or property is
// converted moves its row and the failure shows the text as it is now.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "platform/base/strings.h"
#include "support/walk_harness.h"

namespace {

using platform::html::HtmlNode;
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;
using testimport::Attributes;
using testimport::WalkHarness;

enum Kind { kBook, kWeb, kHtmlBook };

struct Row {
    std::string name;
    Kind kind;
    std::function<void(WalkHarness&)> build;
};

// A block of the given tag, class and style holding "a", or "a", BR, "b" when broken.
HtmlNode* Block(WalkHarness& h, HtmlNode* parent, const std::u16string& tag, const std::u16string& cls,
                const std::u16string& style, bool broken) {
    Attributes a;
    if (!cls.empty()) a.push_back({u"class", cls});
    if (!style.empty()) a.push_back({u"style", style});
    HtmlNode* d = h.E(parent, tag, a);
    h.T(d, u"a");
    if (broken) {
        h.E(d, u"br");
        h.T(d, u"b");
    }
    return d;
}

std::string U8(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

std::vector<Row> Rows() {
    std::vector<Row> r;
    auto add = [&](std::string name, std::function<void(WalkHarness&)> build, Kind kind = kBook) {
        r.push_back({std::move(name), kind, std::move(build)});
    };
    // Inline elements between two texts.
    for (const char16_t* tag :
         {u"b", u"i", u"s", u"strike", u"del", u"sub", u"sup", u"em", u"span", u"form", u"time", u"article",
          u"section", u"hr", u"pre", u"script", u"meta", u"unknown"}) {
        const std::u16string t = tag;
        add("inline " + U8(t), [t](WalkHarness& h) {
            h.T(h.body(), u"前");
            h.T(h.E(h.body(), t), u"中 身");
            h.T(h.body(), u"後");
        });
        add("broken " + U8(t), [t](WalkHarness& h) {
            h.T(h.body(), u"前");
            Block(h, h.body(), t, u"", u"", true);
            h.T(h.body(), u"後");
        });
    }
    add("time to the right",
        [](WalkHarness& h) { Block(h, h.body(), u"time", u"", u"text-align:right", false); });
    add("pre keeps blanks and breaks", [](WalkHarness& h) {
        h.T(h.E(h.E(h.body(), u"pre", {{u"style", u"margin-left:3em;font-size:large"}}), u"span"),
            u"  a \n\n b  ");
        h.T(h.body(), u"  c  ");
    });
    // Headings of every level, on one line, with a break and holding an author.
    for (int level = 1; level <= 9; ++level) {
        const std::u16string t = u"h" + std::u16string(1, static_cast<char16_t>(u'0' + level));
        add("heading " + U8(t), [t](WalkHarness& h) { h.T(h.E(h.body(), t), u"題"); });
        add("broken heading " + U8(t), [t](WalkHarness& h) { Block(h, h.body(), t, u"", u"", true); });
    }
    add("heading with an author", [](WalkHarness& h) {
        h.T(h.E(h.body(), u"h2", {{u"class", u"author"}}), u"某");
    });
    add("heading holding a ruby", [](WalkHarness& h) {
        HtmlNode* ruby = h.E(h.E(h.body(), u"h3"), u"ruby");
        h.T(h.E(ruby, u"rb"), u"猫");
        h.T(h.E(ruby, u"rt"), u"ねこ");
    });
    // Ruby with and without rb and rp, and text holding the notation's brackets.
    add("ruby with rb and rp", [](WalkHarness& h) {
        h.T(h.body(), u"吾輩は");
        HtmlNode* ruby = h.E(h.body(), u"ruby");
        h.T(h.E(ruby, u"rb"), u"猫");
        h.T(h.E(ruby, u"rp"), u"（");
        h.T(h.E(ruby, u"rt"), u"ねこ");
        h.T(h.E(ruby, u"rp"), u"）");
        h.T(h.body(), u"である");
    });
    add("ruby of bare text", [](WalkHarness& h) {
        HtmlNode* ruby = h.E(h.body(), u"ruby");
        h.T(ruby, u"漢字");
        h.T(h.E(ruby, u"rt"), u"かんじ");
        h.T(h.body(), u"と《》［］｜※");
    });
    // Emphasis classes, span classes and div classes.
    for (const char16_t* cls : {u"sesame_dot",
                                u"white_sesame_dot",
                                u"black_circle",
                                u"white_circle",
                                u"black_up-pointing_triangle",
                                u"white_up-pointing_triangle",
                                u"bullseye",
                                u"fisheye",
                                u"saltire",
                                u"sesame_dot_after",
                                u"saltire_after",
                                u"underline_solid",
                                u"underline_double",
                                u"underline_dotted",
                                u"underline_dashed",
                                u"underline_wave",
                                u"overline_solid_solid",
                                u"overline_solid_wave",
                                u"overline_solid",
                                u"overline_wave",
                                u"other",
                                u""}) {
        const std::u16string c = cls;
        add("em class " + U8(c), [c](WalkHarness& h) {
            h.T(h.E(h.body(), u"em", c.empty() ? Attributes{} : Attributes{{u"class", c}}), u"強調");
        });
    }
    for (const char16_t* cls : {u"futoji", u"shatai", u"warichu", u"yokogumi", u"keigakomi", u"caption",
                                u"tcy", u"bouten", u"sesame", u"notes", u"other"}) {
        const std::u16string c = cls;
        add("span class " + U8(c), [c](WalkHarness& h) { Block(h, h.body(), u"span", c, u"", false); });
        add("broken span class " + U8(c), [c](WalkHarness& h) { Block(h, h.body(), u"span", c, u"", true); });
    }
    for (const char16_t* cls :
         {u"keigakomi", u"caption", u"futoji", u"shatai", u"main_text", u"blank", u"other"}) {
        const std::u16string c = cls;
        add("div class " + U8(c), [c](WalkHarness& h) { Block(h, h.body(), u"div", c, u"", true); });
    }
    // Indents, raises, widths and sizes, on one line and as blocks.
    for (const char16_t* style : {u"margin-left:1em",
                                  u"margin-left:9em",
                                  u"margin-left:10em",
                                  u"margin-left:99em",
                                  u"margin-left:100em",
                                  u"margin-left:0",
                                  u"margin-left:-1em",
                                  u"margin-left:3em;text-indent:-1em",
                                  u"margin-left:3em;text-indent:-3em",
                                  u"margin-left:2em;text-indent:1em",
                                  u"text-indent:1em",
                                  u"margin-left:2em;margin-right:2em",
                                  u"text-align:right;margin-right:0",
                                  u"text-align:right;margin-right:1em",
                                  u"text-align:right;margin-right:9em",
                                  u"text-align:center",
                                  u"width:10em",
                                  u"width:40em",
                                  u"margin-left:2em;width:20em",
                                  u"font-size:xx-small",
                                  u"font-size:x-small",
                                  u"font-size:small",
                                  u"font-size:medium",
                                  u"font-size:large",
                                  u"font-size:x-large",
                                  u"font-size:xx-large",
                                  u"font-size:smaller",
                                  u"font-size:larger",
                                  u"font-size:120%",
                                  u"display:none",
                                  u"display:inline",
                                  u"display:list-item"}) {
        const std::u16string s = style;
        add("div style " + U8(s), [s](WalkHarness& h) { Block(h, h.body(), u"div", u"x", s, false); });
        add("broken div style " + U8(s), [s](WalkHarness& h) { Block(h, h.body(), u"div", u"x", s, true); });
    }
    for (const char16_t* cls : {u"dai1", u"dai2", u"dai5", u"dai10", u"dai11", u"sho1", u"sho3"}) {
        const std::u16string c = cls;
        add("size class " + U8(c), [c](WalkHarness& h) {
            Block(h, h.body(), u"div", c, u"font-size:xx-large", false);
            Block(h, h.body(), u"div", c, u"font-size:xx-small", false);
        });
    }
    add("nested indents", [](WalkHarness& h) {
        HtmlNode* outer = h.E(h.body(), u"div", {{u"class", u"x"}, {u"style", u"margin-left:2em"}});
        Block(h, outer, u"div", u"y", u"margin-left:4em", true);
        Block(h, outer, u"div", u"y", u"margin-left:2em", false);
        h.T(outer, u"c");
    });
    // Paragraphs and their margins.
    for (const char16_t* style : {u"margin:0", u"margin-top:1em", u"margin-bottom:1em", u"margin:auto",
                                  u"margin-top:0;margin-bottom:2em"}) {
        const std::u16string s = style;
        add("paragraphs " + U8(s), [s](WalkHarness& h) {
            Block(h, h.body(), u"p", u"x", s, false);
            Block(h, h.body(), u"p", u"x", s, true);
            Block(h, h.body(), u"p", u"blank", s, false);
            Block(h, h.body(), u"p", u"", s, false);
        });
    }
    // Lists and tables.
    add("list", [](WalkHarness& h) {
        HtmlNode* ul = h.E(h.body(), u"ul");
        h.T(h.E(ul, u"li", {{u"style", u"display:list-item"}}), u"一");
        h.T(h.E(ul, u"li", {{u"style", u"display:list-item;margin-left:0px"}}), u"二");
        h.T(h.E(ul, u"li"), u"三");
    });
    add("definitions", [](WalkHarness& h) {
        HtmlNode* dl = h.E(h.body(), u"dl");
        h.T(h.E(dl, u"dt"), u"語");
        h.T(h.E(dl, u"dd"), u"意味");
        h.T(h.E(dl, u"dt", {{u"style", u"display:block"}}), u"語二");
        h.T(h.E(dl, u"dd", {{u"style", u"display:block"}}), u"意味二");
    });
    add("table", [](WalkHarness& h) {
        HtmlNode* table = h.E(h.body(), u"table");
        for (int row = 0; row < 2; ++row) {
            HtmlNode* tr = h.E(table, u"tr", {{u"style", u"display:block"}});
            h.T(h.E(tr, u"td"), row ? u"三" : u"一");
            h.T(h.E(tr, u"td", {{u"style", u"margin-left:0px;margin-right:0px"}}), row ? u"四" : u"二");
        }
    });
    // Links, anchors, ids and pictures.
    add("links and anchors", [](WalkHarness& h) {
        h.T(h.E(h.body(), u"a", {{u"href", u"#note1"}}), u"注1");
        h.T(h.E(h.body(), u"a", {{u"href", u"chap02.xhtml#p3"}}), u"次");
        h.T(h.E(h.body(), u"a", {{u"href", u"http://example.com/x"}}), u"外");
        h.T(h.E(h.body(), u"a", {{u"name", u"note1"}}), u"注");
        h.T(h.E(h.body(), u"a", {{u"id", u"a2"}, {u"href", u"#a2"}}), u"自");
        h.T(h.E(h.body(), u"span", {{u"id", u"s1"}}), u"印");
        h.T(h.E(h.body(), u"div", {{u"id", u"d1"}, {u"class", u"x"}}), u"区");
    });
    add("pictures", [](WalkHarness& h) {
        h.E(h.body(), u"img", {{u"src", u"../images/fig1.png"}, {u"alt", u"図一"}});
        h.E(h.body(), u"img", {{u"src", u"pic.jpg"}, {u"width", u"320"}, {u"height", u"200"}});
        h.E(h.body(), u"img", {{u"alt", u"無"}});
        h.T(h.body(), u"後");
    });
    // The same trees in a web page and in an HTML book.
    add("span written left to right", [](WalkHarness& h) {
        h.T(h.E(h.body(), u"span", {{u"dir", u"ltr"}}), u"12");
        h.T(h.E(h.body(), u"span", {{u"dir", u"rtl"}}), u"34");
    });
    add("span sizes", [](WalkHarness& h) {
        for (const char16_t* size : {u"x-large", u"xx-small", u"small", u"larger"})
            h.T(h.E(h.body(), u"span", {{u"style", std::u16string(u"font-size:") + size}}), u"字");
        Block(h, h.body(), u"span", u"dai4", u"font-size:xx-large", true);
    });
    // The web page keeps the book-only classes out; every span row again, and a sample of the others.
    const size_t bookRows = r.size();
    for (size_t i = 0; i < bookRows; ++i) {
        if (r[i].name.find("span") != std::string::npos || i % 7 == 0)
            add(r[i].name + " (web)", r[i].build, kWeb);
    }
    add(
        "HTML names",
        [](WalkHarness& h) {
            h.T(h.E(h.body(), u"P", {{u"class", u"x"}}), u"段");
            h.T(h.E(h.body(), u"p", {{u"class", u"x"}}), u"小");
            h.T(h.E(h.body(), u"B"), u"太");
            h.T(h.E(h.body(), u"SUP"), u"上");
            HtmlNode* ruby = h.E(h.body(), u"RUBY");
            h.T(h.E(ruby, u"RB"), u"猫");
            h.T(h.E(ruby, u"RT"), u"ねこ");
            h.T(h.E(h.body(), u"H2"), u"題");
            h.T(h.E(h.body(), u"DIV", {{u"class", u"x"}, {u"style", u"margin-left:2em"}}), u"下");
        },
        kHtmlBook);
    add(
        "web header",
        [](WalkHarness& h) {
            h.E(h.body(), u"header");
            h.T(h.body(), u"頭");
            h.E(h.body(), u"/header");
            h.T(h.body(), u"本");
        },
        kWeb);
    return r;
}

struct Figures {
    int units = 0, lines = 0;
    uint64_t digest = 0;
    std::string head, shown;
};

Figures Convert(const Row& row) {
    WalkHarness h(row.kind == kHtmlBook);
    row.build(h);
    const std::u16string text = row.kind == kWeb ? h.RunWeb() : h.RunBook();
    Figures f;
    f.units = static_cast<int>(text.size());
    for (size_t i = 0; i + 1 < text.size(); ++i)
        f.lines += text[i] == u'\r' && text[i + 1] == u'\n';
    f.digest = TextDigest::Of(U8(text));
    const std::u16string lf = testimport::Lf(text);
    f.shown = U8(lf);
    std::u16string head = lf.substr(0, 24);
    for (char16_t& c : head)
        if (c == u'\n') c = u'/';
    f.head = U8(head);
    return f;
}

struct Pinned {
    int units, lines;
    uint64_t digest;
};

// The pinned values were taken from the walk as it stands, each row's text checked by eye against its
// tree; an intended change updates them: REKTA_PRINT_PINNED=1 prints each row's new values.
TEST(ConvertedTextPinned, EachElementAndStyleProperty) {
    const Pinned wants[] = {
        {18, 0, 0x0450f63b9e878356ull},  // inline b
        {30, 3, 0x008c07286bd6d444ull},  // broken b
        {18, 0, 0xd37470c460c2dffaull},  // inline i
        {30, 3, 0xcc891db0d724fb20ull},  // broken i
        {20, 0, 0x6aadec5583cc482eull},  // inline s
        {21, 1, 0x2bf17cc04220af4cull},  // broken s
        {20, 0, 0x6aadec5583cc482eull},  // inline strike
        {21, 1, 0x2bf17cc04220af4cull},  // broken strike
        {20, 0, 0x6aadec5583cc482eull},  // inline del
        {21, 1, 0x2bf17cc04220af4cull},  // broken del
        {24, 0, 0xf5700ed046ff2bc4ull},  // inline sub
        {25, 1, 0xfae0a3fc6faf0048ull},  // broken sub
        {24, 0, 0x2e2fcbd969a32252ull},  // inline sup
        {25, 1, 0xed05bd24d1c61db0ull},  // broken sup
        {18, 0, 0x0450f63b9e878356ull},  // inline em
        {19, 1, 0x3f474594f40b9688ull},  // broken em
        {5, 0, 0x8987cf25611f0eebull},   // inline span
        {6, 1, 0x4b31f4f798fcabddull},   // broken span
        {7, 1, 0xfb44cfc54087002eull},   // inline form
        {8, 2, 0x11b1b9638c363a1cull},   // broken form
        {5, 0, 0x8987cf25611f0eebull},   // inline time
        {6, 1, 0x4b31f4f798fcabddull},   // broken time
        {7, 1, 0xfb44cfc54087002eull},   // inline article
        {8, 2, 0x11b1b9638c363a1cull},   // broken article
        {9, 2, 0x80f6a9ffcf7cdad5ull},   // inline section
        {10, 3, 0xccf89ec9d7600655ull},  // broken section
        {9, 2, 0x80f6a9ffcf7cdad5ull},   // inline hr
        {10, 3, 0xccf89ec9d7600655ull},  // broken hr
        {7, 1, 0xfb44cfc54087002eull},   // inline pre
        {8, 2, 0x11b1b9638c363a1cull},   // broken pre
        {2, 0, 0xaa8a703babce9987ull},   // inline script
        {2, 0, 0xaa8a703babce9987ull},   // broken script
        {2, 0, 0xaa8a703babce9987ull},   // inline meta
        {4, 1, 0x918c332de91edc22ull},   // broken meta
        {5, 0, 0x8987cf25611f0eebull},   // inline unknown
        {6, 1, 0x4b31f4f798fcabddull},   // broken unknown
        {7, 0, 0x7b106d191463e06full},   // time to the right
        {13, 1, 0x8ee78153cffb3eaeull},  // pre keeps blanks and breaks
        {38, 1, 0x2900e2c8ef32ee45ull},  // heading h1
        {63, 6, 0x82aeef2492e3496dull},  // broken heading h1
        {38, 1, 0x8a2f7b94329e7d4aull},  // heading h2
        {63, 6, 0x6f16eb1c0680e048ull},  // broken heading h2
        {33, 1, 0x3a5947304b01d1b6ull},  // heading h3
        {58, 6, 0xa4f64b37c2104f9eull},  // broken heading h3
        {33, 1, 0x405b2cd384df042cull},  // heading h4
        {58, 6, 0x3ef91d376795b2feull},  // broken heading h4
        {33, 1, 0x5a95dafec40e2abeull},  // heading h5
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h5
        {33, 1, 0x5a95dafec40e2abeull},  // heading h6
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h6
        {31, 0, 0x4b8f523bfaf043cdull},  // heading h7
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h7
        {31, 0, 0x4b8f523bfaf043cdull},  // heading h8
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h8
        {31, 0, 0x4b8f523bfaf043cdull},  // heading h9
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h9
        {38, 1, 0x1d80cc9bcf1eb0fbull},  // heading with an author
        {38, 1, 0x009ebd929301ef23ull},  // heading holding a ruby
        {12, 0, 0xd5c431a9c62dd030ull},  // ruby with rb and rp
        {36, 0, 0x567dbb32fd56c91bull},  // ruby of bare text
        {15, 0, 0x435bfb3083355f21ull},  // em class sesame_dot
        {21, 0, 0x98e4364ad33ff8efull},  // em class white_sesame_dot
        {17, 0, 0x1f763c8f9b0fd8ebull},  // em class black_circle
        {19, 0, 0xe2f5be5a643c697bull},  // em class white_circle
        {21, 0, 0x3f6582f25782e6b7ull},  // em class black_up-pointing_triangle
        {21, 0, 0xe37f67c9e789d75bull},  // em class white_up-pointing_triangle
        {21, 0, 0x260c87fddf78bd6bull},  // em class bullseye
        {21, 0, 0x89c0553ad6ac4d6full},  // em class fisheye
        {19, 0, 0xacf9dfc5dbfbd075ull},  // em class saltire
        {19, 0, 0xd42ffb36cee36b9full},  // em class sesame_dot_after
        {23, 0, 0xc305045baf96c0f7ull},  // em class saltire_after
        {15, 0, 0x88332fb3849e1b05ull},  // em class underline_solid
        {19, 0, 0x276321d294142b43ull},  // em class underline_double
        {15, 0, 0x8a8b1f28d7345defull},  // em class underline_dotted
        {15, 0, 0x2e18c05e33bfbfa3ull},  // em class underline_dashed
        {15, 0, 0x26afe1dcbcadceabull},  // em class underline_wave
        {19, 0, 0x3595fe14e8c00543ull},  // em class overline_solid_solid
        {19, 0, 0xedc1fefa2219f1b9ull},  // em class overline_solid_wave
        {19, 0, 0x3595fe14e8c00543ull},  // em class overline_solid
        {19, 0, 0xedc1fefa2219f1b9ull},  // em class overline_wave
        {15, 0, 0xdca61f05e727c6a1ull},  // em class other
        {15, 0, 0xdca61f05e727c6a1ull},  // em class
        {14, 0, 0x15257615d09935f9ull},  // span class futoji
        {28, 3, 0x622b792e8bd180c4ull},  // broken span class futoji
        {14, 0, 0x03c95e9a42f71a71ull},  // span class shatai
        {28, 3, 0x5ae636b692707378ull},  // broken span class shatai
        {16, 0, 0x9e92d93922cdc0cfull},  // span class warichu
        {19, 1, 0x5b2458ca7f33d94eull},  // broken span class warichu
        {16, 0, 0x6756dfaca4aafae1ull},  // span class yokogumi
        {30, 3, 0xd3b9a771811b2926ull},  // broken span class yokogumi
        {16, 0, 0x947eec993f0d9677ull},  // span class keigakomi
        {19, 1, 0xbcdd1fa385554e2eull},  // broken span class keigakomi
        {22, 0, 0xb9a31cb90db0fc85ull},  // span class caption
        {25, 1, 0xaef5c1086ca0af86ull},  // broken span class caption
        {16, 0, 0x0e154c8ecf398923ull},  // span class tcy
        {19, 1, 0x4ab6b7be4eba8136ull},  // broken span class tcy
        {14, 0, 0x2c49be59964485d1ull},  // span class bouten
        {17, 1, 0x4611115ae398eee6ull},  // broken span class bouten
        {14, 0, 0x2c49be59964485d1ull},  // span class sesame
        {17, 1, 0x4611115ae398eee6ull},  // broken span class sesame
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class notes
        {4, 1, 0x4d4c4481d869115bull},   // broken span class notes
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class other
        {4, 1, 0x4d4c4481d869115bull},   // broken span class other
        {32, 4, 0xce04b5bbcdd41b4bull},  // div class keigakomi
        {38, 4, 0x89bf4385537423adull},  // div class caption
        {30, 4, 0x16faacf1746f7b75ull},  // div class futoji
        {30, 4, 0x40c4e088dd97fe21ull},  // div class shatai
        {6, 2, 0x9be41682f5df12f8ull},   // div class main_text
        {6, 2, 0x9be41682f5df12f8ull},   // div class blank
        {6, 2, 0x9be41682f5df12f8ull},   // div class other
        {10, 1, 0xccc4293ebfd6290bull},  // div style margin-left:1em
        {33, 4, 0x01182a04ad66e89dull},  // broken div style margin-left:1em
        {10, 1, 0xde12a323c61df0c3ull},  // div style margin-left:9em
        {33, 4, 0x275464b48ef54835ull},  // broken div style margin-left:9em
        {11, 1, 0x230ba170a92f5f8aull},  // div style margin-left:10em
        {34, 4, 0x35bc6ef4efd8d890ull},  // broken div style margin-left:10em
        {11, 1, 0x9524a43f0f24959bull},  // div style margin-left:99em
        {34, 4, 0xbad377b6416bec3full},  // broken div style margin-left:99em
        {3, 1, 0xe5ad9b1904074ddbull},   // div style margin-left:100em
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style margin-left:100em
        {3, 1, 0xe5ad9b1904074ddbull},   // div style margin-left:0
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style margin-left:0
        {3, 1, 0xe5ad9b1904074ddbull},   // div style margin-left:-1em
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style margin-left:-1em
        {40, 3, 0xba765590e47dd51cull},  // div style margin-left:3em;text-indent:-1em
        {43, 4, 0xc27c8d98cced924full},  // broken div style margin-left:3em;text-indent:-1em
        {41, 3, 0xaa71a8ff6dafe9f7ull},  // div style margin-left:3em;text-indent:-3em
        {44, 4, 0xd002ffa2228c2fa2ull},  // broken div style margin-left:3em;text-indent:-3em
        {40, 3, 0xc296b772926d4c24ull},  // div style margin-left:2em;text-indent:1em
        {43, 4, 0x6fca536d4ec29f87ull},  // broken div style margin-left:2em;text-indent:1em
        {40, 3, 0x4a5592b6ea7b7c38ull},  // div style text-indent:1em
        {43, 4, 0x0362d89abb1249abull},  // broken div style text-indent:1em
        {10, 1, 0x5216b135792bdb28ull},  // div style margin-left:2em;margin-right:2em
        {33, 4, 0x69a0b95599a1ed34ull},  // broken div style margin-left:2em;margin-right:2em
        {9, 1, 0x8d1df0e094b9dfe4ull},   // div style text-align:right;margin-right:0
        {32, 4, 0x1d05884403a7abf9ull},  // broken div style text-align:right;margin-right:0
        {13, 1, 0x791e6c91c6dda378ull},  // div style text-align:right;margin-right:1em
        {36, 4, 0x4823d49c84d6d447ull},  // broken div style text-align:right;margin-right:1em
        {13, 1, 0x9baa1aed9b3447a0ull},  // div style text-align:right;margin-right:9em
        {36, 4, 0xde59699dd221fc8full},  // broken div style text-align:right;margin-right:9em
        {3, 1, 0xe5ad9b1904074ddbull},   // div style text-align:center
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style text-align:center
        {31, 3, 0x0b4fd9b8d7ec0745ull},  // div style width:10em
        {34, 4, 0xb1b337c0e59c4124ull},  // broken div style width:10em
        {31, 3, 0x689198e13f3883e6ull},  // div style width:40em
        {34, 4, 0xd6551e3cce07d061ull},  // broken div style width:40em
        {10, 1, 0x5216b135792bdb28ull},  // div style margin-left:2em;width:20em
        {33, 4, 0x69a0b95599a1ed34ull},  // broken div style margin-left:2em;width:20em
        {25, 1, 0xffb7905217328e02ull},  // div style font-size:xx-small
        {39, 4, 0x65fe70c829bbacdbull},  // broken div style font-size:xx-small
        {25, 1, 0x29019db10673b561ull},  // div style font-size:x-small
        {39, 4, 0x9771596ea913be34ull},  // broken div style font-size:x-small
        {25, 1, 0x6189ea1739d8599cull},  // div style font-size:small
        {39, 4, 0x49efbd2907727135ull},  // broken div style font-size:small
        {3, 1, 0xe5ad9b1904074ddbull},   // div style font-size:medium
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style font-size:medium
        {25, 1, 0xd42e08894c1408ecull},  // div style font-size:large
        {39, 4, 0x4dbe2afe7953dd5dull},  // broken div style font-size:large
        {25, 1, 0x9fe75dd87a533979ull},  // div style font-size:x-large
        {39, 4, 0xf36e2fd6e288202cull},  // broken div style font-size:x-large
        {25, 1, 0x4557aa56a35c439aull},  // div style font-size:xx-large
        {39, 4, 0x074ec5df74b6835bull},  // broken div style font-size:xx-large
        {3, 1, 0xe5ad9b1904074ddbull},   // div style font-size:smaller
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style font-size:smaller
        {3, 1, 0xe5ad9b1904074ddbull},   // div style font-size:larger
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style font-size:larger
        {3, 1, 0xe5ad9b1904074ddbull},   // div style font-size:120%
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style font-size:120%
        {0, 0, 0xcbf29ce484222325ull},   // div style display:none
        {0, 0, 0xcbf29ce484222325ull},   // broken div style display:none
        {1, 0, 0xaf63dc4c8601ec8cull},   // div style display:inline
        {4, 1, 0x4d4c4481d869115bull},   // broken div style display:inline
        {3, 1, 0xe5ad9b1904074ddbull},   // div style display:list-item
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style display:list-item
        {50, 2, 0xe99eaea03d5a5117ull},  // size class dai1
        {50, 2, 0xe99eaea03d5a5117ull},  // size class dai2
        {50, 2, 0x896880e6477832e5ull},  // size class dai5
        {51, 2, 0x1960006b93a516f8ull},  // size class dai10
        {50, 2, 0xe99eaea03d5a5117ull},  // size class dai11
        {50, 2, 0xe99eaea03d5a5117ull},  // size class sho1
        {50, 2, 0xe99eaea03d5a5117ull},  // size class sho3
        {73, 8, 0xfc12f3cb46e42fabull},  // nested indents
        {15, 5, 0xf6587df5ed3fbcfaull},  // paragraphs margin:0
        {15, 5, 0xf6587df5ed3fbcfaull},  // paragraphs margin-top:1em
        {19, 7, 0xb6bd54e49ff0a172ull},  // paragraphs margin-bottom:1em
        {17, 6, 0xdcd7d957b1f74d8dull},  // paragraphs margin:auto
        {19, 7, 0xb6bd54e49ff0a172ull},  // paragraphs margin-top:0;margin-bottom:2em
        {13, 3, 0x44eaae7b9a789317ull},  // list
        {16, 4, 0x7ece10cadbb8224bull},  // definitions
        {12, 2, 0x652d648135e661e3ull},  // table
        {273, 1, 0xf9ccbec8fe0e0f88ull}, // links and anchors
        {55, 0, 0xa7ef5a66f255121cull},  // pictures
        {19, 0, 0xdcedc531c84c372eull},  // span written left to right
        {107, 3, 0xcbbff37c8c956ce3ull}, // span sizes
        {18, 0, 0x0450f63b9e878356ull},  // inline b (web)
        {21, 1, 0x2bf17cc04220af4cull},  // broken strike (web)
        {18, 0, 0x0450f63b9e878356ull},  // inline em (web)
        {5, 0, 0x8987cf25611f0eebull},   // inline span (web)
        {6, 1, 0x4b31f4f798fcabddull},   // broken span (web)
        {6, 1, 0x4b31f4f798fcabddull},   // broken time (web)
        {7, 1, 0xfb44cfc54087002eull},   // inline pre (web)
        {6, 1, 0x4b31f4f798fcabddull},   // broken unknown (web)
        {33, 1, 0x3a5947304b01d1b6ull},  // heading h3 (web)
        {58, 6, 0xcce46c84e5f065f6ull},  // broken heading h6 (web)
        {38, 1, 0x1d80cc9bcf1eb0fbull},  // heading with an author (web)
        {19, 0, 0xe2f5be5a643c697bull},  // em class white_circle (web)
        {23, 0, 0xc305045baf96c0f7ull},  // em class saltire_after (web)
        {19, 0, 0xedc1fefa2219f1b9ull},  // em class overline_solid_wave (web)
        {14, 0, 0x15257615d09935f9ull},  // span class futoji (web)
        {28, 3, 0x622b792e8bd180c4ull},  // broken span class futoji (web)
        {14, 0, 0x03c95e9a42f71a71ull},  // span class shatai (web)
        {28, 3, 0x5ae636b692707378ull},  // broken span class shatai (web)
        {16, 0, 0x9e92d93922cdc0cfull},  // span class warichu (web)
        {19, 1, 0x5b2458ca7f33d94eull},  // broken span class warichu (web)
        {16, 0, 0x6756dfaca4aafae1ull},  // span class yokogumi (web)
        {30, 3, 0xd3b9a771811b2926ull},  // broken span class yokogumi (web)
        {16, 0, 0x947eec993f0d9677ull},  // span class keigakomi (web)
        {19, 1, 0xbcdd1fa385554e2eull},  // broken span class keigakomi (web)
        {22, 0, 0xb9a31cb90db0fc85ull},  // span class caption (web)
        {25, 1, 0xaef5c1086ca0af86ull},  // broken span class caption (web)
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class tcy (web)
        {4, 1, 0x4d4c4481d869115bull},   // broken span class tcy (web)
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class bouten (web)
        {4, 1, 0x4d4c4481d869115bull},   // broken span class bouten (web)
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class sesame (web)
        {4, 1, 0x4d4c4481d869115bull},   // broken span class sesame (web)
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class notes (web)
        {4, 1, 0x4d4c4481d869115bull},   // broken span class notes (web)
        {1, 0, 0xaf63dc4c8601ec8cull},   // span class other (web)
        {4, 1, 0x4d4c4481d869115bull},   // broken span class other (web)
        {38, 4, 0x89bf4385537423adull},  // div class caption (web)
        {33, 4, 0x01182a04ad66e89dull},  // broken div style margin-left:1em (web)
        {3, 1, 0xe5ad9b1904074ddbull},   // div style margin-left:100em (web)
        {43, 4, 0xc27c8d98cced924full},  // broken div style margin-left:3em;text-indent:-1em (web)
        {10, 1, 0x5216b135792bdb28ull},  // div style margin-left:2em;margin-right:2em (web)
        {36, 4, 0xde59699dd221fc8full},  // broken div style text-align:right;margin-right:9em (web)
        {10, 1, 0x5216b135792bdb28ull},  // div style margin-left:2em;width:20em (web)
        {39, 4, 0x49efbd2907727135ull},  // broken div style font-size:small (web)
        {25, 1, 0x4557aa56a35c439aull},  // div style font-size:xx-large (web)
        {6, 2, 0x9be41682f5df12f8ull},   // broken div style font-size:120% (web)
        {50, 2, 0xe99eaea03d5a5117ull},  // size class dai1 (web)
        {73, 8, 0xfc12f3cb46e42fabull},  // nested indents (web)
        {16, 4, 0x7ece10cadbb8224bull},  // definitions (web)
        {19, 0, 0xdcedc531c84c372eull},  // span written left to right (web)
        {107, 3, 0xcbbff37c8c956ce3ull}, // span sizes (web)
        {94, 4, 0x029374ee1d98f5b2ull},  // HTML names
        {2, 0, 0x9c12c226028abb9full},   // web header
    };
    const std::vector<Row> rows = Rows();
    if (!PrintPinnedValues()) {
        ASSERT_EQ(std::size(wants), rows.size());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Figures f = Convert(rows[i]);
        if (PrintPinnedValues()) {
            std::printf("PINNED {%d, %d, %s}, // %s: %s\n%s\n", f.units, f.lines,
                        DigestText(f.digest).c_str(), rows[i].name.c_str(), f.head.c_str(), f.shown.c_str());
            continue;
        }
        EXPECT_EQ(f.units, wants[i].units) << rows[i].name;
        EXPECT_EQ(f.lines, wants[i].lines) << rows[i].name;
        EXPECT_EQ(f.digest, wants[i].digest)
            << rows[i].name << ": the text now (new digest " << DigestText(f.digest) << "):\n"
            << f.shown;
    }
}

} // namespace
