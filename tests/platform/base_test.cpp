/*
 * Checks the platform base helpers against literal results: text conversion and comparison, fixed
 * buffers, the last error, calendar fields, the reported version, command line rebuilding and the
 * tick counter. The tests call free functions, but several of these sit on state that outlives a
 * call: the REKTA_WINVER variable, the stored arguments and the fake clock are process-wide, and
 * the last error is per thread. The version and tick tests therefore end by clearing what they
 * set, so that tests run later in the same process see the defaults again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/base/system_time.h"
#include "platform/base/tick_count.h"
#include "platform/base/version.h"

namespace {
using namespace std::string_literals;

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

TEST(Strings, Utf8RoundTripAndInvalidInput) {
    EXPECT_EQ(Utf8ToUtf16("a縦書き😀"), u"a縦書き😀");
    EXPECT_EQ(Utf16ToUtf8(u"a縦書き😀"), "a縦書き😀");
    // The number of U+FFFD is part of the contract: the cut-off prefix E3 81 gives one and C0 AF
    // gives two, while ED A0 80 gives one for all three bytes. The NUL case passes the length 3,
    // because a std::string built from the bare literal would end at the NUL.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xff", u"\uFFFD"},             // never a lead byte
        {"a\xe3\x81", u"a\uFFFD"},       // truncated at the end
        {"\xe3\x81z", u"\uFFFDz"},       // broken: the breaking byte is kept
        {"\xc0\xaf", u"\uFFFD\uFFFD"},   // overlong
        {"\xed\xa0\x80", u"\uFFFD"},     // encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD"}, // past U+10FFFF
        {std::string("a\0b", 3), u"a\0b"s},
    };
    for (auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
    // A lone surrogate becomes U+FFFD in UTF-8.
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(Strings, FixedBuffers) {
    char16_t buf[4];
    EXPECT_TRUE(platform::CopyToFixed(buf, u"abc"));
    EXPECT_EQ(platform::FixedView(buf), u"abc");
    // Six units cannot fit beside a terminator in four, so the call reports false. The buffer must
    // still read as a terminated "abc", which is also the longest prefix that fits.
    EXPECT_FALSE(platform::CopyToFixed(buf, u"abcdef"));
    EXPECT_EQ(platform::FixedView(buf), u"abc");
    // A buffer without terminator never reads past its end.
    char16_t full[3] = {u'x', u'y', u'z'};
    // The last slot is reserved for the terminator even when it holds text, so three units give a
    // view of two.
    EXPECT_EQ(platform::FixedView(full), u"xy");
    platform::TerminateFixed(full);
    EXPECT_EQ(full[2], 0);
}

TEST(Strings, NoCaseComparison) {
    EXPECT_TRUE(platform::EqualsNoCase(u"FontSizeMain", u"fontsizemain"));
    EXPECT_TRUE(platform::EqualsNoCase(u"ＡＢＣ", u"ａｂｃ"));
    EXPECT_FALSE(platform::EqualsNoCase(u"abc", u"abcd"));
    // In raw code order 'B' (0x42) comes before 'a' (0x61), so a negative result shows that case
    // is folded before ordering.
    EXPECT_LT(platform::CompareNoCase(u"a", u"B"), 0);
    // A name that begins another sorts before it, either way round.
    EXPECT_LT(platform::CompareNoCase(u"abc", u"ABCD"), 0);
    EXPECT_GT(platform::CompareNoCase(u"ABCD", u"abc"), 0);
    EXPECT_TRUE(platform::EndsWithNoCase(u"x.TxT", u".txt"));
    // The suffix is longer than the text, which must give false without looking before the start.
    EXPECT_FALSE(platform::EndsWithNoCase(u"xt", u".txt"));
}

TEST(LastError, ThreadLocalAndErrnoMapping) {
    // The new thread has to start at 0 instead of inheriting this 5, and its own 7 must not leak
    // back. The join makes sure the 7 has been written before the main thread looks again.
    platform::SetLastError(5);
    std::thread([] {
        EXPECT_EQ(platform::GetLastError(), 0u);
        platform::SetLastError(7);
    }).join();
    EXPECT_EQ(platform::GetLastError(), 5u);
    EXPECT_EQ(platform::SetLastErrorFromErrno(ENOENT), platform::kErrorFileNotFound);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
    EXPECT_EQ(platform::ErrorFromErrno(EACCES), platform::kErrorAccessDenied);
    EXPECT_EQ(platform::ErrorFromErrno(EEXIST), platform::kErrorAlreadyExists);
    // EXDEV has no named counterpart, so the errno is carried inside the base value.
    EXPECT_EQ(platform::ErrorFromErrno(EXDEV), platform::kErrorFromErrnoBase | EXDEV);
}

TEST(SystemTime, BrokenDownUtc) {
    // 2024-02-29 13:45:06.789 UTC, a Thursday.
    platform::SystemTime t = platform::SystemTimeFromUnix(1709214306, 789, false);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    // Days count from Sunday as 0. The timestamp is 19782 whole days after a Thursday, and (4 +
    // 19782) % 7 is 4 again.
    EXPECT_EQ(t.wDayOfWeek, 4);
    EXPECT_EQ(t.wHour, 13);
    EXPECT_EQ(t.wMinute, 45);
    EXPECT_EQ(t.wSecond, 6);
    EXPECT_EQ(t.wMilliseconds, 789);
    EXPECT_GE(platform::GetLocalTime().wYear, 2024);
}

TEST(Version, ReportsTenUnlessOverridden) {
    // A value inherited from the shell would otherwise decide the default checks.
    unsetenv("REKTA_WINVER");
    EXPECT_TRUE(platform::IsWindowsVersionOrGreater(10, 0));
    EXPECT_TRUE(platform::IsWindowsVersionOrGreater(6, 3));
    EXPECT_FALSE(platform::IsWindowsVersionOrGreater(10, 1));
    // The change must show in the very next call, so the version cannot be cached from the first
    // one.
    setenv("REKTA_WINVER", "6.3", 1);
    EXPECT_TRUE(platform::IsWindowsVersionOrGreater(6, 3));
    EXPECT_TRUE(platform::IsWindowsVersionOrGreater(6, 1));
    // Versions compare as numbers; compared as text, "6.3" would come after "10.0" and pass.
    EXPECT_FALSE(platform::IsWindowsVersionOrGreater(10, 0));
    setenv("REKTA_WINVER", "6.1", 1);
    EXPECT_FALSE(platform::IsWindowsVersionOrGreater(6, 3));
    setenv("REKTA_WINVER", "junk", 1);
    EXPECT_TRUE(platform::IsWindowsVersionOrGreater(10, 0));
    unsetenv("REKTA_WINVER");
}

TEST(CommandLine, RebuildFromArgv) {
    struct Case {
        std::vector<std::string> argv;
        std::u16string line;
    } cases[] = {
        {{"/app/RektaViewer"}, u"\"/app/RektaViewer\""},
        // What our programs pass to each other.
        {{"/app/RektaViewer", "/t/a.txt", "", "-5-3-My Style"},
         u"\"/app/RektaViewer\" \"/t/a.txt\" \"\" -5-3-My Style"},
        {{"/app/RektaViewer", "", "-0-888"}, u"\"/app/RektaViewer\" \"\" -0-888"},
        // What a user types: line options stay bare.
        {{"RektaViewer", "%L=120", "a.txt"}, u"\"RektaViewer\" %L=120 \"a.txt\""},
        {{"RektaViewer", "a.txt", "%l=120"}, u"\"RektaViewer\" \"a.txt\" %l=120"},
        // After the document, from the first dash on everything is bare, quotes included.
        {{"p", "a", "-5-3-x", "y z", "\"q\""}, u"\"p\" \"a\" -5-3-x y z \"q\""},
        {{"p", "縦.txt"}, u"\"p\" \"縦.txt\""},
        // A document is a name, whatever it holds: quoted, its quotes escaped, its bytes kept.
        {{"p", "-5-3-x"}, u"\"p\" \"-5-3-x\""},
        {{"p", "/t/q\"b.txt"},
         u"\"p\" \"/t/q\xDC22"
         u"b.txt\""},
        {{"p", "x.txt\" \"\" -0-888- \""}, u"\"p\" \"x.txt\xDC22 \xDC22\xDC22 -0-888- \xDC22\""},
        {{"p", "/t/\x8F\x63.txt"}, u"\"p\" \"/t/\xDC8F\x63.txt\""},
        {{"p", "/t/\xEF\xBF\xBD.txt"}, u"\"p\" \"/t/\uFFFD.txt\""},
        {{"p", "%L=1 \"x"}, u"\"p\" \"%L=1 \xDC22x\""}, // not one token: not a line option
    };
    // A quote inside a document name becomes U+DC22, which is 0xDC00 plus the byte 0x22, so it
    // cannot be taken for the closing quote. The invalid byte 8F becomes U+DC8F by the same sum,
    // while a genuine EF BF BD stays U+FFFD and remains distinguishable.
    for (auto& c : cases)
        EXPECT_EQ(platform::BuildCommandLine(c.argv), c.line);
    const char* argv[] = {"/app/RektaViewer", "doc.txt"};
    platform::SetCommandLineArgs(2, argv);
    EXPECT_EQ(platform::CommandLine(), u"\"/app/RektaViewer\" \"doc.txt\"");
}

} // namespace

TEST(TickCount, FakeClockStandsStillAndWraps) {
    platform::SetFakeTickCount(0xFFFFFF00u);
    EXPECT_EQ(platform::GetTickCount(), 0xFFFFFF00u);
    // 0xFFFFFF00 + 0x110 is 0x100000010, of which 32 bits keep 0x10.
    platform::AdvanceFakeTickCount(0x110);
    EXPECT_EQ(platform::GetTickCount(), 0x10u);
    EXPECT_EQ(platform::GetTickCount() - 0xFFFFFF00u, 0x110u); // intervals survive the wrap
    // An empty value brings the real clock back; the unsigned difference below stays small even if
    // that clock wraps between the two readings.
    platform::SetFakeTickCount(std::nullopt);
    uint32_t a = platform::GetTickCount();
    EXPECT_LE(platform::GetTickCount() - a, 1000u);
}
