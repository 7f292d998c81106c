/*
 * Maps a node name to its numeric tag code. Four small entry points choose the letter case and
 * whether web names count, and all lead to Lookup, which tries headings first, then the shared
 * table, then the special cases. A name found nowhere gives kTagOther, so callers need no error
 * check.
 */
#include "import/tag_codes.h"

#include <array>

namespace import {
namespace {

// One row serves both letter cases, so a new tag needs a single entry with both spellings.
struct Row {
    std::u16string_view upper, lower;
    int16_t code;
};

constexpr std::array kRows{
    Row{u"DIV", u"div", kTagDiv},
    Row{u"P", u"p", kTagP},
    Row{u"A", u"a", kTagA},
    Row{u"B", u"b", kTagB},
    Row{u"I", u"i", kTagI},
    Row{u"IMG", u"img", kTagImg},
    Row{u"EM", u"em", kTagEm},
    Row{u"S", u"s", kTagStrike},
    Row{u"STRIKE", u"strike", kTagStrike},
    Row{u"DEL", u"del", kTagStrike},
    Row{u"SUB", u"sub", kTagSub},
    Row{u"SUP", u"sup", kTagSup},
    Row{u"SPAN", u"span", kTagSpan},
    Row{u"FORM", u"form", kTagForm},
    Row{u"RUBY", u"ruby", kTagRuby},
    Row{u"RB", u"rb", kTagRb},
    Row{u"RP", u"rp", kTagRp},
    Row{u"RT", u"rt", kTagRt},
    Row{u"BR", u"br", kTagBr},
    Row{u"#text", u"#text", kTagText},
    Row{u"SCRIPT", u"script", kTagScript},
    Row{u"PRE", u"pre", kTagPre},
    Row{u"LI", u"li", kTagLi},
    Row{u"TR", u"tr", kTagTr},
    Row{u"TD", u"td", kTagTd},
    Row{u"UL", u"ul", kTagUl},
    Row{u"DL", u"dl", kTagDl},
    Row{u"DD", u"dd", kTagDd},
    Row{u"DT", u"dt", kTagDt},
    Row{u"META", u"meta", kTagMeta},
    Row{u"HR", u"hr", kTagHr},
    Row{u"TIME", u"time", kTagTime},
    Row{u"ARTICLE", u"article", kTagArticle},
    Row{u"/ARTICLE", u"/article", kTagArticleEnd},
    Row{u"SECTION", u"section", kTagSection},
    Row{u"/SECTION", u"/section", kTagSectionEnd},
};

// Computes the code instead of listing nine rows: "H3" gives 14 + 2 = 16. "HR" also has two
// characters but fails the digit test and is left to the table.
int16_t Heading(std::u16string_view name, char16_t h) {
    if (name.size() == 2 && name[0] == h && name[1] >= u'1' && name[1] <= u'9')
        return static_cast<int16_t>(kTagH1 + (name[1] - u'1'));
    return -1;
}

int16_t Lookup(std::u16string_view name, bool upper, bool web) {
    if (int16_t h = Heading(name, upper ? u'H' : u'h'); h >= 0) return h;
    for (const Row& r : kRows)
        if ((upper ? r.upper : r.lower) == name) return r.code;
    // A small "p" among upper-case names gets its own code, apart from "P"; with the lower-case
    // table the row for P has already matched.
    if (upper && name == u"p") return kTagLowerP;
    // Outside the web walk these names fall through to kTagOther.
    if (web) {
        if (name == (upper ? u"HEADER" : u"header")) return kTagHeader;
        if (name == (upper ? u"/HEADER" : u"/header")) return kTagHeaderEnd;
    }
    return kTagOther;
}

} // namespace

int16_t UpperTagCode(std::u16string_view name) {
    return Lookup(name, true, false);
}
int16_t LowerTagCode(std::u16string_view name) {
    return Lookup(name, false, false);
}
int16_t UpperWebTagCode(std::u16string_view name) {
    return Lookup(name, true, true);
}
int16_t LowerWebTagCode(std::u16string_view name) {
    return Lookup(name, false, true);
}

} // namespace import
