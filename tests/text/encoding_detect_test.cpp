#include "text/encoding_detect.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace text {
namespace {

EncodingCode Detect(const std::string& sample, DetectionSettings st = {}, int16_t forced = 0,
                    uint64_t fileSize = 0, DetectionVariant variant = DetectionVariant::Document) {
    DetectionScores scores;
    return DetectTextEncoding(reinterpret_cast<const uint8_t*>(sample.data()), sample.size(),
                              fileSize ? fileSize : sample.size(), st, forced, scores, variant);
}

DetectionSettings Only(uint8_t DetectionSettings::*field) {
    DetectionSettings st;
    st.sjis = st.eucjp = st.jis = st.utf8 = st.utf16le = st.utf16be = st.utf7 = st.cp1252 = st.uhc =
        st.utf32le = st.utf32be = 0;
    if (field) st.*field = 1;
    return st;
}

// A sample valid as Shift_JIS, EUC-JP and UHC (bytes A1-FE in pairs) with given kana and hangul shares:
// of 1000 characters, `kana` are EUC hiragana (A4 A2), `hangul` are UHC hangul (B0 A1, not kana), the
// rest EUC kanji D0 D0 (neither).
std::string MixedSample(int kana, int hangul) {
    std::string s;
    for (int i = 0; i < kana; ++i)
        s += "\xa4\xa2";
    for (int i = 0; i < hangul; ++i)
        s += "\xb0\xa1";
    for (int i = kana + hangul; i < 1000; ++i)
        s += "\xd0\xd0";
    return s;
}

TEST(DetectTextEncoding, Table) {
    DetectionSettings fixedSjis;
    fixedSjis.encodeFix = 1;
    DetectionSettings noUtf8;
    noUtf8.utf8 = 0;
    DetectionSettings utf16Only = Only(&DetectionSettings::utf16le);
    utf16Only.utf16be = 1;
    DetectionSettings wide = utf16Only; // UTF-16 and UTF-32 on: UTF-32 is tried first
    wide.utf32le = wide.utf32be = 1;
    const std::string sjis = "\x82\xa0\x82\xa2\x8a\xbf\x8e\x9a\r\n";
    struct Case {
        const char* name;
        std::string sample;
        DetectionSettings settings;
        int16_t forced;
        EncodingCode expected;
        uint64_t fileSize = 0;
    } cases[] = {
        {"utf32le mark", std::string("\xff\xfe\0\0a\0\0\0", 8), {}, 0, 16},
        {"utf32le mark, only utf16le on", std::string("\xff\xfe\0\0a\0\0\0", 8),
         Only(&DetectionSettings::utf16le), 0, 1},
        {"utf32be mark", std::string("\0\0\xfe\xff", 4), {}, 0, 17},
        {"utf16be mark", "\xfe\xff\x30\x42", {}, 0, 2},
        {"utf8 mark",
         "\xef\xbb\xbf"
         "abc",
         {},
         0,
         6},
        {"utf7 mark", "+/v8-abc", {}, 0, 11},
        {"not a utf7 mark", "+/v-", {}, 0, 7},
        {"ascii only", "Hello world 123\r\n", {}, 0, 7},
        // Full-width forms lead with EF as a mark does: ［＃改ページ］ is UTF-8 without one.
        {"utf8 without mark, first bytes EF",
         "\xef\xbc\xbb\xef\xbc\x83\xe6\x94\xb9\xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8\xef\xbc\xbd\r\n",
         {},
         0,
         7},
        {"utf8 mark, then full-width forms", "\xef\xbb\xbf\xef\xbc\xbb\xef\xbc\xbd", {}, 0, 6},
        {"shift_jis", sjis, {}, 0, 5},
        // Trail byte 80: ム is 83 80, ÷ is 81 80.
        {"shift_jis, ム and ÷", "\x83\x80\x81\x80\x83\x80\x83\x80\r\n", {}, 0, 5},
        {"shift_jis, ムーム", "\x83\x80\x81\x5b\x83\x80", {}, 0, 5},
        {"jis", "\x1b$B$\"$$\x1b(B\r\n", {}, 0, 9},
        {"euc-jp kana", "\xa4\xa2\xa4\xa4\xa4\xa6\xb4\xc1", {}, 0, 8},
        {"all off", sjis, Only(nullptr), 0, 5},
        {"all off, utf8 text", "\xe3\x81\x82", Only(nullptr), 0, 5},
        {"fixed, forced sjis, utf8 mark", "\xef\xbb\xbf\xe3\x81\x82\xfd", fixedSjis, 1, 0},
        {"fixed, forced sjis, sjis text", "\xef\xbb\xbf" + sjis, fixedSjis, 1, 5},
        {"forced cesu-8, mark admitted",
         "\xef\xbb\xbf"
         "abc",
         {},
         10,
         6},
        {"forced cesu-8, utf8 off",
         "\xef\xbb\xbf"
         "abc",
         noUtf8, 10, 5},
        {"kana 1.5 hangul 1.0", MixedSample(15, 10), {}, 0, 5},
        {"kana 2.0", MixedSample(20, 10), {}, 0, 8},
        {"kana 1.5 hangul 3.0", MixedSample(15, 30), {}, 0, 13},
        {"utf16le without mark", std::string("a\0b\0", 4), utf16Only, 0, 3},
        {"utf16be by its line break", std::string("\0a\0\r", 4), utf16Only, 0, 4},
        {"odd size excludes utf16", std::string("\xff\x00\x01", 3), Only(&DetectionSettings::utf16le), 0, 3},
        // あい without a mark: each order is valid only read its own way.
        {"utf32le without mark", std::string("\x42\x30\0\0\x44\x30\0\0", 8), wide, 0, 18},
        {"utf32be without mark", std::string("\0\0\x30\x42\0\0\x30\x44", 8), wide, 0, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detect(c.sample, c.settings, c.forced, c.fileSize), c.expected) << c.name;
    // The forced-choice mapping then decides: CESU-8 keeps the mark only when its test was admitted.
    EXPECT_EQ(ApplyForcedChoice(10, Detect("\xef\xbb\xbf"
                                           "abc",
                                           {}, 10)),
              14);
    EXPECT_EQ(ApplyForcedChoice(10, Detect("\xef\xbb\xbf"
                                           "abc",
                                           noUtf8, 10)),
              15);
    EXPECT_EQ(ApplyForcedChoice(1, Detect("\xef\xbb\xbf\xe3\x81\x82\xfd", fixedSjis, 1)), 5);
}

TEST(DetectTextEncoding, ForcedChoiceKeepsOnlyTheMarkVariant) {
    EXPECT_EQ(ApplyForcedChoice(1, 0), 5);
    EXPECT_EQ(ApplyForcedChoice(10, 6), 14);
    EXPECT_EQ(ApplyForcedChoice(10, 0), 15);
    EXPECT_EQ(ApplyForcedChoice(5, 1), 1);
    EXPECT_EQ(ApplyForcedChoice(5, 7), 3);
    EXPECT_EQ(ApplyForcedChoice(12, 17), 17);
    EXPECT_EQ(EncodingToCharSelect(16), 11);
    EXPECT_EQ(EncodingToCharSelect(15), 10);
    EXPECT_EQ(EncodingToCharSelect(20), 0);
}

TEST(DetectTextEncoding, TitleVariantDecidesEucAgainstUhcByKanaAlone) {
    // Valid as EUC-JP and UHC, not as Shift_JIS (FD is no Shift_JIS byte), Shift_JIS off.
    std::string sample;
    for (int i = 0; i < 10; ++i)
        sample += "\xa4\xa2"; // 1% kana
    for (int i = 0; i < 10; ++i)
        sample += "\xb0\xa1"; // 1% hangul
    for (int i = 0; i < 980; ++i)
        sample += "\xd0\xfd"; // neither
    DetectionSettings st;
    st.sjis = 0;
    EXPECT_EQ(Detect(sample, st, 0, 0, DetectionVariant::Title), 13);
    EXPECT_EQ(Detect(sample, st), 8);
}

TEST(DetectTextEncoding, ScoresAreKept) {
    DetectionScores scores;
    std::string s = "ab\x1b$B$\"";
    DetectTextEncoding(reinterpret_cast<const uint8_t*>(s.data()), s.size(), s.size(), {}, 0, scores);
    EXPECT_DOUBLE_EQ(scores.jisEscapeRate, 100.0 / 7);
    EXPECT_DOUBLE_EQ(scores.jisValidity, 100.0);
    EXPECT_EQ(scores.utf16Probe, 2);
}

TEST(DetectTextEncoding, DoubleByteScoresCountEveryCharacterOfALongSample) {
    // Pieces of known counts in both encodings, each ending where a character ends in both, shuffled so
    // that broken pairs, stray bytes and Hangul pairs fall on every place and runs of lead bytes are of
    // every length.
    struct Piece {
        const char* bytes;
        int sjisChars, sjisBad, uhcChars, uhcBad, hangul;
    } pieces[] = {
        {"\x82\xa0", 1, 0, 1, 0, 0},         // a pair in both
        {"\x81\x81", 1, 0, 1, 0, 0},         // lead bytes paired in both
        {"a", 1, 0, 1, 0, 0},                //
        {"\xb1 ", 2, 0, 1, 1, 0},            // a half-width kana; a UHC lead before a space
        {"\xb0\xa1", 2, 0, 1, 0, 1},         // two half-width kana; Hangul
        {"\xc8\xfe", 2, 1, 1, 0, 1},         // a kana and a stray byte; the last Hangul pair
        {"\x81 ", 1, 1, 1, 1, 0},            // a lead before a space in both
        {"\x80", 1, 1, 1, 1, 0},             // stray in both
        {"\xa0 ", 2, 1, 1, 1, 0},            // stray in Shift_JIS; a UHC lead before a space
        {"\xff", 1, 1, 1, 1, 0},             // stray in both
        {"\x88\x9f\xe0\x40", 2, 0, 2, 1, 0}, // two pairs; in UHC the second is broken
    };
    std::string sample;
    int sjisChars = 0, sjisBad = 0, uhcChars = 0, uhcBad = 0, hangul = 0;
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const Piece& p = pieces[(seed >> 16) % std::size(pieces)];
        sample += p.bytes;
        sjisChars += p.sjisChars;
        sjisBad += p.sjisBad;
        uhcChars += p.uhcChars;
        uhcBad += p.uhcBad;
        hangul += p.hangul;
    }
    DetectionScores scores;
    DetectTextEncoding(reinterpret_cast<const uint8_t*>(sample.data()), sample.size(), sample.size(), {}, 0,
                       scores);
    EXPECT_DOUBLE_EQ(scores.sjisValidity, double(sjisChars - sjisBad) / sjisChars * 100.0);
    EXPECT_DOUBLE_EQ(scores.uhcValidity, double(uhcChars - uhcBad) / uhcChars * 100.0);
    EXPECT_DOUBLE_EQ(scores.uhcHangulRate, double(hangul) / uhcChars * 100.0);
}

TEST(DetectTextEncoding, TheSearchProgramDecidesAsADocumentReadDoes) {
    // The search program's scan leaves out or shortens scores its decisions do not reach: its choice, and
    // whether the chosen encoding's validity passes, must be a document read's for any sample. Samples of
    // one encoding with a single odd byte at any place, mixtures, and long samples.
    const std::string pieces[] = {"\x82\xa0",
                                  "\x88\x9f",
                                  "\x81\x40",
                                  "\xa4\xa2",
                                  "\xb0\xa1",
                                  "\xd0\xd0",
                                  "\xe3\x81\x82",
                                  "\xef\xbc\xbb",
                                  "\xc3\xa9",
                                  "\x8e\xb1",
                                  "\x8f\xa1\xa1",
                                  "a",
                                  "\r\n",
                                  "+",
                                  "-",
                                  "\x1b$B",
                                  "\x1b(B",
                                  std::string(1, '\0'),
                                  "\xff",
                                  "\x80",
                                  "\xe0\x40",
                                  "\xa0"};
    auto sample = [&](uint32_t& seed, int length, std::initializer_list<int> kinds) {
        std::string s;
        while (static_cast<int>(s.size()) < length) {
            seed = seed * 1103515245u + 12345u;
            s += pieces[*(kinds.begin() + (seed >> 16) % kinds.size())];
        }
        return s;
    };
    std::vector<std::string> samples;
    uint32_t seed = 11;
    for (int length : {1, 3, 40, 700, 4096}) {
        for (auto kinds : {std::initializer_list<int>{0, 1, 2, 11, 12},
                           {3, 5, 11, 12},
                           {4, 5, 12},
                           {6, 7, 8, 11, 12},
                           {9, 10, 3},
                           {11, 12, 13, 14},
                           {15, 3, 16, 11}}) {
            std::string s = sample(seed, length, kinds);
            samples.push_back(s);
            for (const char* odd : {"\xff", "\x80", "\0", "\xa0", "\x82"})
                for (size_t at : {size_t{0}, s.size() / 2, s.size() - 1}) {
                    std::string t = s;
                    t[at] = odd[0];
                    samples.push_back(t);
                }
        }
        samples.push_back(sample(seed, length, {0, 1, 3, 4, 6, 9, 13, 17, 18, 19, 20, 21}));
    }
    // Long samples, where one odd byte among 100,000 still leaves the encoding valid.
    for (int length : {70000, 120000})
        for (auto kinds : {std::initializer_list<int>{0, 1, 2, 11, 12}, {3, 5, 12}, {6, 7, 11, 12}}) {
            std::string s = sample(seed, length, kinds);
            s[s.size() / 2] = '\xff';
            samples.push_back(s);
        }
    DetectionSettings settings[] = {{},
                                    Only(&DetectionSettings::sjis),
                                    Only(&DetectionSettings::eucjp),
                                    Only(&DetectionSettings::uhc),
                                    Only(&DetectionSettings::utf8),
                                    {}};
    settings[5].encodeFix = 1;
    for (const std::string& s : samples)
        for (const DetectionSettings& st : settings)
            for (int16_t forced : {0, 1, 2, 4, 9}) {
                if (forced && !st.encodeFix) continue;
                DetectionScores doc, grep;
                const auto* p = reinterpret_cast<const uint8_t*>(s.data());
                const EncodingCode a = DetectTextEncoding(p, s.size(), s.size(), st, forced, doc);
                const EncodingCode b =
                    DetectTextEncoding(p, s.size(), s.size(), st, forced, grep, DetectionVariant::Grep);
                ASSERT_EQ(a, b) << s.size() << " bytes, forced " << forced;
                const EncodingCode code = ApplyForcedChoice(forced, a);
                if (code == kEncodingUtf16Le || code == kEncodingUtf16Be)
                    continue; // the search program's own rule
                EXPECT_EQ(PassesGrepValidityCheck(code, doc), PassesGrepValidityCheck(code, grep))
                    << s.size() << " bytes, code " << code << ", forced " << forced;
            }
}

} // namespace
} // namespace text
