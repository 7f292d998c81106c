// The line-end rewrite of search expressions, as a table of (pattern, rewritten).
#include <gtest/gtest.h>

#include "pageview/search_pattern.h"
#include "platform/base/strings.h"

namespace {

constexpr std::u16string_view D = u"[^\\r\\n]";
constexpr std::u16string_view S = u"(?<![\\r\\n])(?=\\r|$)";

std::u16string Cat(std::initializer_list<std::u16string_view> parts) {
    std::u16string s;
    for (auto p : parts)
        s += p;
    return s;
}

TEST(SearchPattern, RewritesDotAndDollarOutsideClassesAndQuotes) {
    struct Case {
        std::u16string pattern, rewritten;
    } cases[] = {
        {u"a.b", Cat({u"a", D, u"b"})},
        {u"x$", Cat({u"x", S})},
        {u"^$", Cat({u"^", S})},
        {u"[.$]", u"[.$]"},
        {u"[a[.]].", Cat({u"[a[.]]", D})},
        {u"].", Cat({u"]", D})}, // a stray ] does not open or close anything
        {u"\\Q.$\\E.", Cat({u"\\Q.$\\E", D})},
        {u"\\Q.$", u"\\Q.$"}, // a quotation left open runs to the end
        {u"\\.\\$\\[\\]", u"\\.\\$\\[\\]"},
        {u"\\[.", Cat({u"\\[", D})},
        {u"\\ca.", Cat({u"\\ca", D})},
        {u"\\c\\..", Cat({u"\\c\\.", D})},
        {u"\\c", u"\\c"},
        {u"\\\\.", Cat({u"\\\\", D})}, // a doubled backslash is one escape: the dot stays a wildcard
        {u"\\\\[.]", u"\\\\[.]"},      // and "[" after it opens a class
        {u"\\d.", Cat({u"\\d", D})},
        {u"\\", u"\\"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.pattern));
        std::u16string out = pageview::RewritePatternForCrlf(c.pattern, true);
        EXPECT_EQ(platform::Utf16ToUtf8(out), platform::Utf16ToUtf8(c.rewritten));
        EXPECT_GE(pageview::MeasureCrlfPattern(c.pattern, true), static_cast<int>(out.size()) + 1);
        EXPECT_EQ(pageview::RewritePatternForCrlf(c.pattern, false), c.pattern);
        EXPECT_EQ(pageview::MeasureCrlfPattern(c.pattern, false), static_cast<int>(c.pattern.size()) + 1);
    }
}

TEST(SearchPattern, ABufferTooSmallIsNeverOverrun) {
    char16_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    pageview::RewritePatternForCrlf(u"a.b.c", true, std::span<char16_t>(buffer, 4));
    EXPECT_EQ(std::u16string(buffer, 3), u"a[^");
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], u'#');
}

} // namespace
