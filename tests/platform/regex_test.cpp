// The regular-expression library as the searches call it: the text start seen by look-behind and ^, the
// target's end seen by $, options "m" and "mi", compile-once reuse and the missing-library switch.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "platform/base/strings.h"
#include "platform/regex/regex.h"

namespace {

using platform::BRegexp;

struct Match {
    int result;
    int start = -1;
    int end = -1;
};

Match RunMatch(const char16_t* pattern, const char16_t* options, std::u16string_view text, size_t from,
               size_t to) {
    BRegexp* slot = nullptr;
    std::u16string message;
    Match m{platform::BoMatch(pattern, options, text.data(), text.data() + from, text.data() + to, 0, &slot,
                              &message)};
    if (m.result > 0) {
        m.start = static_cast<int>(slot->startp - text.data());
        m.end = static_cast<int>(slot->endp - text.data());
    }
    platform::BRegfree(slot);
    return m;
}

TEST(Regex, MatchesAsTheSearchesExpect) {
    struct Case {
        const char16_t* pattern;
        const char16_t* options;
        std::u16string_view text;
        size_t from, to;
        int result, start, end;
    } cases[] = {
        {u"b+", u"m", u"abbbc", 0, 5, 1, 1, 4},
        {u"B", u"m", u"abc", 0, 3, 0, -1, -1},     // case told apart
        {u"B", u"mi", u"abc", 0, 3, 1, 1, 2},      // ignore case
        {u"ｂ", u"mi", u"ａＢｃ", 0, 3, 1, 1, 2},  // fullwidth letters fold too
        {u"^c", u"m", u"ab\r\ncd", 4, 6, 1, 4, 5}, // ^ after a line break of the text before
        {u"^b", u"m", u"ab", 1, 2, 0, -1, -1},     // the text start is not the target start
        {u"(?<=a)b", u"m", u"ab", 1, 2, 1, 1, 2},  // look-behind sees back to the text start
        {u"a.c", u"m", u"a\nc", 0, 3, 0, -1, -1},  // dot is not dot-all
        {u"b$", u"m", u"abc", 0, 2, 1, 1, 2},      // $ at the target's end
        {u"\\d{2}", u"m", u"x123", 0, 4, 1, 1, 3},
        {u"ラスコーリニコ[フヴ]", u"m", u"はラスコーリニコヴと", 0, 10, 1, 1, 9},
        {u"x*", u"m", u"abc", 1, 3, 1, 1, 1}, // an empty match is a match
    };
    for (const auto& c : cases) {
        Match m = RunMatch(c.pattern, c.options, c.text, c.from, c.to);
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(m.result > 0 ? 1 : m.result, c.result);
        EXPECT_EQ(m.start, c.start);
        EXPECT_EQ(m.end, c.end);
    }
}

TEST(Regex, ReusesTheCompiledExpressionAndRecompilesAnotherPattern) {
    std::u16string text = u"one two";
    BRegexp* slot = nullptr;
    std::u16string message;
    const char16_t* s = text.data();
    ASSERT_EQ(platform::BoMatch(u"o", u"m", s, s, s + text.size(), 0, &slot, &message), 1);
    EXPECT_EQ(slot->startp, s);
    ASSERT_EQ(platform::BoMatch(nullptr, u"m", s, s + 1, s + text.size(), 0, &slot, &message), 1);
    EXPECT_EQ(slot->startp, s + 6);
    ASSERT_EQ(platform::BoMatch(u"t", u"m", s, s, s + text.size(), 1, &slot, &message), 1);
    EXPECT_EQ(slot->startp, s + 4);
    platform::BRegfree(slot);
}

TEST(Regex, AnInvalidExpressionIsNegativeWithAMessage) {
    std::u16string text = u"abc";
    BRegexp* slot = nullptr;
    std::u16string message;
    EXPECT_LT(platform::BoMatch(u"a(", u"m", text.data(), text.data(), text.data() + 3, 0, &slot, &message),
              0);
    EXPECT_FALSE(message.empty());
    message.clear();
    EXPECT_LT(platform::BoMatch(nullptr, u"m", text.data(), text.data(), text.data() + 3, 0, &slot, &message),
              0);
    EXPECT_FALSE(message.empty());
    platform::BRegfree(slot);
}

TEST(Regex, ABacktrackingExplosionEndsAsTooComplex) {
    // Over a long line ending in the one character that could finish them these backtrack for hours
    // (the last one's back-references cost the line's length at every step); bounded, each search ends
    // with the message, and an ordinary search over the same line still runs to its match.
    const std::u16string as(100000, u'a');
    for (const char16_t* pattern : {u"(a*)*b", u"(a+a+)+y", u"(a*)\\1*\\1*b"}) {
        const std::u16string p(pattern);
        const std::u16string line = as + u"x" + p.back();
        BRegexp* slot = nullptr;
        std::u16string message;
        ::alarm(120);
        const int r = platform::BoMatch(pattern, u"m", line.data(), line.data(), line.data() + line.size(), 0,
                                        &slot, &message);
        ::alarm(0);
        EXPECT_LT(r, 0) << platform::Utf16ToUtf8(p);
        EXPECT_EQ(message, platform::kTooComplexMessage) << platform::Utf16ToUtf8(p);
        platform::BRegfree(slot);
    }
    const std::u16string line = as + u"xb";
    const Match m = RunMatch(u"a+x", u"m", line, 0, line.size());
    EXPECT_EQ(m.result, 1);
    EXPECT_EQ(m.start, 0);
    EXPECT_EQ(m.end, 100001);
    // A search that needs many steps back over a short line is no explosion.
    const std::u16string shortLine = std::u16string(18, u'a') + u"xb";
    EXPECT_EQ(RunMatch(u"(a|aa)*c|xb", u"m", shortLine, 0, shortLine.size()).result, 1);
}

TEST(Regex, OneSearchHasOneBudgetOverAllItsCalls) {
    // Once a line ran out of steps the search is over: the calls after it end at once, even on lines
    // that would match, instead of each line spending the whole bound again.
    const std::u16string hopeless = std::u16string(62, u'a') + u"xb";
    const std::u16string easy = u"ab";
    BRegexp* slot = nullptr;
    std::u16string message;
    ::alarm(60);
    EXPECT_LT(platform::BoMatch(u"(a*)*b", u"m", hopeless.data(), hopeless.data(),
                                hopeless.data() + hopeless.size(), 0, &slot, &message),
              0);
    EXPECT_EQ(message, platform::kTooComplexMessage);
    for (int line = 0; line < 3; ++line) {
        message.clear();
        EXPECT_LT(platform::BoMatch(nullptr, u"m", easy.data(), easy.data(), easy.data() + easy.size(), 0,
                                    &slot, &message),
                  0);
        EXPECT_EQ(message, platform::kTooComplexMessage);
    }
    ::alarm(0);
    platform::BRegfree(slot);
    // A counted repeat takes no steps back; the search's time budget stops it inside one call.
    platform::SetRegexTimeBudgetForTest(std::chrono::milliseconds(50));
    const std::u16string as(30000, u'a');
    slot = nullptr;
    for (const char16_t* pattern : {u"a{1000}{1000}", u"a{999}{999}"}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(pattern));
        slot = nullptr;
        message.clear();
        ::alarm(60);
        EXPECT_LT(
            platform::BoMatch(pattern, u"m", as.data(), as.data(), as.data() + as.size(), 0, &slot, &message),
            0);
        ::alarm(0);
        EXPECT_EQ(message, platform::kTooComplexMessage);
        platform::BRegfree(slot);
    }
    platform::SetRegexTimeBudgetForTest(std::chrono::milliseconds(0));
}

TEST(Regex, LargeCountedRepeatsTriedStartByStartFindWhatTheSearchFinds) {
    // Expressions with a large counted repeat (or two) are tried at each start in turn: the first
    // match, look-behind and line starts before the start, \G and code points of two units are as the
    // whole search has them.
    std::u16string text(20000, u'a');
    text[1024] = u'b';
    text[1500] = u'\n';
    text[1501] = u'c';
    text[17000] = u'd';
    text.replace(18000, 2, u"\U00020BB7");
    struct Case {
        const char16_t* pattern;
        size_t from;
        int result, start, end;
    } cases[] = {
        {u"a{100}b", 0, 1, 924, 1025},
        {u"(?<=b)a{2}a{3}", 0, 1, 1025, 1030},
        {u"^c{1}a{0,1}", 0, 1, 1501, 1503},
        {u"\\Ga{100}", 1, 1, 1, 101},
        {u"a{2}d{1}", 100, 1, 16998, 17001},
        {u"(?<=d)a{999}", 0, 1, 17001, 18000},
        {u"[^a]{1}a{100}", 17500, 1, 18000, 18102},
        {u"e{100}", 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const Match m = RunMatch(c.pattern, u"m", text, c.from, text.size());
        EXPECT_EQ(m.result, c.result) << platform::Utf16ToUtf8(c.pattern);
        EXPECT_EQ(m.start, c.start) << platform::Utf16ToUtf8(c.pattern);
        EXPECT_EQ(m.end, c.end) << platform::Utf16ToUtf8(c.pattern);
    }
}

TEST(Regex, TheTestSwitchMakesTheLibraryMissing) {
    platform::RegexLibrary lib;
    EXPECT_TRUE(platform::LoadRegexLibrary(&lib));
    ASSERT_NE(lib.bRegexpVersion, nullptr);
    EXPECT_NE(std::u16string(lib.bRegexpVersion()).find(u"Oniguruma"), std::u16string::npos);
    platform::SetRegexLibraryMissingForTest(true);
    EXPECT_FALSE(platform::LoadRegexLibrary(&lib));
    EXPECT_EQ(lib.boMatch, nullptr);
    EXPECT_EQ(lib.bRegfree, nullptr);
    EXPECT_EQ(lib.bRegexpVersion, nullptr);
    platform::SetRegexLibraryMissingForTest(false);
    EXPECT_TRUE(platform::LoadRegexLibrary(&lib));
}

} // namespace
