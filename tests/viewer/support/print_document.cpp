/*
 * Assembles the sample text in memory: front matter, then numbered paragraphs with a heading
 * before each dozen.
 */
#include "print_document.h"

namespace testviewer {

std::string TwentyPageDocument() {
    std::string text = "\xEF\xBB\xBF試し刷りの記\r\n作者不詳\r\n\r\n";
    for (int i = 1; i <= 120; ++i) {
        // Paragraphs 1, 13 and so on to 109 open a chapter: 13 / 12 + 1 gives 2.
        if (i % 12 == 1) {
            const std::string chapter = "第" + std::to_string(i / 12 + 1) + "章";
            text += "［＃５字下げ］" + chapter + "［＃「" + chapter + "」は中見出し］\r\n";
        }
        text += "　" + std::to_string(i) +
                "番目の段落。紙に刷られた文字は、折られて綴じられ、順に読まれる。頁をめくる指先に、墨の匂いが残る。\r\n";
    }
    return text;
}

} // namespace testviewer
