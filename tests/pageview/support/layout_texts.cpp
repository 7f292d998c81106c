/*
 * Builds Japanese texts for layout tests: two functions mix pieces from tables by a small seeded
 * generator, the third repeats one sentence to an exact length. Each call starts from the same
 * seed, so a text repeats from call to call. Expected values taken from such a text depend on the
 * tables, their order and the sequence of draws, so changing one of these can alter them.
 */
#include "layout_texts.h"

#include <cstdint>
#include <iterator>

namespace pageview::testing {

std::u16string LongParagraphs(int paragraphs) {
    static const char16_t* const kPlain[] = {
        u"雪の降る駅に着いたのは、夜もすっかり更けてからのことであった。",
        u"汽車はまだ停まったまま、ホームの灯りの下で白い息を吐いていた。",
        u"私は外套の襟を立てて、重い鞄を提げたまま、しばらくその場に立ち尽くしていた。",
        u"待合室には古い石炭ストーブがあって、赤々と燃えていた。",
        u"町までは二里ほどの道のりである。",
    };
    static const char16_t* const kMarked[] = {
        u"停車場《ていしゃば》",
        u"｜北の町《きたのまち》",
        u"［＃傍点］寒い夜［＃傍点終わり］",
        u"灯り［＃「灯り」に傍点］",
        u"12時",
        u"2026年",
        u"なんだって！？",
        u"おお！！",
        u"ABC station",
        u"　",
        u"いろ／＼な",
        u"※［＃「魚＋師」、第4水準2-93-37］",
        u"［＃太字］太い字［＃太字終わり］",
        u"［＃縦中横］34［＃縦中横終わり］",
        u"56［＃「56」は縦中横］",
        u"国境長大隧道《こっきょうちょうだいずいどう》",
        u"か゛",
        u"\U00020BB7野家",
        u"葛\U000E0100城",
        u"〔cafe'〕",
        u"［＃行右小書き］注［＃行右小書き終わり］",
        u"Ⅻ",
        u"［＃「第一章」は中見出し］",
        u"［＃改ページ］",
    };
    uint32_t seed = 12345;
    // A linear congruential step, wrapping modulo 2^32 as unsigned arithmetic does; the upper half
    // is used because the low bits repeat soonest. The first draw yields 54236, so for paragraph 0
    // next(4200) is 3836 and the length 4,436 units. The bound must not be 0.
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    std::u16string text;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        text += paragraph % 4 == 1 ? u"［＃３字下げ］" : paragraph % 4 == 2 ? u"［＃地から２字上げ］" : u"　";
        // Some paragraphs stay plain, so that their long tails hold nothing that reaches back.
        const uint32_t markedShare = paragraph % 3 == 0 ? 0 : 4 + paragraph % 5;
        // Up to past the composer's piece of 4,096 units.
        const size_t start = text.size(), length = 600 + next(4200);
        while (text.size() - start < length) {
            // The share is tested first because next(0) would divide by zero. Paragraph 1 has a
            // share of 5, so about one piece in five is marked; paragraph 3 has 0 and stays plain.
            if (markedShare && next(markedShare) == 0)
                text += kMarked[next(std::size(kMarked))];
            else
                text += kPlain[next(std::size(kPlain))];
        }
        text += u"\n\n";
    }
    return text;
}

std::u16string Plain(size_t n) {
    static const std::u16string kText = u"雪の降る駅に着いたのは夜もすっかり更けてからのことであった";
    std::u16string s;
    while (s.size() < n)
        s += kText;
    // Whole sentences are added until n is reached and the excess is cut, so the result has
    // exactly n units; the sentence holds no surrogate pairs, so the cut cannot split a character.
    s.resize(n);
    return s;
}

std::u16string LineBreakRich(int paragraphs) {
    static const char16_t* const kPieces[] = {
        u"と言った。」", u"「そうか」」", u"『はい』。", u"（注）、",   u"［別記］",    u"【題】",
        u"〔補〕",       u"《声》",       u"〈間〉",     u"ちょっと",   u"キャッチ",    u"ジェット",
        u"ぁぃぅぇぉ",   u"ゃゅょゎ",     u"ヵヶ",       u"コーヒー",   u"ラーメン",    u"ーー",
        u"。。",         u"、、",         u"。、",       u"」。」",     u"！」",        u"？』",
        u"！？",         u"――",           u"——",         u"……",         u"‥‥",          u"人々",
        u"こゝろ",       u"いすゞ",       u"ヽヾ",       u"・",         u"：",          u"；",
        u"ｧｨｰ",          u"｡｣､",          u"(note)",     u"well-known", u"word, word.", u"end!",
        u"why?",         u"100%",         u"$5",         u"「",         u"『",          u"（",
        u"　",           u"　　",
    };
    static const std::u16string kFiller = u"雪の降る駅に着いたのは夜もすっかり更けてからのことであった";
    uint32_t seed = 4242;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto wide = [](int n) {
        std::u16string digits;
        for (char c : std::to_string(n))
            digits += static_cast<char16_t>(u'０' + (c - '0'));
        return digits;
    };
    std::u16string text;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        // Every fourth paragraph in rows of a set number of characters, which are fitted by the count.
        const bool counted = paragraph % 4 == 3;
        // The widths run from 11 to 19: paragraph 3 gets 14, written in full-width digits.
        if (counted) text += u"［＃ここから" + wide(11 + paragraph % 9) + u"字詰め］\n";
        text += paragraph % 3 == 0 ? u"　" : paragraph % 3 == 1 ? u"「" : u"";
        const size_t start = text.size(), length = 300 + next(900);
        while (text.size() - start < length) {
            // Zero to eight units of filler; a start near the sentence's end can give fewer, since
            // substr stops there.
            text += kFiller.substr(next(static_cast<uint32_t>(kFiller.size())), next(9));
            text += kPieces[next(std::size(kPieces))];
            // Runs of the same kind, so that a forbidden place has forbidden neighbours.
            if (next(4) == 0) text += kPieces[next(std::size(kPieces))];
            // Now and then a leader or dash run longer than a short row.
            if (next(12) == 0) text += std::u16string(8 + next(40), next(2) ? u'…' : u'―');
        }
        text += u"\n";
        if (counted) text += u"［＃ここで字詰め終わり］\n";
    }
    return text;
}

} // namespace pageview::testing
