// Every kind of note the recogniser knows, each in a short text of its own, with the numbers of the
// numbered forms at both ends of their ranges and just past them: per text the state words after it and
// a digest of everything the notes wrote (each cell's flags, style, code, value, step and target length,
// the state words and paragraph flags of each line, its mark ranges and the heading table), so that a
// slip in how one kind is read or what it records moves that kind's row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "compose/line_flags.h"
#include "platform/base/strings.h"
#include "support/compose_harness.h"

namespace compose {
namespace {

using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;
namespace rs = RangeState;

enum Mode : uint8_t {
    kVertical = 0,
    kHorizontal = 1,
    kPictureAbove = 2, // a picture stands on the line before
    kNoWarichu = 4,
    kNoCaption = 8,
    kNoPicture = 16,
};

struct Case {
    std::u16string text;
    uint8_t mode = kVertical;
};

std::vector<Case> Cases() {
    std::vector<Case> c;
    auto add = [&](std::u16string text, uint8_t mode = kVertical) { c.push_back({std::move(text), mode}); };
    // Emphasis marks and side lines, forwards and backwards, on the right and on the left.
    for (const char16_t* w :
         {u"傍点", u"白ゴマ傍点", u"丸傍点", u"白丸傍点", u"黒三角傍点", u"白三角傍点", u"二重丸傍点",
          u"蛇の目傍点", u"ばつ傍点", u"×傍点", u"傍線", u"二重傍線", u"鎖線", u"破線", u"波線"}) {
        const std::u16string word = w;
        add(u"甲乙丙［＃「乙丙」に" + word + u"］");
        add(u"甲乙［＃「乙」の左に" + word + u"］");
        add(u"［＃" + word + u"］青空［＃" + word + u"終わり］");
        add(u"［＃左に" + word + u"］青［＃左に" + word + u"終わり］");
    }
    add(u"工場［＃「工場」に「×」の傍記］");
    add(u"工場［＃「工場」の左に「×」の傍記］");
    add(u"甲乙［＃「乙」に取消線］");
    add(u"［＃取消線］乙［＃取消線終わり］");
    add(u"甲乙［＃「乙」にアンダーライン］");
    add(u"甲乙［＃「乙」にアンダーライン］", kHorizontal);
    add(u"［＃アンダーライン］乙［＃アンダーライン終わり］");
    add(u"［＃アンダーライン］乙［＃アンダーライン終わり］", kHorizontal);
    // Backward styles, boxes, tate-chu-yoko and small writing; a target with ruby inside and one not found.
    for (const char16_t* w :
         {u"罫囲み", u"二重罫囲み", u"縦中横", u"上付き小文字", u"行右小書き", u"下付き小文字", u"行左小書き",
          u"横組み", u"太字", u"ゴシック体", u"斜体", u"小書き", u"大見出し", u"同行大見出し", u"中見出し",
          u"同行中見出し", u"小見出し", u"同行小見出し", u"キャプション"}) {
        add(std::u16string(u"前の12［＃「12」は") + w + u"］");
        add(std::u16string(u"前の12［＃「12」は") + w + u"］", kHorizontal);
    }
    add(u"神戸港頭［＃「神戸港頭」はキャプション］", kPictureAbove);
    add(u"神戸港頭［＃「神戸港頭」はキャプション］", kPictureAbove | kNoCaption);
    add(u"〔e'te'〕［＃「〔e'te'〕」は縦中横］");
    add(u"｜東京《とうきょう》駅［＃「東京駅」に傍点］");
    add(u"東京駅［＃「大阪」に傍点］");
    add(u"｜東京《とうきょう》駅［＃「東京《とうきょう》駅」に傍点］");
    add(u"東京《とうきょう》駅［＃「東京《とうきょう》駅」は太字］");
    add(u"「東京」駅［＃「「東京」駅」は太字］");
    add(u"［＃ここから太字］強い［＃「強い」は１段階大きな文字］［＃ここで太字終わり］");
    add(u"［＃２段階小さな文字］強い［＃「強い」は太字］［＃小さな文字終わり］");
    for (const char16_t* d : {u"１", u"２", u"９", u"一", u"9", u"１０", u"x"}) {
        add(std::u16string(u"青空［＃「青空」は") + d + u"段階大きな文字］");
        add(std::u16string(u"青空［＃「青空」は") + d + u"段階小さな文字］");
        add(std::u16string(u"［＃") + d + u"段階大きな文字］青［＃大きな文字終わり］");
        add(std::u16string(u"［＃ここから") + d + u"段階小さな文字］青［＃ここで小さな文字終わり］");
    }
    add(u"［＃ここから２段階大きな文字］青［＃ここで大きな文字終わり］");
    add(u"［＃１段階小さな文字］青［＃小さな文字終わり］");
    add(u"ⅰ［＃「３」はローマ数字］");
    add(u"［＃ここから太字］ⅰ［＃「９」はローマ数字］");
    // Numbered layout notes: 1, 9, 10, the largest the form takes and one past it, 0 and ASCII digits.
    for (const char16_t* n : {u"１", u"９", u"１０", u"３１", u"３２", u"０", u"3", u"６３"}) {
        const std::u16string num = n;
        add(u"［＃" + num + u"字下げ］灰");
        add(u"［＃天から" + num + u"字下げ］灰");
        add(u"［＃地から" + num + u"字上げ］灰");
        add(u"［＃地より" + num + u"字上げ］灰");
        add(u"［＃ここから" + num + u"字下げ］\n灰\n［＃ここで字下げ終わり］");
        add(u"［＃ここから" + num + u"字下げ、折り返して" + num + u"字下げ］");
        add(u"［＃ここから１字下げ、折り返して" + num + u"字下げ］");
        add(u"［＃ここから" + num + u"字下げ、折り返して１字下げ］");
        add(u"［＃ここから改行天付き、折り返して" + num + u"字下げ］");
        add(u"［＃ここから地から" + num + u"字上げ］\n灰\n［＃ここで字上げ終わり］");
        add(u"［＃ここから" + num + u"字詰め］\n灰\n［＃ここで字詰め終わり］");
    }
    add(u"［＃ここから６４字詰め］");
    add(u"［＃ここから何字下げ］");
    add(u"［＃地付き］灰");
    add(u"［＃ここから地付き］\n灰\n［＃ここで地付き終わり］");
    add(u"［＃ここから地から２字上げ］\n灰\n［＃ここで地上げ終わり］");
    add(u"［＃ここから３字下げ］［＃ここから罫囲み］\n灰\n［＃ここで罫囲み終わり］［＃ここで字下げ終わり］");
    add(u"［＃ここから３字下げ］［＃罫囲み］\n灰\n［＃ここで字下げ終わり］");
    // Breaks.
    for (const char16_t* w : {u"改行", u"改ページ", u"改頁", u"改段", u"改丁", u"改見開き"})
        add(std::u16string(u"甲［＃") + w + u"］乙");
    add(u"［＃割り注］東［＃改行］西［＃割り注終わり］");
    // Headings, forwards and in blocks.
    for (const char16_t* w :
         {u"大見出し", u"同行大見出し", u"中見出し", u"同行中見出し", u"小見出し", u"同行小見出し"}) {
        const std::u16string word = w;
        add(u"［＃" + word + u"］第一章［＃" + word + u"終わり］");
        add(u"［＃" + word + u"］第一章［＃" + word + u"終わり］", kHorizontal);
    }
    for (const char16_t* w : {u"大見出し", u"中見出し", u"小見出し"}) {
        const std::u16string word = w;
        add(u"［＃ここから" + word + u"］\n第一章\n［＃ここで" + word + u"終わり］");
        add(u"［＃ここから" + word + u"］\n第一章\n［＃ここで見出し終わり］");
    }
    add(u"［＃１段階小さな文字］［＃大見出し］小さい［＃大見出し終わり］［＃小さな文字終わり］");
    add(u"［＃２段階大きな文字］大きい［＃「大きい」は中見出し］［＃大きな文字終わり］");
    // Boxes.
    add(u"［＃ここから罫囲み］\n甲\n［＃ここで罫囲み終わり］");
    add(u"［＃罫囲み］探偵［＃罫囲み終わり］");
    add(u"［＃ここから二重罫囲み］\n甲\n［＃ここで二重罫囲み終わり］");
    add(u"［＃二重罫囲み］探偵［＃二重罫囲み終わり］");
    // Ranges: tate-chu-yoko, horizontal composition, small writing, faces, warichu.
    for (auto [open, close] :
         {std::pair{u"縦中横", u"縦中横終わり"}, std::pair{u"横組み", u"横組み終わり"},
          std::pair{u"ここから横組み", u"ここで横組み終わり"},
          std::pair{u"上付き小文字", u"上付き小文字終わり"}, std::pair{u"行右小書き", u"行右小書き終わり"},
          std::pair{u"下付き小文字", u"下付き小文字終わり"}, std::pair{u"行左小書き", u"行左小書き終わり"},
          std::pair{u"ここから太字", u"ここで太字終わり"},
          std::pair{u"ここからゴシック体", u"ここでゴシック体終わり"}, std::pair{u"太字", u"太字終わり"},
          std::pair{u"ゴシック体", u"ゴシック体終わり"}, std::pair{u"ここから斜体", u"ここで斜体終わり"},
          std::pair{u"斜体", u"斜体終わり"}, std::pair{u"割り注", u"割り注終わり"},
          std::pair{u"ここから割り注", u"ここで割り注終わり"}}) {
        add(std::u16string(u"［＃") + open + u"］12［＃" + close + u"］");
        add(std::u16string(u"［＃") + open + u"］12［＃" + close + u"］", kHorizontal);
        add(std::u16string(u"［＃") + open + u"］12\n34");
    }
    add(u"説と［＃割り注］ヒロ［＃割り注終わり］", kNoWarichu);
    add(u"［＃縦中横］１２［＃縦中横終わり］［＃「34」は縦中横］34");
    add(u"［＃行右小書き］［＃縦中横］１２［＃縦中横終わり］［＃行右小書き終わり］");
    add(u"［＃下付き小文字］12［＃「12」は縦中横］［＃下付き小文字終わり］");
    // Captions under a picture and without one, images, side notes, kanbun.
    add(u"［＃キャプション］果実［＃キャプション終わり］", kPictureAbove);
    add(u"［＃ここからキャプション］\n果実\n［＃ここでキャプション終わり］", kPictureAbove);
    add(u"［＃キャプション］果実［＃キャプション終わり］");
    add(u"［＃キャプション］果実［＃キャプション終わり］", kPictureAbove | kHorizontal);
    add(u"［＃キャプション］果実［＃キャプション終わり］", kPictureAbove | kNoCaption);
    add(u"［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］");
    add(u"［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］", kHorizontal);
    add(u"［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］", kNoPicture);
    add(u"［＃「第一七圖」のキャプション付きの図（fig4990_07.gif、横564×縦424）入る］\n第一七圖", kVertical);
    add(u"［＃表紙（cover.jpeg）入る］［＃式（math.bmp）入る］［＃絵（a.jpg）入る］［＃文（a.txt）入る］");
    add(u"自［＃二］女［＃レ］所［＃一レ］敬［＃上二］山城［＃（ノ）］國［＃甲乙］");
    // The notes the importers write.
    add(u"［＃a href=\"#n1\"］注一［＃a href終わり］の後");
    add(u"［＃a href=\"#n1\"］注\n一［＃a href終わり］の後");
    add(u"［＃a name=\"n1\"］注一［＃a name終わり］");
    add(u"［＃a name=\"n1\"］注\n一［＃a name終わり］");
    add(u"［＃label id=\"p3\"］三［＃label id=\"太字\"］");
    add(u"［＃ページの左右中央］［＃ここからページの左右中央］［＃本文終わり］");
    // Unknown notes and what looks like a note.
    add(u"甲［＃ここに挿絵］乙［＃底本では「乙」］丙［＃「丙」は底本のママ］");
    add(u"甲［＃］乙［＃「」に傍点］丙［＃ここから］");
    return c;
}

struct Figures {
    uint32_t layout = 0, range = 0;
    uint64_t digest = 0;
    std::string shown;
};

Figures Compose(const Case& k) {
    testing::Harness h;
    h.vertical = !(k.mode & kHorizontal);
    if (k.mode & kPictureAbove) h.rangeState = rs::PictureAbove;
    if (k.mode & kNoWarichu) h.settings.DisableWarichu = 1;
    if (k.mode & kNoCaption) h.settings.DisableCaption = 1;
    h.settings.Picture = (k.mode & kNoPicture) ? 0 : 1;
    const testing::Composition comp = h.Run(k.text);
    std::ostringstream o;
    o << std::hex;
    for (const testing::LineSnapshot& line : comp.lines) {
        o << "line layout " << line.layoutState << " range " << line.rangeState << " paragraph "
          << line.paragraphFlags << " result " << line.result << "\n";
        for (size_t i = 0; i < line.cells.size(); ++i) {
            const CharCell& c = line.cells[i];
            o << "  " << platform::Utf16ToUtf8(std::u16string(1, line.units[i] < 0x20 ? u'~' : line.units[i]))
              << " " << c.flags << "/" << c.styleFlags << "/" << c.code << "/" << c.value << "/" << c.step
              << "/" << c.targetLength << "/" << static_cast<int>(c.advance) << "\n";
        }
        for (const testing::MarkSnapshot& m : line.marks)
            o << "  mark " << m.kind << "@" << m.start << "+" << m.length << " "
              << platform::Utf16ToUtf8(m.text) << "\n";
    }
    for (const HeadingEntry& e : comp.headings)
        o << "heading " << e.level << " " << platform::Utf16ToUtf8(e.text) << "\n";
    Figures f;
    if (!comp.lines.empty()) {
        f.layout = comp.lines.back().layoutState;
        f.range = comp.lines.back().rangeState;
    }
    f.shown = o.str();
    f.digest = TextDigest::Of(f.shown);
    return f;
}

struct Pinned {
    uint32_t layout, range;
    uint64_t digest;
};

// The pinned values were taken from the recogniser as it stands, each row's cells checked by eye against
// its notes; an intended change updates them: REKTA_PRINT_PINNED=1 prints every row's new values.
TEST(NoteRecordsPinned, EveryKindOfNote) {
    const Pinned wants[] = {
        {0x3, 0x0, 0xa54bd1d3d424f40full}, // 甲乙丙［＃「乙丙」に傍点］ (mode 0)
        {0x3, 0x0, 0xe3dcbd6052f546b5ull}, // 甲乙［＃「乙」の左に傍点］ (mode 0)
        {0x3, 0x0, 0xbd0d4528f61d4136ull}, // ［＃傍点］青空［＃傍点終わり］ (mode 0)
        {0x3, 0x0, 0x06483c48a0be62c0ull}, // ［＃左に傍点］青［＃左に傍点終わり］ (mode 0)
        {0x3, 0x0, 0x41315bb3d0d1b491ull}, // 甲乙丙［＃「乙丙」に白ゴマ傍点］ (mode 0)
        {0x3, 0x0, 0xddab21c351b791e3ull}, // 甲乙［＃「乙」の左に白ゴマ傍点］ (mode 0)
        {0x3, 0x0, 0xcf4c7ddc292683a4ull}, // ［＃白ゴマ傍点］青空［＃白ゴマ傍点終わり］ (mode 0)
        {0x3, 0x0, 0xf8154906ee2003f4ull}, // ［＃左に白ゴマ傍点］青［＃左に白ゴマ傍点終わり］ (mode 0)
        {0x3, 0x0, 0x5e53ebe72e57049bull}, // 甲乙丙［＃「乙丙」に丸傍点］ (mode 0)
        {0x3, 0x0, 0x01cfdec85e2f5650ull}, // 甲乙［＃「乙」の左に丸傍点］ (mode 0)
        {0x3, 0x0, 0x6908ff51b5139bacull}, // ［＃丸傍点］青空［＃丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0x399df68ed66de6dfull}, // ［＃左に丸傍点］青［＃左に丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0x32917fb3b08f9f16ull}, // 甲乙丙［＃「乙丙」に白丸傍点］ (mode 0)
        {0x3, 0x0, 0xb378ea5fbb9ee8faull}, // 甲乙［＃「乙」の左に白丸傍点］ (mode 0)
        {0x3, 0x0, 0xf203446170c0eb0eull}, // ［＃白丸傍点］青空［＃白丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0xe326ecf0bdd7a276ull}, // ［＃左に白丸傍点］青［＃左に白丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0x8c35bd5d039be86dull}, // 甲乙丙［＃「乙丙」に黒三角傍点］ (mode 0)
        {0x3, 0x0, 0x895f8f1e8d1bb164ull}, // 甲乙［＃「乙」の左に黒三角傍点］ (mode 0)
        {0x3, 0x0, 0x16eedfdc1fe56834ull}, // ［＃黒三角傍点］青空［＃黒三角傍点終わり］ (mode 0)
        {0x3, 0x0, 0xffa35b06a71f9abdull}, // ［＃左に黒三角傍点］青［＃左に黒三角傍点終わり］ (mode 0)
        {0x3, 0x0, 0xde47be1099322078ull}, // 甲乙丙［＃「乙丙」に白三角傍点］ (mode 0)
        {0x3, 0x0, 0x6f20200511aa3922ull}, // 甲乙［＃「乙」の左に白三角傍点］ (mode 0)
        {0x3, 0x0, 0x188861d550b58002ull}, // ［＃白三角傍点］青空［＃白三角傍点終わり］ (mode 0)
        {0x3, 0x0, 0xc81301e0cf7a87e6ull}, // ［＃左に白三角傍点］青［＃左に白三角傍点終わり］ (mode 0)
        {0x3, 0x0, 0x06dae162fc17a000ull}, // 甲乙丙［＃「乙丙」に二重丸傍点］ (mode 0)
        {0x3, 0x0, 0xa5bcebcdd1d7ee8full}, // 甲乙［＃「乙」の左に二重丸傍点］ (mode 0)
        {0x3, 0x0, 0x87224627548b77feull}, // ［＃二重丸傍点］青空［＃二重丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0xfa766fec84a4b6a9ull}, // ［＃左に二重丸傍点］青［＃左に二重丸傍点終わり］ (mode 0)
        {0x3, 0x0, 0xf2918200a5bf4de7ull}, // 甲乙丙［＃「乙丙」に蛇の目傍点］ (mode 0)
        {0x3, 0x0, 0xc5568fc5a0d47531ull}, // 甲乙［＃「乙」の左に蛇の目傍点］ (mode 0)
        {0x3, 0x0, 0x146d6a9c035ac5a0ull}, // ［＃蛇の目傍点］青空［＃蛇の目傍点終わり］ (mode 0)
        {0x3, 0x0, 0x4b8d8be2dd9cc926ull}, // ［＃左に蛇の目傍点］青［＃左に蛇の目傍点終わり］ (mode 0)
        {0x3, 0x0, 0xda3e557658946b33ull}, // 甲乙丙［＃「乙丙」にばつ傍点］ (mode 0)
        {0x3, 0x0, 0x4369bbf1ab107d20ull}, // 甲乙［＃「乙」の左にばつ傍点］ (mode 0)
        {0x3, 0x0, 0x1bc0898a5c7a0186ull}, // ［＃ばつ傍点］青空［＃ばつ傍点終わり］ (mode 0)
        {0x3, 0x0, 0x486ee1b94fb8ae05ull}, // ［＃左にばつ傍点］青［＃左にばつ傍点終わり］ (mode 0)
        {0x3, 0x0, 0x5dfc4e3a84c98d8full}, // 甲乙丙［＃「乙丙」に×傍点］ (mode 0)
        {0x3, 0x0, 0xa00e8825aaac7914ull}, // 甲乙［＃「乙」の左に×傍点］ (mode 0)
        {0x3, 0x0, 0xdfeed96df7439a32ull}, // ［＃×傍点］青空［＃×傍点終わり］ (mode 0)
        {0x3, 0x0, 0xd6173aac89df9bf5ull}, // ［＃左に×傍点］青［＃左に×傍点終わり］ (mode 0)
        {0x3, 0x0, 0xc65bf92fcfe3aeadull}, // 甲乙丙［＃「乙丙」に傍線］ (mode 0)
        {0x3, 0x0, 0xa02196a0c18c01a8ull}, // 甲乙［＃「乙」の左に傍線］ (mode 0)
        {0x3, 0x0, 0x802c7d4431cdd29eull}, // ［＃傍線］青空［＃傍線終わり］ (mode 0)
        {0x3, 0x0, 0x49d9e70f87a1e261ull}, // ［＃左に傍線］青［＃左に傍線終わり］ (mode 0)
        {0x3, 0x0, 0xed5f2b09eb63b25aull}, // 甲乙丙［＃「乙丙」に二重傍線］ (mode 0)
        {0x3, 0x0, 0x991184193babf06eull}, // 甲乙［＃「乙」の左に二重傍線］ (mode 0)
        {0x3, 0x0, 0x919697acf6808a4cull}, // ［＃二重傍線］青空［＃二重傍線終わり］ (mode 0)
        {0x3, 0x0, 0xcf13ca167b8c3a8aull}, // ［＃左に二重傍線］青［＃左に二重傍線終わり］ (mode 0)
        {0x3, 0x0, 0x5b089b12da91bb6aull}, // 甲乙丙［＃「乙丙」に鎖線］ (mode 0)
        {0x3, 0x0, 0xf12f6858a41f4dc5ull}, // 甲乙［＃「乙」の左に鎖線］ (mode 0)
        {0x3, 0x0, 0xe06026416028357aull}, // ［＃鎖線］青空［＃鎖線終わり］ (mode 0)
        {0x3, 0x0, 0x056dfa848f67ced1ull}, // ［＃左に鎖線］青［＃左に鎖線終わり］ (mode 0)
        {0x3, 0x0, 0xf91c5324b00a1ab6ull}, // 甲乙丙［＃「乙丙」に破線］ (mode 0)
        {0x3, 0x0, 0x6b5036561bea4298ull}, // 甲乙［＃「乙」の左に破線］ (mode 0)
        {0x3, 0x0, 0xa7419dada7120088ull}, // ［＃破線］青空［＃破線終わり］ (mode 0)
        {0x3, 0x0, 0xa060b9575783cc84ull}, // ［＃左に破線］青［＃左に破線終わり］ (mode 0)
        {0x3, 0x0, 0xfbd2dd621b11dcbeull}, // 甲乙丙［＃「乙丙」に波線］ (mode 0)
        {0x3, 0x0, 0x35c0905a21afea33ull}, // 甲乙［＃「乙」の左に波線］ (mode 0)
        {0x3, 0x0, 0x0e92be867e12f12eull}, // ［＃波線］青空［＃波線終わり］ (mode 0)
        {0x3, 0x0, 0xdcf9d45745b2df1bull}, // ［＃左に波線］青［＃左に波線終わり］ (mode 0)
        {0x3, 0x0, 0x1ade257acd9bc89full}, // 工場［＃「工場」に「×」の傍記］ (mode 0)
        {0x3, 0x0, 0xbb70c273838bc38full}, // 工場［＃「工場」の左に「×」の傍記］ (mode 0)
        {0x3, 0x0, 0xcf21aae4f4e66852ull}, // 甲乙［＃「乙」に取消線］ (mode 0)
        {0x3, 0x0, 0x3e56cf7333f785c5ull}, // ［＃取消線］乙［＃取消線終わり］ (mode 0)
        {0x3, 0x0, 0x5b0a51421bc23acbull}, // 甲乙［＃「乙」にアンダーライン］ (mode 0)
        {0x3, 0x0, 0xb35dcee17bec2a44ull}, // 甲乙［＃「乙」にアンダーライン］ (mode 1)
        {0x3, 0x0, 0xefcff8a2bfd866c5ull}, // ［＃アンダーライン］乙［＃アンダーライン終わり］ (mode 0)
        {0x3, 0x0, 0x42763eabe36d8b40ull}, // ［＃アンダーライン］乙［＃アンダーライン終わり］ (mode 1)
        {0x3, 0x0, 0xb1070a28cfb74641ull}, // 前の12［＃「12」は罫囲み］ (mode 0)
        {0x3, 0x0, 0x9d016e116ebce407ull}, // 前の12［＃「12」は罫囲み］ (mode 1)
        {0x3, 0x0, 0xe54402b47cb223aaull}, // 前の12［＃「12」は二重罫囲み］ (mode 0)
        {0x3, 0x0, 0x3188a3d14aedbb38ull}, // 前の12［＃「12」は二重罫囲み］ (mode 1)
        {0x3, 0x0, 0x54d9cfdc74859884ull}, // 前の12［＃「12」は縦中横］ (mode 0)
        {0x3, 0x0, 0x36779058bda0b222ull}, // 前の12［＃「12」は縦中横］ (mode 1)
        {0x3, 0x0, 0x481f5d21dd7b8ca9ull}, // 前の12［＃「12」は上付き小文字］ (mode 0)
        {0x3, 0x0, 0x7c8d5c4074cd192full}, // 前の12［＃「12」は上付き小文字］ (mode 1)
        {0x3, 0x0, 0x842ab5458ad5ac7full}, // 前の12［＃「12」は行右小書き］ (mode 0)
        {0x3, 0x0, 0xe572104965b3c405ull}, // 前の12［＃「12」は行右小書き］ (mode 1)
        {0x3, 0x0, 0x90017cb830c57263ull}, // 前の12［＃「12」は下付き小文字］ (mode 0)
        {0x3, 0x0, 0x1a9d250b4c3c8b75ull}, // 前の12［＃「12」は下付き小文字］ (mode 1)
        {0x3, 0x0, 0xeba03de6015bad0dull}, // 前の12［＃「12」は行左小書き］ (mode 0)
        {0x3, 0x0, 0x5bb246252b1ee00full}, // 前の12［＃「12」は行左小書き］ (mode 1)
        {0x3, 0x0, 0x071b3a11c7d14ba0ull}, // 前の12［＃「12」は横組み］ (mode 0)
        {0x3, 0x0, 0xd56b6c52ed4782c4ull}, // 前の12［＃「12」は横組み］ (mode 1)
        {0x3, 0x0, 0x060b6f52279ecf5eull}, // 前の12［＃「12」は太字］ (mode 0)
        {0x3, 0x0, 0x16dbb55b105f56ecull}, // 前の12［＃「12」は太字］ (mode 1)
        {0x3, 0x0, 0xe0ba1340ef7f2326ull}, // 前の12［＃「12」はゴシック体］ (mode 0)
        {0x3, 0x0, 0xe1d9cc56549fdf5cull}, // 前の12［＃「12」はゴシック体］ (mode 1)
        {0x3, 0x0, 0x228e13de18163a3aull}, // 前の12［＃「12」は斜体］ (mode 0)
        {0x3, 0x0, 0xe13e2b6a972ed15aull}, // 前の12［＃「12」は斜体］ (mode 1)
        {0x3, 0x0, 0xb2e6caa30473eeadull}, // 前の12［＃「12」は小書き］ (mode 0)
        {0x3, 0x0, 0xf418924a8ece05a1ull}, // 前の12［＃「12」は小書き］ (mode 1)
        {0x3, 0x0, 0xf725abbed1493599ull}, // 前の12［＃「12」は大見出し］ (mode 0)
        {0x3, 0x0, 0x161fab1ef218be85ull}, // 前の12［＃「12」は大見出し］ (mode 1)
        {0x3, 0x0, 0xb28744cb5d37cc45ull}, // 前の12［＃「12」は同行大見出し］ (mode 0)
        {0x3, 0x0, 0x44d8ddff30bd6769ull}, // 前の12［＃「12」は同行大見出し］ (mode 1)
        {0x3, 0x0, 0xc6f6c5ccc07e62e0ull}, // 前の12［＃「12」は中見出し］ (mode 0)
        {0x3, 0x0, 0xfe82fffe961b939cull}, // 前の12［＃「12」は中見出し］ (mode 1)
        {0x3, 0x0, 0xe2de93ccf192f91cull}, // 前の12［＃「12」は同行中見出し］ (mode 0)
        {0x3, 0x0, 0x96889c1138d41a40ull}, // 前の12［＃「12」は同行中見出し］ (mode 1)
        {0x3, 0x0, 0x88a04d6f3ae212f3ull}, // 前の12［＃「12」は小見出し］ (mode 0)
        {0x3, 0x0, 0xf313b2dffaede251ull}, // 前の12［＃「12」は小見出し］ (mode 1)
        {0x3, 0x0, 0x17464b23b9ef0c67ull}, // 前の12［＃「12」は同行小見出し］ (mode 0)
        {0x3, 0x0, 0x78825fdc5a4f7f9dull}, // 前の12［＃「12」は同行小見出し］ (mode 1)
        {0x3, 0x0, 0xc18d4324796f91d9ull}, // 前の12［＃「12」はキャプション］ (mode 0)
        {0x3, 0x0, 0x3ad0f2a6618ed181ull}, // 前の12［＃「12」はキャプション］ (mode 1)
        {0x3, 0x0, 0x72aba1e7dc124443ull}, // 神戸港頭［＃「神戸港頭」はキャプション］ (mode 2)
        {0x3, 0x4000000, 0x579c5174d8c95c96ull}, // 神戸港頭［＃「神戸港頭」はキャプション］ (mode 10)
        {0x3, 0x0, 0xba2a2fc5b5518d6bull}, // 〔e'te'〕［＃「〔e'te'〕」は縦中横］ (mode 0)
        {0x3, 0x0, 0x940039513a5439adull}, // ｜東京《とうきょう》駅［＃「東京駅」に傍点］ (mode 0)
        {0x3, 0x0, 0x84a6cc1299fd50d2ull}, // 東京駅［＃「大阪」に傍点］ (mode 0)
        {0x3, 0x0,
         0x78a7d7008d54cce5ull}, // ｜東京《とうきょう》駅［＃「東京《とうきょう》駅」に傍点］ (mode 0)
        {0x3, 0x0,
         0xb174625d22bf9250ull}, // 東京《とうきょう》駅［＃「東京《とうきょう》駅」は太字］ (mode 0)
        {0x3, 0x0, 0x535ac11368e268afull}, // 「東京」駅［＃「「東京」駅」は太字］ (mode 0)
        {0x3, 0x0, 0xe820403a4397ff92ull}, // ［＃ここから太字］強い［＃「強い」は１段階大きな文字］［＃ここで太字終わり］
                                           // (mode 0)
        {0x3, 0x0, 0xe71780da101ce5efull}, // ［＃２段階小さな文字］強い［＃「強い」は太字］［＃小さな文字終わり］
                                           // (mode 0)
        {0x3, 0x0, 0x8e9cb68e0ecdf31aull}, // 青空［＃「青空」は１段階大きな文字］ (mode 0)
        {0x3, 0x0, 0x6fa81faabe47634eull}, // 青空［＃「青空」は１段階小さな文字］ (mode 0)
        {0x3, 0x0, 0x322f67b77bdeb050ull}, // ［＃１段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0xa1a1e2d52e8e2b1eull}, // ［＃ここから１段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0x865a9341360d7d4eull}, // 青空［＃「青空」は２段階大きな文字］ (mode 0)
        {0x3, 0x0, 0xb4dae5ea12c3f49aull}, // 青空［＃「青空」は２段階小さな文字］ (mode 0)
        {0x3, 0x0, 0x09253b07f6796968ull}, // ［＃２段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0xd2e170e3c1190875ull}, // ［＃ここから２段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0xfb66f8ed8b1b958aull}, // 青空［＃「青空」は９段階大きな文字］ (mode 0)
        {0x3, 0x0, 0x68eafc727e51fb5eull}, // 青空［＃「青空」は９段階小さな文字］ (mode 0)
        {0x3, 0x0, 0x9ec175b45ca1d1f0ull}, // ［＃９段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0x34b9b51f2de9b9b6ull}, // ［＃ここから９段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0x2941842eb41c1a6cull}, // 青空［＃「青空」は一段階大きな文字］ (mode 0)
        {0x3, 0x0, 0xbf9f9c032be477b0ull}, // 青空［＃「青空」は一段階小さな文字］ (mode 0)
        {0x3, 0x0, 0x7d81086f3b7b0f02ull}, // ［＃一段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0xe61292fa6c5f9ef0ull}, // ［＃ここから一段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0x481f7ca8cdf1a541ull}, // 青空［＃「青空」は9段階大きな文字］ (mode 0)
        {0x3, 0x0, 0xf81271e6cc3f8955ull}, // 青空［＃「青空」は9段階小さな文字］ (mode 0)
        {0x3, 0x0, 0x6c3f3b14dee44937ull}, // ［＃9段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0x6d1682bc0603bce3ull}, // ［＃ここから9段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0x4f327451d4d9dcf0ull}, // 青空［＃「青空」は１０段階大きな文字］ (mode 0)
        {0x3, 0x0, 0xf1c1f2bc33f6ce00ull}, // 青空［＃「青空」は１０段階小さな文字］ (mode 0)
        {0x3, 0x0, 0xdb3b6c63daef39baull}, // ［＃１０段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0xa3bbb3fa5786b445ull}, // ［＃ここから１０段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0x08b044ffb2b029afull}, // 青空［＃「青空」はx段階大きな文字］ (mode 0)
        {0x3, 0x0, 0x64c260898ae4c743ull}, // 青空［＃「青空」はx段階小さな文字］ (mode 0)
        {0x3, 0x0, 0xca66c0436390320dull}, // ［＃x段階大きな文字］青［＃大きな文字終わり］ (mode 0)
        {0x3, 0x0,
         0x88475249e1c92e72ull}, // ［＃ここからx段階小さな文字］青［＃ここで小さな文字終わり］ (mode 0)
        {0x3, 0x0,
         0x1de782ab7a7ec301ull}, // ［＃ここから２段階大きな文字］青［＃ここで大きな文字終わり］ (mode 0)
        {0x3, 0x0, 0x05e819fdd4c55284ull}, // ［＃１段階小さな文字］青［＃小さな文字終わり］ (mode 0)
        {0x3, 0x0, 0xe6ca492ad5b4fa6eull}, // ⅰ［＃「３」はローマ数字］ (mode 0)
        {0x3, 0x200, 0xc869ce3421aad94eull}, // ［＃ここから太字］ⅰ［＃「９」はローマ数字］ (mode 0)
        {0x3, 0x0, 0xd7e46284de381dedull}, // ［＃１字下げ］灰 (mode 0)
        {0x3, 0x0, 0x1dba8ade2c9622fcull}, // ［＃天から１字下げ］灰 (mode 0)
        {0x3, 0x0, 0x00531293140c4cb2ull}, // ［＃地から１字上げ］灰 (mode 0)
        {0x3, 0x0, 0x9fb1851c4f9b85afull}, // ［＃地より１字上げ］灰 (mode 0)
        {0x3, 0x0, 0xd4c333f5153fe87eull}, // ［＃ここから１字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x210b, 0x0, 0xa2c14a150c616d16ull}, // ［＃ここから１字下げ、折り返して１字下げ］ (mode 0)
        {0x210b, 0x0, 0xa2c14a150c616d16ull}, // ［＃ここから１字下げ、折り返して１字下げ］ (mode 0)
        {0x210b, 0x0, 0xa2c14a150c616d16ull}, // ［＃ここから１字下げ、折り返して１字下げ］ (mode 0)
        {0x200b, 0x0, 0xccd197cd3402d8d3ull}, // ［＃ここから改行天付き、折り返して１字下げ］ (mode 0)
        {0x3, 0x0,
         0x2fc8f88aef46adbeull}, // ［＃ここから地から１字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0x400f35d54e2ac34aull}, // ［＃ここから１字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x511b07fe55776eedull}, // ［＃９字下げ］灰 (mode 0)
        {0x3, 0x0, 0xb53ca4cdaa45857cull}, // ［＃天から９字下げ］灰 (mode 0)
        {0x3, 0x0, 0x0cc65ad9065e6f52ull}, // ［＃地から９字上げ］灰 (mode 0)
        {0x3, 0x0, 0xafc0f016d187caffull}, // ［＃地より９字上げ］灰 (mode 0)
        {0x3, 0x0, 0x9b46889fd8975f28ull}, // ［＃ここから９字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x1290b, 0x0, 0x8aecdbc05c9cc3cbull}, // ［＃ここから９字下げ、折り返して９字下げ］ (mode 0)
        {0x1210b, 0x0, 0x77f08b017b3e625bull}, // ［＃ここから１字下げ、折り返して９字下げ］ (mode 0)
        {0x290b, 0x0, 0x57fe82ed76c8cea6ull}, // ［＃ここから９字下げ、折り返して１字下げ］ (mode 0)
        {0x1200b, 0x0, 0x62b33535e029c4f8ull}, // ［＃ここから改行天付き、折り返して９字下げ］ (mode 0)
        {0x3, 0x0,
         0x0bd0ddefdc0f2166ull}, // ［＃ここから地から９字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0x2651d656865f1864ull}, // ［＃ここから９字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x2c6e326fad48b7d8ull}, // ［＃１０字下げ］灰 (mode 0)
        {0x3, 0x0, 0x08a0a3797c56604bull}, // ［＃天から１０字下げ］灰 (mode 0)
        {0x3, 0x0, 0x8f55e98ba885af15ull}, // ［＃地から１０字上げ］灰 (mode 0)
        {0x3, 0x0, 0x8adcb6dd04ef092aull}, // ［＃地より１０字上げ］灰 (mode 0)
        {0x3, 0x0, 0x18462d1e5c76e805ull}, // ［＃ここから１０字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x14a0b, 0x0, 0x17328c2e58b92e19ull}, // ［＃ここから１０字下げ、折り返して１０字下げ］ (mode 0)
        {0x1410b, 0x0, 0xdb40a07cedec289aull}, // ［＃ここから１字下げ、折り返して１０字下げ］ (mode 0)
        {0x2a0b, 0x0, 0xe6040def60a558e5ull}, // ［＃ここから１０字下げ、折り返して１字下げ］ (mode 0)
        {0x1400b, 0x0, 0x076f02e0b4d886dfull}, // ［＃ここから改行天付き、折り返して１０字下げ］ (mode 0)
        {0x3, 0x0,
         0x4327def4f6a889dfull}, // ［＃ここから地から１０字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0xf6f998b28f4b89c3ull}, // ［＃ここから１０字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x9f853bb43bf5f257ull}, // ［＃３１字下げ］灰 (mode 0)
        {0x3, 0x0, 0xee0a8afe1d8aee72ull}, // ［＃天から３１字下げ］灰 (mode 0)
        {0x3, 0x0, 0xed052dcaa9cf38aeull}, // ［＃地から３１字上げ］灰 (mode 0)
        {0x3, 0x0, 0x0308ef0a9ccb82c3ull}, // ［＃地より３１字上げ］灰 (mode 0)
        {0x3, 0x0, 0x9627cff5bc84c3ccull}, // ［＃ここから３１字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3ff0b, 0x0, 0x17fb8cf4847e693eull}, // ［＃ここから３１字下げ、折り返して３１字下げ］ (mode 0)
        {0x3e10b, 0x0, 0x2c6753060c052740ull}, // ［＃ここから１字下げ、折り返して３１字下げ］ (mode 0)
        {0x3f0b, 0x0, 0x79369706f1f4c036ull}, // ［＃ここから３１字下げ、折り返して１字下げ］ (mode 0)
        {0x3e00b, 0x0, 0x84a3df9e11f03f23ull}, // ［＃ここから改行天付き、折り返して３１字下げ］ (mode 0)
        {0x3, 0x0,
         0xbe094b94c33e436aull}, // ［＃ここから地から３１字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0xc74b1feeaeeb3f20ull}, // ［＃ここから３１字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x6d41b81a36620038ull}, // ［＃３２字下げ］灰 (mode 0)
        {0x3, 0x0, 0x6d8c1a736815d59dull}, // ［＃天から３２字下げ］灰 (mode 0)
        {0x3, 0x0, 0xd7ddbcca81b39ef1ull}, // ［＃地から３２字上げ］灰 (mode 0)
        {0x3, 0x0, 0xdfc9ecb56f2dcc80ull}, // ［＃地より３２字上げ］灰 (mode 0)
        {0x3, 0x0, 0xf4b48ecf6ffa4a07ull}, // ［＃ここから３２字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3, 0x0, 0xba4f551d6dcd740eull}, // ［＃ここから３２字下げ、折り返して３２字下げ］ (mode 0)
        {0x3, 0x0, 0xa3aa54e7047ba0fbull}, // ［＃ここから１字下げ、折り返して３２字下げ］ (mode 0)
        {0x3, 0x0, 0x57b05b0125eb11b5ull}, // ［＃ここから３２字下げ、折り返して１字下げ］ (mode 0)
        {0x3, 0x0, 0xd238140bb3cb13efull}, // ［＃ここから改行天付き、折り返して３２字下げ］ (mode 0)
        {0x3, 0x0,
         0xc16c0a9217f44598ull}, // ［＃ここから地から３２字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0x9851d39c66dfe323ull}, // ［＃ここから３２字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x369d3d6bbec08facull}, // ［＃０字下げ］灰 (mode 0)
        {0x3, 0x0, 0x4357e592d5276d05ull}, // ［＃天から０字下げ］灰 (mode 0)
        {0x3, 0x0, 0xdb4836bcb8817675ull}, // ［＃地から０字上げ］灰 (mode 0)
        {0x3, 0x0, 0x06ed20db372305b8ull}, // ［＃地より０字上げ］灰 (mode 0)
        {0x3, 0x0, 0x8375d5f588df0a6bull}, // ［＃ここから０字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3, 0x0, 0xc366f9604bff1f1aull}, // ［＃ここから０字下げ、折り返して０字下げ］ (mode 0)
        {0x3, 0x0, 0x38df99f7de03c16bull}, // ［＃ここから１字下げ、折り返して０字下げ］ (mode 0)
        {0x3, 0x0, 0x69374f51c94a274full}, // ［＃ここから０字下げ、折り返して１字下げ］ (mode 0)
        {0x3, 0x0, 0xc0269af38960fdb7ull}, // ［＃ここから改行天付き、折り返して０字下げ］ (mode 0)
        {0x3, 0x0,
         0x92a33970dc691d94ull}, // ［＃ここから地から０字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0xb84bbde90ae959ccull}, // ［＃ここから０字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x1d56efd1cc5e235cull}, // ［＃3字下げ］灰 (mode 0)
        {0x3, 0x0, 0xd72cf6a03892a425ull}, // ［＃天から3字下げ］灰 (mode 0)
        {0x3, 0x0, 0x413e4d0c5711b465ull}, // ［＃地から3字上げ］灰 (mode 0)
        {0x3, 0x0, 0x91112148b53d44b8ull}, // ［＃地より3字上げ］灰 (mode 0)
        {0x3, 0x0, 0x80b018af4c3d64fbull}, // ［＃ここから3字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3, 0x0, 0x225cba355211d892ull}, // ［＃ここから3字下げ、折り返して3字下げ］ (mode 0)
        {0x3, 0x0, 0xce6c76b3339f7dfbull}, // ［＃ここから１字下げ、折り返して3字下げ］ (mode 0)
        {0x3, 0x0, 0x1b1e69331bb6618full}, // ［＃ここから3字下げ、折り返して１字下げ］ (mode 0)
        {0x3, 0x0, 0x73a7920a86f811a7ull}, // ［＃ここから改行天付き、折り返して3字下げ］ (mode 0)
        {0x3, 0x0, 0x63ad75244d49e584ull}, // ［＃ここから地から3字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0x723115c29cc17c5cull}, // ［＃ここから3字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0x92f39e5e84038410ull}, // ［＃６３字下げ］灰 (mode 0)
        {0x3, 0x0, 0xcddc997da9424145ull}, // ［＃天から６３字下げ］灰 (mode 0)
        {0x3, 0x0, 0x0da2bbf661c2acc9ull}, // ［＃地から６３字上げ］灰 (mode 0)
        {0x3, 0x0, 0xe3cad0161fb8f260ull}, // ［＃地より６３字上げ］灰 (mode 0)
        {0x3, 0x0, 0xc051accf8c1f4b65ull}, // ［＃ここから６３字下げ］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3, 0x0, 0x24a6853f7cf8c67eull}, // ［＃ここから６３字下げ、折り返して６３字下げ］ (mode 0)
        {0x3, 0x0, 0xca9b286775267a49ull}, // ［＃ここから１字下げ、折り返して６３字下げ］ (mode 0)
        {0x3, 0x0, 0x06791ae66e80e597ull}, // ［＃ここから６３字下げ、折り返して１字下げ］ (mode 0)
        {0x3, 0x0, 0xf689eac553589135ull}, // ［＃ここから改行天付き、折り返して６３字下げ］ (mode 0)
        {0x3, 0x0,
         0x7c40f9d37125ee98ull}, // ［＃ここから地から６３字上げ］/灰/［＃ここで字上げ終わり］ (mode 0)
        {0x3, 0x0, 0x2882e3997ef1c1abull}, // ［＃ここから６３字詰め］/灰/［＃ここで字詰め終わり］ (mode 0)
        {0x3, 0x0, 0xc2a85f1a7cca3044ull}, // ［＃ここから６４字詰め］ (mode 0)
        {0x3, 0x0, 0xe37b0be308ae945dull}, // ［＃ここから何字下げ］ (mode 0)
        {0x3, 0x0, 0x77ec580368976e4full}, // ［＃地付き］灰 (mode 0)
        {0x3, 0x0, 0x6377fcdbc60e4da4ull}, // ［＃ここから地付き］/灰/［＃ここで地付き終わり］ (mode 0)
        {0x3, 0x0,
         0x6d54d6d055e81443ull}, // ［＃ここから地から２字上げ］/灰/［＃ここで地上げ終わり］ (mode 0)
        {0x3, 0x0, 0x04beafa8f52569e2ull}, // ［＃ここから３字下げ］［＃ここから罫囲み］/灰/［＃ここで罫囲み終わり］［＃ここで字下げ終わり］
                                           // (mode 0)
        {0x3, 0x0,
         0x893c59dd97c7224eull}, // ［＃ここから３字下げ］［＃罫囲み］/灰/［＃ここで字下げ終わり］ (mode 0)
        {0x3, 0x0, 0x697dbe76fdd778adull},       // 甲［＃改行］乙 (mode 0)
        {0x43, 0x0, 0x99cdd472d54b6207ull},      // 甲［＃改ページ］乙 (mode 0)
        {0x43, 0x0, 0xeb76bbaf43c14d16ull},      // 甲［＃改頁］乙 (mode 0)
        {0x83, 0x0, 0x16a0588235f5698dull},      // 甲［＃改段］乙 (mode 0)
        {0x1000003, 0x0, 0x8aa395e87aa50a70ull}, // 甲［＃改丁］乙 (mode 0)
        {0x23, 0x0, 0x87bb6a94ab5df594ull},      // 甲［＃改見開き］乙 (mode 0)
        {0x3, 0x0, 0x2f5b2d365497c551ull}, // ［＃割り注］東［＃改行］西［＃割り注終わり］ (mode 0)
        {0x3, 0x0, 0xf4e31a7d3e36eedeull}, // ［＃大見出し］第一章［＃大見出し終わり］ (mode 0)
        {0x3, 0x0, 0xf4e31a7d3e36eedeull}, // ［＃大見出し］第一章［＃大見出し終わり］ (mode 1)
        {0x3, 0x0, 0xfcd5a80fdedba16aull}, // ［＃同行大見出し］第一章［＃同行大見出し終わり］ (mode 0)
        {0x3, 0x0, 0xfcd5a80fdedba16aull}, // ［＃同行大見出し］第一章［＃同行大見出し終わり］ (mode 1)
        {0x3, 0x0, 0xe9e9d105b3d95da6ull}, // ［＃中見出し］第一章［＃中見出し終わり］ (mode 0)
        {0x3, 0x0, 0xe9e9d105b3d95da6ull}, // ［＃中見出し］第一章［＃中見出し終わり］ (mode 1)
        {0x3, 0x0, 0x6f493cef651e7c32ull}, // ［＃同行中見出し］第一章［＃同行中見出し終わり］ (mode 0)
        {0x3, 0x0, 0x6f493cef651e7c32ull}, // ［＃同行中見出し］第一章［＃同行中見出し終わり］ (mode 1)
        {0x3, 0x0, 0xe751607e232c7b3bull}, // ［＃小見出し］第一章［＃小見出し終わり］ (mode 0)
        {0x3, 0x0, 0xe751607e232c7b3bull}, // ［＃小見出し］第一章［＃小見出し終わり］ (mode 1)
        {0x3, 0x0, 0xd4bdf8a9701b181bull}, // ［＃同行小見出し］第一章［＃同行小見出し終わり］ (mode 0)
        {0x3, 0x0, 0xd4bdf8a9701b181bull}, // ［＃同行小見出し］第一章［＃同行小見出し終わり］ (mode 1)
        {0x3, 0x0,
         0xc589f0dd4d50b1abull}, // ［＃ここから大見出し］/第一章/［＃ここで大見出し終わり］ (mode 0)
        {0x3, 0x0, 0x802cd92a3e507f93ull}, // ［＃ここから大見出し］/第一章/［＃ここで見出し終わり］ (mode 0)
        {0x3, 0x0,
         0x6830a2eeb84b7b30ull}, // ［＃ここから中見出し］/第一章/［＃ここで中見出し終わり］ (mode 0)
        {0x3, 0x0, 0x58e66c6a8d93745full}, // ［＃ここから中見出し］/第一章/［＃ここで見出し終わり］ (mode 0)
        {0x3, 0x0,
         0x34f84a93f86ecd8dull}, // ［＃ここから小見出し］/第一章/［＃ここで小見出し終わり］ (mode 0)
        {0x3, 0x0, 0x5de743a6d91fddd9ull}, // ［＃ここから小見出し］/第一章/［＃ここで見出し終わり］ (mode 0)
        {0x3, 0x0, 0x8430d6685c49dbddull}, // ［＃１段階小さな文字］［＃大見出し］小さい［＃大見出し終わり］［＃小さな文字終わり］
                                           // (mode 0)
        {0x3, 0x0, 0xccfa104d1cc7caccull}, // ［＃２段階大きな文字］大きい［＃「大きい」は中見出し］［＃大きな文字終わり］
                                           // (mode 0)
        {0x3, 0x0, 0xaa3c65126a759843ull}, // ［＃ここから罫囲み］/甲/［＃ここで罫囲み終わり］ (mode 0)
        {0x3, 0x0, 0xa5345ef515c57b89ull}, // ［＃罫囲み］探偵［＃罫囲み終わり］ (mode 0)
        {0x3, 0x0,
         0x47ae26b44747352dull}, // ［＃ここから二重罫囲み］/甲/［＃ここで二重罫囲み終わり］ (mode 0)
        {0x3, 0xc000, 0xbb1cf8c2bb8b37c6ull}, // ［＃二重罫囲み］探偵［＃二重罫囲み終わり］ (mode 0)
        {0x3, 0x0, 0x6cdc0de37d82583cull},   // ［＃縦中横］12［＃縦中横終わり］ (mode 0)
        {0x3, 0x0, 0xfb39e417b8a4a79dull},   // ［＃縦中横］12［＃縦中横終わり］ (mode 1)
        {0x3, 0x20, 0xafbf6c9f42d1e1e4ull},  // ［＃縦中横］12/34 (mode 0)
        {0x3, 0x0, 0x1f8f863b423d1697ull},   // ［＃横組み］12［＃横組み終わり］ (mode 0)
        {0x3, 0x0, 0xf2b04a3fd8068cc3ull},   // ［＃横組み］12［＃横組み終わり］ (mode 1)
        {0x3, 0x100, 0x7c989825a5715301ull}, // ［＃横組み］12/34 (mode 0)
        {0x3, 0x0, 0x0ecc3060c2afb041ull}, // ［＃ここから横組み］12［＃ここで横組み終わり］ (mode 0)
        {0x3, 0x0, 0xa55ee5e6765481c9ull}, // ［＃ここから横組み］12［＃ここで横組み終わり］ (mode 1)
        {0x3, 0x100, 0x5ea3e6d282205ae2ull}, // ［＃ここから横組み］12/34 (mode 0)
        {0x3, 0x0, 0xb2a3592d535bad85ull}, // ［＃上付き小文字］12［＃上付き小文字終わり］ (mode 0)
        {0x3, 0x0, 0xfed9843b06f074d1ull}, // ［＃上付き小文字］12［＃上付き小文字終わり］ (mode 1)
        {0x3, 0x40, 0xa4fceeeda735973cull}, // ［＃上付き小文字］12/34 (mode 0)
        {0x3, 0x0, 0x2562f882f7c9ab55ull}, // ［＃行右小書き］12［＃行右小書き終わり］ (mode 0)
        {0x3, 0x0, 0xacaa2556c8337219ull}, // ［＃行右小書き］12［＃行右小書き終わり］ (mode 1)
        {0x3, 0x40, 0x537483e39a95710eull}, // ［＃行右小書き］12/34 (mode 0)
        {0x3, 0x0, 0xbb5d4a37ac93d497ull}, // ［＃下付き小文字］12［＃下付き小文字終わり］ (mode 0)
        {0x3, 0x0, 0xc89ddd62987f1531ull}, // ［＃下付き小文字］12［＃下付き小文字終わり］ (mode 1)
        {0x3, 0x80, 0x591b9befb117b3f3ull}, // ［＃下付き小文字］12/34 (mode 0)
        {0x3, 0x0, 0x2bd382c59a21e81dull}, // ［＃行左小書き］12［＃行左小書き終わり］ (mode 0)
        {0x3, 0x0, 0x09df423020468337ull}, // ［＃行左小書き］12［＃行左小書き終わり］ (mode 1)
        {0x3, 0x80, 0x80e64c1570db9b85ull}, // ［＃行左小書き］12/34 (mode 0)
        {0x3, 0x0, 0x84b4345df75643dfull}, // ［＃ここから太字］12［＃ここで太字終わり］ (mode 0)
        {0x3, 0x0, 0xc0fa2e9a864b4ce7ull}, // ［＃ここから太字］12［＃ここで太字終わり］ (mode 1)
        {0x3, 0x200, 0xd8ed47850cff8f99ull}, // ［＃ここから太字］12/34 (mode 0)
        {0x3, 0x0, 0x3d8dfaa1c3b0e3f5ull}, // ［＃ここからゴシック体］12［＃ここでゴシック体終わり］ (mode 0)
        {0x3, 0x0, 0x0e35e6c55cc0673dull}, // ［＃ここからゴシック体］12［＃ここでゴシック体終わり］ (mode 1)
        {0x3, 0x200, 0x0d5d648be6624513ull}, // ［＃ここからゴシック体］12/34 (mode 0)
        {0x3, 0x0, 0xd32cb0904164cba3ull},   // ［＃太字］12［＃太字終わり］ (mode 0)
        {0x3, 0x0, 0x4cd987e69433fb2dull},   // ［＃太字］12［＃太字終わり］ (mode 1)
        {0x3, 0x0, 0xa2f2484dd98d1934ull},   // ［＃太字］12/34 (mode 0)
        {0x3, 0x0, 0xd87764f294ba4487ull}, // ［＃ゴシック体］12［＃ゴシック体終わり］ (mode 0)
        {0x3, 0x0, 0x75601e1d92204d65ull}, // ［＃ゴシック体］12［＃ゴシック体終わり］ (mode 1)
        {0x3, 0x0, 0x31dba3d3a16a8194ull}, // ［＃ゴシック体］12/34 (mode 0)
        {0x3, 0x0, 0xf27881f71eb567e5ull}, // ［＃ここから斜体］12［＃ここで斜体終わり］ (mode 0)
        {0x3, 0x0, 0xdc8de43a9ac6c38full}, // ［＃ここから斜体］12［＃ここで斜体終わり］ (mode 1)
        {0x3, 0x400, 0x5cb04ed83eb2a08full},   // ［＃ここから斜体］12/34 (mode 0)
        {0x3, 0x0, 0xa0b53544db6aeac1ull},     // ［＃斜体］12［＃斜体終わり］ (mode 0)
        {0x3, 0x0, 0xf782613b911d88d9ull},     // ［＃斜体］12［＃斜体終わり］ (mode 1)
        {0x3, 0x400, 0xf8342c87cfb84efeull},   // ［＃斜体］12/34 (mode 0)
        {0x3, 0x0, 0x57d5ff62116e9345ull},     // ［＃割り注］12［＃割り注終わり］ (mode 0)
        {0x3, 0x0, 0x8752c826809385d1ull},     // ［＃割り注］12［＃割り注終わり］ (mode 1)
        {0x3, 0x40000, 0x7c440749af52ef1cull}, // ［＃割り注］12/34 (mode 0)
        {0x3, 0x0, 0x352cda2b25e7059dull}, // ［＃ここから割り注］12［＃ここで割り注終わり］ (mode 0)
        {0x3, 0x0, 0xc0adcaab69406d99ull}, // ［＃ここから割り注］12［＃ここで割り注終わり］ (mode 1)
        {0x3, 0x40000, 0xdbd39513b8671193ull}, // ［＃ここから割り注］12/34 (mode 0)
        {0x3, 0x0, 0x4b5f229b4295d895ull}, // 説と［＃割り注］ヒロ［＃割り注終わり］ (mode 4)
        {0x3, 0x0,
         0xfa54bdb2df0d4c16ull}, // ［＃縦中横］１２［＃縦中横終わり］［＃「34」は縦中横］34 (mode 0)
        {0x3, 0x0, 0x1664db8378bc40a1ull}, // ［＃行右小書き］［＃縦中横］１２［＃縦中横終わり］［＃行右小書き終わり］
                                           // (mode 0)
        {0x3, 0x0,
         0xf5bbc3ffe1ed29acull}, // ［＃下付き小文字］12［＃「12」は縦中横］［＃下付き小文字終わり］ (mode 0)
        {0x3, 0x0, 0x079267107fc9597dull}, // ［＃キャプション］果実［＃キャプション終わり］ (mode 2)
        {0x3, 0x0,
         0x209b5dbd8b468059ull}, // ［＃ここからキャプション］/果実/［＃ここでキャプション終わり］ (mode 2)
        {0x3, 0x0, 0x45e9a4bd27453758ull}, // ［＃キャプション］果実［＃キャプション終わり］ (mode 0)
        {0x3, 0x4000000, 0x2ab4098dc2f27bacull}, // ［＃キャプション］果実［＃キャプション終わり］ (mode 3)
        {0x3, 0x4000000, 0x2ab4098dc2f27bacull}, // ［＃キャプション］果実［＃キャプション終わり］ (mode 10)
        {0x3, 0x4,
         0xf423c5659344d3faull}, // ［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］ (mode 0)
        {0x3, 0x0,
         0xb8496bf103952882ull}, // ［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］ (mode 1)
        {0x3, 0x0,
         0x2ddb7fc7b5069e21ull}, // ［＃コンドル博士の図（fig47728_06.png、横320×縦322）入る］ (mode 16)
        {0x3, 0x4000000, 0xf9be457e0f8eae5bull}, // ［＃「第一七圖」のキャプション付きの図（fig4990_07.gif、横564×縦424）入る］/第一七圖
                                                 // (mode 0)
        {0x3, 0x4, 0x92594f0b466d8c24ull}, // ［＃表紙（cover.jpeg）入る］［＃式（math.bmp）入る］［＃絵（a.jpg）入る］［＃文（a.txt）入る］
                                           // (mode 0)
        {0x3, 0x0, 0xe195ea4114c32c65ull}, // 自［＃二］女［＃レ］所［＃一レ］敬［＃上二］山城［＃（ノ）］國［＃甲乙］
                                           // (mode 0)
        {0x3, 0x0, 0x3808579241b5104dull}, // ［＃a href="#n1"］注一［＃a href終わり］の後 (mode 0)
        {0x3, 0x0, 0x5d1f4febc5bd6963ull}, // ［＃a href="#n1"］注/一［＃a href終わり］の後 (mode 0)
        {0x3, 0x0, 0x5f5f40e4a27494c8ull}, // ［＃a name="n1"］注一［＃a name終わり］ (mode 0)
        {0x3, 0x0, 0x8a5bb64c9ba242b1ull}, // ［＃a name="n1"］注/一［＃a name終わり］ (mode 0)
        {0x3, 0x0, 0xbd194d398e452cd2ull}, // ［＃label id="p3"］三［＃label id="太字"］ (mode 0)
        {0x3, 0x0, 0xe809cda8e1c5972dull}, // ［＃ページの左右中央］［＃ここからページの左右中央］［＃本文終わり］
                                           // (mode 0)
        {0x3, 0x0, 0xfaa2aa8758deb74eull}, // 甲［＃ここに挿絵］乙［＃底本では「乙」］丙［＃「丙」は底本のママ］
                                           // (mode 0)
        {0x3, 0x0, 0xd0b0a3cacbdacbe3ull}, // 甲［＃］乙［＃「」に傍点］丙［＃ここから］ (mode 0)
    };
    const std::vector<Case> cases = Cases();
    if (!PrintPinnedValues()) {
        ASSERT_EQ(std::size(wants), cases.size());
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        const Figures f = Compose(k);
        std::u16string oneLine = k.text;
        std::replace(oneLine.begin(), oneLine.end(), u'\n', u'/');
        const std::string name = platform::Utf16ToUtf8(oneLine) + " (mode " + std::to_string(k.mode) + ")";
        if (PrintPinnedValues()) {
            std::printf("PINNED {0x%x, 0x%x, %s}, // %s\n%s", f.layout, f.range, DigestText(f.digest).c_str(),
                        name.c_str(), f.shown.c_str());
            continue;
        }
        EXPECT_EQ(f.layout, wants[i].layout) << name;
        EXPECT_EQ(f.range, wants[i].range) << name;
        EXPECT_EQ(f.digest, wants[i].digest)
            << name << ": the records now (new digest " << DigestText(f.digest) << "):\n"
            << f.shown;
    }
}

} // namespace
} // namespace compose
