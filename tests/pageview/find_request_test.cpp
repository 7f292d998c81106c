// Requests handed over by the search program, checked as they are copied into the find engine.
#include <gtest/gtest.h>

#include <memory>

#include "pageview/find_engine.h"
#include "platform/base/strings.h"

namespace pageview {
namespace {

// AutoClose is set on the engine before the copy and must still be 1 after it, while the three
// search options have to come over from the request.
TEST(FindRequestCopy, TheTextIsCutAndTheOptionsTakenButNotAutoClose) {
    FindEngine engine;
    ConstructFindEngine(engine);
    engine.block.AutoClose = 1;
    auto r = std::make_unique<settings::FindRequest>();
    std::fill(std::begin(r->searchText), std::end(r->searchText), u'字'); // no terminator at all
    r->WordUnit = 1;
    r->RegularExpression = 1;
    r->Uppercase = 1;
    TakeFindRequest(engine, *r);
    // The view is built from a bare pointer, so its size is the distance to the first null: 30000
    // proves both the cut and the terminator written after it.
    EXPECT_EQ(std::u16string_view(engine.block.SearchText.data()).size(), 30000u);
    EXPECT_EQ(engine.block.WordUnit, 1);
    EXPECT_EQ(engine.block.Uppercase, 1);
    EXPECT_EQ(engine.block.RegularExpression, 1);
    EXPECT_EQ(engine.block.AutoClose, 1);
}

TEST(FindRequestCopy, UnsoundConditionsAreDisabled) {
    // The enabled field is the expected result for the number condition only. Length 32 passes and
    // 33 fails, operator 5 passes and 6 or -1 fails, and a lone minus sign passes where "5." does
    // not.
    struct Case {
        int32_t column, length;
        int16_t op;
        const char16_t* value;
        bool enabled;
    } numbers[] = {
        {1, 3, 2, u"100", true}, {0, 3, 2, u"100", false}, {-4, 3, 2, u"100", false},
        {1, 0, 2, u"1", false},  {1, 33, 2, u"1", false},  {1, 32, 5, u"1", true},
        {1, 3, 6, u"1", false},  {1, 3, -1, u"1", false},  {1, 3, 0, u"1.2.3", false},
        {1, 3, 0, u"5.", false}, {1, 3, 0, u"-", true},
    };
    for (const Case& c : numbers) {
        // The three rows that differ only in their value all trace as 1030, so tell them apart by
        // the expected result.
        SCOPED_TRACE(c.column * 1000 + c.length * 10 + c.op);
        FindEngine engine;
        ConstructFindEngine(engine);
        auto r = std::make_unique<settings::ColumnFindRequest>();
        r->numberEnabled[2] = 1;
        r->numberColumn[2] = c.column;
        r->numberLength[2] = c.length;
        r->numberOperator[2] = c.op;
        platform::CopyToFixed(std::span<char16_t>(r->numberValue[2]), c.value);
        r->textEnabled[1] = 1;
        r->textColumn[1] = c.column;
        r->textLength[1] = c.length * 32; // 1024 passes, 1056 does not
        r->textOperator[1] = c.op;
        r->regexEnabled[4] = 1;
        r->regexColumn[4] = c.column;
        // A stale flag is planted so that the copy has to clear it, even in rows whose condition
        // ends up disabled.
        engine.columns.number[2].LengthInvalid = 1;
        TakeColumnRequest(engine, *r);
        EXPECT_EQ(engine.columns.number[2].Enabled, c.enabled ? 1 : 0);
        EXPECT_EQ(engine.columns.number[2].LengthInvalid, 0);
        // The number's value plays no part here: the row with "5." disables the number condition
        // but leaves the text one enabled, at length 96.
        const bool textSound =
            c.column > 0 && c.length >= 1 && c.length * 32 <= 1024 && c.op >= 0 && c.op <= 5;
        EXPECT_EQ(engine.columns.text[1].Enabled, textSound ? 1 : 0);
        // Only the column decides for a regular expression, so length 33 disables the other two
        // conditions and not this one.
        EXPECT_EQ(engine.columns.regex[4].Enabled, c.column > 0 ? 1 : 0);
    }
    // Values without a terminator are cut at their capacity.
    FindEngine engine;
    ConstructFindEngine(engine);
    auto r = std::make_unique<settings::ColumnFindRequest>();
    for (auto& v : r->textValue)
        std::fill(std::begin(v), std::end(v), u'x');
    for (auto& v : r->numberValue)
        std::fill(std::begin(v), std::end(v), u'9');
    for (auto& v : r->regexPattern)
        std::fill(std::begin(v), std::end(v), u'a');
    // No condition was switched on in this request, yet the values are expected to be copied.
    TakeColumnRequest(engine, *r);
    EXPECT_EQ(std::u16string_view(engine.columns.text[3].Value.data()).size(), 1024u);
    EXPECT_EQ(std::u16string_view(engine.columns.number[5].Value.data()).size(), 32u);
    EXPECT_EQ(std::u16string_view(engine.columns.regex[9].RegexPattern.data()).size(), 1024u);
}

} // namespace
} // namespace pageview
