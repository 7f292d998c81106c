// HtmlTagCode: the code of a document node's name, compared whole and with case against the upper-case
// table (HTML documents) or the lower-case table (XHTML documents). The web tables add HEADER (46) and its
// end node "/HEADER" (47). "p" is 39 in the upper-case tables only; H10 and any unlisted name are 0; code
// 8 is never produced.
#pragma once

#include <cstdint>
#include <string_view>

namespace import {

enum HtmlTagCode : int16_t {
    kTagOther = 0,
    kTagDiv = 1,
    kTagP = 2,
    kTagA = 3,
    kTagB = 4,
    kTagI = 5,
    kTagImg = 6,
    kTagEm = 7,
    kTagStrike = 9, // S, STRIKE, DEL
    kTagSub = 10,
    kTagSup = 11,
    kTagSpan = 12,
    kTagForm = 13,
    kTagH1 = 14, // H1 .. H9 are 14 .. 22
    kTagH2 = 15,
    kTagH3 = 16,
    kTagH4 = 17,
    kTagH9 = 22,
    kTagRuby = 23,
    kTagRb = 24,
    kTagRp = 25,
    kTagRt = 26,
    kTagBr = 27,
    kTagText = 28,
    kTagScript = 29,
    kTagPre = 30,
    kTagLi = 31,
    kTagTr = 32,
    kTagTd = 33,
    kTagUl = 34,
    kTagDl = 35,
    kTagDd = 36,
    kTagDt = 37,
    kTagMeta = 38,
    kTagLowerP = 39,
    kTagHr = 40,
    kTagTime = 41,
    kTagArticle = 42,
    kTagArticleEnd = 43,
    kTagSection = 44,
    kTagSectionEnd = 45,
    kTagHeader = 46,
    kTagHeaderEnd = 47,
};

int16_t UpperTagCode(std::u16string_view name);
int16_t LowerTagCode(std::u16string_view name);
int16_t UpperWebTagCode(std::u16string_view name);
int16_t LowerWebTagCode(std::u16string_view name);

} // namespace import
