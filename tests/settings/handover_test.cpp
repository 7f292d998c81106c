/*
 * Tests how running viewer windows pass documents and searches to each other, and how they step to
 * the previous or next window. The windows are real helper processes that register in a shared
 * mapping; the test plays the search or catalogue program by filling the mailbox in that mapping
 * and then sending a message. A window that accepts copies the mailbox into its own context,
 * clears the flag and prints what it got, and the test checks that line. The mailbox has to be
 * written before the message goes out.
 */
#include <gtest/gtest.h>

#include "helpers/registry_window_driver.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ipc/window_messages.h"
#include "settings/instance_map.h"

namespace {

using namespace settings;
using registry_test::RegistryTest;
using registry_test::WindowProcess;

// Writes the mailbox as the search program or the catalogue program does.
void WriteMailbox(std::u16string_view path, uint8_t flag, int32_t line = 0, int16_t kind = -1) {
    auto mutex = platform::NamedMutex::Open(kRegistryMutexName);
    auto map = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
    // In a helper function a failed ASSERT returns from the helper alone; the test that called it
    // runs on.
    ASSERT_TRUE(mutex && map);
    // The lock spans all the writes below, so a reader that takes the same mutex cannot meet a new
    // path with an old flag.
    platform::MutexLock lock(*mutex);
    auto view = map->Map(true);
    InstanceMap& block = *view.As<InstanceMap>();
    SetText(block.mailboxPath, path);
    SetText(block.mailboxStyleName, u"");
    block.mailboxFlag = flag;
    if (kind >= 0) {
        // The search program writes the request blocks when its run starts.
        block.mailboxKind = kind;
        // Markers rather than real search data: the helper prints them as request=17 and
        // column=34.
        block.findRequest.searchText[0] = 0x11;
        block.columnFindRequest.regexEnabled[0] = 0x22;
    }
    // With flag 0 the old line number stays in the block.
    if (flag) block.mailboxLine = line;
}

uint8_t MailboxFlag() {
    auto map = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
    // Read without the mutex, which holds up because the tests call this only after the viewer has
    // printed its answer to the message.
    return map->Map(false).As<InstanceMap>()->mailboxFlag;
}

TEST_F(RegistryTest, CatalogueHandOverClearsTheSearchFlag) {
    auto viewer = StartRegistered({u"/t/a.txt"});
    WriteMailbox(u"/t/hit.txt", 1, 40, 0);
    WriteMailbox(u"/books/work.zip", 0);
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(viewer->Window(), kOpenHandedOverMessage, 0, 0));
    std::string line = viewer->Expect("opened ");
    EXPECT_EQ(WindowProcess::Field(line, "path"), "/books/work.zip");
    EXPECT_EQ(WindowProcess::IntField(line, "pending"), 0);
}

// A window with a dialog open refuses; the mailbox keeps path and flag for the next reader.
TEST_F(RegistryTest, RefusedHandOverLeavesTheMailboxForTheNextReader) {
    auto viewer = StartRegistered({u"/t/a.txt"});
    viewer->Ask("dialog 1", "ok");
    WriteMailbox(u"/t/hit.txt", 1, 33, 1);
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(viewer->Window(), kOpenHandedOverMessage, 0, 0));
    viewer->Expect("refused");
    EXPECT_EQ(viewer->Expect("box "), "box 作品の切替前にダイアログを閉じてください");
    EXPECT_EQ(MailboxFlag(), 1);

    viewer->Ask("dialog 0", "ok");
    ASSERT_TRUE(platform::SendNotifyMessageToWindow(viewer->Window(), kOpenHandedOverMessage, 0, 0));
    std::string line = viewer->Expect("opened ");
    EXPECT_EQ(WindowProcess::Field(line, "path"), "/t/hit.txt");
    EXPECT_EQ(WindowProcess::IntField(line, "pending"), 1);
    EXPECT_EQ(WindowProcess::IntField(line, "line"), 33);
    EXPECT_EQ(WindowProcess::IntField(line, "kind"), 1);
    EXPECT_EQ(WindowProcess::IntField(line, "column"), 0x22);
    EXPECT_EQ(MailboxFlag(), 0);
}

TEST_F(RegistryTest, FindRequestIsCopiedAfterTheFlagWasCleared) {
    auto viewer = StartRegistered({u"/t/a.txt"});
    WriteMailbox(u"/t/hit.txt", 1, 12, 0);
    EXPECT_EQ(WindowProcess::IntField(viewer->Ask("read", "mailbox "), "pending"), 1);
    // This write clears the flag but leaves the request blocks alone, since no kind is given. The
    // search request must still be readable afterwards.
    WriteMailbox(u"/t/hit.txt", 0);
    std::string line = viewer->Ask("readfind", "findrequest ");
    EXPECT_EQ(WindowProcess::IntField(line, "line"), 12);
    EXPECT_EQ(WindowProcess::IntField(line, "request"), 0x11);
}

// A window started for a search (picked up at registration) hands that search on with its document.
TEST_F(RegistryTest, SingleWindowHandOverCarriesAPendingSearch) {
    auto target = StartRegistered({u"/t/a.txt"});
    // Written after the target has registered and before the starter does, so it is the starter
    // that picks the search up.
    WriteMailbox(u"/t/b.txt", 1, 8, 0);
    std::string registered;
    auto starter = StartRegistered({u"/t/b.txt", u"", u"-0-999-横組"}, &registered);
    EXPECT_EQ(WindowProcess::IntField(registered, "pending"), 1);
    EXPECT_EQ(starter->Ask("handover", "handover "), "handover target=0 ok=1");
    std::string line = target->Expect("opened ");
    EXPECT_EQ(WindowProcess::Field(line, "path"), "/t/b.txt");
    EXPECT_EQ(WindowProcess::Field(line, "style"), "横組");
    EXPECT_EQ(WindowProcess::IntField(line, "pending"), 1);
    EXPECT_EQ(WindowProcess::IntField(line, "line"), 8);
    target->Expect("activated");

    // A target that died meanwhile is not handed anything.
    target->Kill();
    // The killed target never unregistered, so the starter still finds it as target 0. The
    // hand-over then has to fail without writing, which the unchanged path proves.
    WriteMailbox(u"/t/untouched.txt", 0);
    EXPECT_EQ(starter->Ask("handover", "handover "), "handover target=0 ok=0");
    auto map = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
    EXPECT_EQ(Text(map->Map(false).As<InstanceMap>()->mailboxPath), u"/t/untouched.txt");
}

TEST_F(RegistryTest, BackAndForwardFollowSequenceNumbers) {
    // The next window to register takes the value plus one: setting 8 gives the window after it
    // sequence number 9.
    auto setCounter = [](int32_t value) {
        auto mutex = platform::NamedMutex::Open(kRegistryMutexName);
        auto map = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
        platform::MutexLock lock(*mutex);
        map->Map(true).As<InstanceMap>()->sequenceCounter = value;
    };
    // Hold the mapping so the counter survives between the starts. Four windows, so that the nearest
    // neighbour and the farthest one differ on each side of the middle two.
    auto holder = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
    auto w2 = StartRegistered({u"/t/2.txt"});
    setCounter(4);
    auto w5 = StartRegistered({u"/t/5.txt"});
    setCounter(8);
    std::string line;
    auto w9 = StartRegistered({u"/t/9.txt"}, &line);
    EXPECT_EQ(WindowProcess::IntField(line, "seq"), 9);
    setCounter(11);
    auto w12 = StartRegistered({u"/t/12.txt"});
    // Refreshes this window's own list and shows that it knows the two windows started after it.
    w5->Ask("list", "list count=4");
    // From 5 the next window is 9, not 12. Going back from 9 must reach 5 and not 2, and going
    // back from 5 reaches 2.
    w5->Ask("next", "ok");
    w9->Expect("activated");
    w9->Ask("prev", "ok");
    w5->Expect("activated");
    w5->Ask("prev", "ok");
    w2->Expect("activated");
    w12->Ask("list", "list count=4");
    w12->Ask("next", "ok");
    // Forward in the newest window does nothing: no further activation anywhere.
    for (auto* w : {&w2, &w5, &w9})
        (*w)->Ask("list", "list ");
    // Count sees only lines already read. The helper handles waiting messages before each command,
    // so a stray activation would have been printed ahead of the list line fetched above.
    EXPECT_EQ(w2->Count("activated"), 1);
    EXPECT_EQ(w5->Count("activated"), 1);
    EXPECT_EQ(w9->Count("activated"), 1);
    EXPECT_EQ(w12->Count("activated"), 0);
}

} // namespace
