/*
 * Calls the message box function three times and checks both the button id it returns and the
 * record it keeps. The reply and the record outlive each call, so the test resets them first and
 * again at its end.
 */
#include <gtest/gtest.h>

#include "platform/ui/message_box.h"

namespace {

TEST(MessageBox, RecordsAndAnswers) {
    platform::ClearRecordedMessageBoxes();
    // A reply of 0 leaves the answer to the flags: kIdOk without kMbYesNo, kIdYes with it.
    platform::SetMessageBoxReply(0);
    EXPECT_EQ(platform::MessageBox(42, u"テキスト", u"RektaViewer", platform::kMbIconWarning),
              platform::kIdOk);
    EXPECT_EQ(platform::MessageBox(0, u"q", u"t", platform::kMbYesNo | platform::kMbIconQuestion),
              platform::kIdYes);
    platform::SetMessageBoxReply(platform::kIdNo);
    EXPECT_EQ(platform::MessageBox(0, u"q", u"t", platform::kMbYesNo), platform::kIdNo);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, 42u);
    EXPECT_EQ(boxes[0].title, u"RektaViewer");
    EXPECT_EQ(boxes[0].text, u"テキスト");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconWarning);
    EXPECT_EQ(boxes[2].reply, platform::kIdNo);
    platform::SetMessageBoxReply(0);
    platform::ClearRecordedMessageBoxes();
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

} // namespace
