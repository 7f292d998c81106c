/*
 * Checks the shared block through which the viewer's windows know each other, from both sides:
 * helper processes take text commands and answer with lines, while the test opens the same named
 * mapping under the registry mutex and reads or plants fields. Some tests skip the helpers and
 * register settings objects of this process directly. A window either takes a slot or hands over
 * to a window already there, and the line it answers with tells which. The mutex is held as long
 * as a view of the block lives, so the views stand in braces of their own wherever a helper must
 * work on the block next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "helpers/registry_window_driver.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ipc/window_handles.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/instance_map.h"
#include "settings/work_folder.h"

namespace {

using namespace settings;
using registry_test::RegistryTest;
using registry_test::WindowProcess;

// The block as another program sees it, under the registry mutex, for as long as this lives.
class Block {
public:
    // The mutex is taken before the view is mapped, so no field can be read or written through
    // this object while another program is in the middle of a change.
    Block()
        : mutex_(platform::NamedMutex::Open(kRegistryMutexName)),
          map_(platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap))) {
        EXPECT_TRUE(mutex_ && map_);
        lock_ = std::make_unique<platform::MutexLock>(*mutex_);
        view_ = map_->Map(true);
    }
    // The pointer leads straight into the shared memory: what a test assigns through it is what
    // the helpers read next. It must not be kept beyond the life of this object.
    InstanceMap* operator->() { return view_.As<InstanceMap>(); }
    const uint8_t* Bytes() { return view_.As<uint8_t>(); }

private:
    // The order of these members matters, as they are destroyed from the last to the first: the
    // view goes while the lock is still held, and the lock lets go before the mutex it refers to
    // is destroyed.
    std::unique_ptr<platform::NamedMutex> mutex_;
    std::unique_ptr<platform::NamedMapping> map_;
    std::unique_ptr<platform::MutexLock> lock_;
    platform::MappedView view_;
};

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// The caption shows the placeholder (no document) or the file name with the program name.
TEST_F(RegistryTest, FirstWindowTakesSlotZeroWithOrWithoutDocument) {
    // Both passes expect slot 0, so the first must leave the registry empty before the second
    // starts its window.
    for (const char16_t* document : {u"/t/a.txt", u""}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(document));
        std::string line;
        auto w = StartRegistered({document}, &line);
        ASSERT_TRUE(w);
        EXPECT_EQ(WindowProcess::IntField(line, "number"), 0);
        EXPECT_EQ(WindowProcess::IntField(line, "own"), 0);
        EXPECT_EQ(WindowProcess::IntField(line, "seq"), 1);
        // A result of 0 means that the window registered itself. After a hand-over the same field
        // holds the handle of the window that was handed the document.
        EXPECT_EQ(WindowProcess::Field(line, "result"), "0");
        EXPECT_EQ(w->Expect("caption "), std::u16string(document).empty() ? "caption 空白 - RektaViewer"
                                                                          : "caption a.txt - RektaViewer");
        {
            Block block;
            EXPECT_EQ(block->registeredCount, 1);
            EXPECT_EQ(block->sequenceCounter, 1);
            EXPECT_EQ(block->slots[0].window, w->Window());
            EXPECT_EQ(Text(block->slots[0].path), document);
        }
        // The last window to leave empties the work folder of unpacked archives.
        std::filesystem::path work = platform::Utf16ToUtf8(WorkFolder());
        // The subfolder makes sure that a folder with something in it is removed as well, which a
        // plain removal of an empty directory would not manage.
        std::filesystem::create_directories(work / "book");
        w->Ask("unregister", "unregistered ");
        EXPECT_FALSE(std::filesystem::exists(work));
        w->Ask("quit", "bye");
        EXPECT_EQ(w->WaitExit(), 0);
    }
}

TEST_F(RegistryTest, SecondWindowOnTheSameDocumentHandsOverWithItsLine) {
    auto first = StartRegistered({u"/t/a.txt"});
    ASSERT_TRUE(first);
    std::string line;
    auto second = StartRegistered({u"%L=120", u"/t/a.txt"}, &line);
    // 900 is the number a start gets when a window with the same document exists. Further down,
    // 997 stands for windows with other documents only and 999 for a full registry.
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 900);
    EXPECT_EQ(WindowProcess::Field(line, "result"), std::to_string(first->Window()));
    second->Expect("handedover");
    EXPECT_EQ(second->WaitExit(), 0);
    first->Expect("activated");
    EXPECT_EQ(first->Expect("goto "), "goto 120");

    // A search left by the search program travels with the next one as 32902 instead.
    {
        Block block;
        block->mailboxFlag = 1;
        block->mailboxLine = 77;
        block->mailboxKind = 0;
        block->findRequest.searchText[0] = 0x5A;
    }
    auto third = StartRegistered({u"%L=5", u"/t/a.txt"}, &line);
    EXPECT_EQ(WindowProcess::IntField(line, "pending"), 1);
    third->Expect("handedover");
    line = first->Expect("find ");
    EXPECT_EQ(WindowProcess::IntField(line, "at"), 77);
    EXPECT_EQ(WindowProcess::IntField(line, "request"), 0x5A);
    EXPECT_FALSE(first->Saw("goto 5"));
    Block block;
    EXPECT_EQ(block->mailboxFlag, 0) << "the starter cleared the flag";
    // Still one: neither the second nor the third start took a slot.
    EXPECT_EQ(block->registeredCount, 1);
}

TEST_F(RegistryTest, WindowWithoutDocumentHandsOverAsTheRulesSay) {
    std::string line;
    {
        // Another document-less window is "the same document".
        auto empty = StartRegistered({});
        // Two starts without a document match each other just as two equal paths do. The window is
        // unregistered at the end of this scope, or the next part would find it and answer 900
        // again.
        auto second = StartRegistered({}, &line);
        EXPECT_EQ(WindowProcess::IntField(line, "number"), 900);
        EXPECT_EQ(WindowProcess::Field(line, "result"), std::to_string(empty->Window()));
        second->WaitExit();
        empty->Ask("unregister", "unregistered ");
    }
    // Only windows with documents: 997, and the most recent one comes forward without a line.
    auto a = StartRegistered({u"/t/a.txt"});
    // Registered after a, so b is the most recent window and the one that has to come forward.
    auto b = StartRegistered({u"/t/b.txt"});
    auto c = StartRegistered({u"%L=9"}, &line);
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 997);
    EXPECT_EQ(WindowProcess::Field(line, "result"), std::to_string(b->Window()));
    c->WaitExit();
    b->Expect("activated");
    b->Ask("list", "list ");
    EXPECT_FALSE(b->Saw("goto")) << "b shows another document";
}

TEST_F(RegistryTest, WindowNumberInheritsThatSlotsSettingsAndTakesTheFirstFreeSlot) {
    std::vector<std::unique_ptr<WindowProcess>> windows;
    for (int i = 0; i < 4; ++i) {
        // Started without registering, because the mark must be in the settings before
        // registration copies them into the slot. Slot i then carries 100 + i.
        auto w = WindowProcess::Start({U("/t/" + std::to_string(i) + ".txt")});
        w->Ask("mark " + std::to_string(100 + i), "ok");
        EXPECT_EQ(WindowProcess::IntField(w->Ask("register", "registered "), "number"), i);
        windows.push_back(std::move(w));
    }
    // Leaves a gap at slot 1 while slots 0, 2 and 3 stay in use, so the first free slot differs
    // from both the next new one and the slot inherited from.
    windows[1]->Ask("unregister", "unregistered ");
    // In -2-3 the 2 ends up as charSelect and the 3 names the slot whose settings are taken over.
    // The window's own mark of 999 therefore gives way to 103, the mark of slot 3, though it is
    // slot 1 that it occupies.
    auto w = WindowProcess::Start({u"/t/new.txt", u"", u"-2-3"});
    w->Ask("mark 999", "ok");
    std::string line = w->Ask("register", "registered ");
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 1);
    EXPECT_EQ(WindowProcess::IntField(line, "mark"), 103);
    Block block;
    EXPECT_EQ(block->slots[1].windowSettings.WindowSizeX, 103);
    EXPECT_EQ(block->slots[1].charSelect, 2);
    EXPECT_EQ(block->slots[3].windowSettings.WindowSizeX, 103);
}

TEST_F(RegistryTest, UrlRegistersWithoutItsFragment) {
    // In these cases the part from the # is dropped when no slash follows it or just one at the
    // very end, so x#top/ is stored as x. With a slash and more text behind it, as in a#b/page,
    // the address stays whole.
    struct Case {
        const char16_t* document;
        const char16_t* stored;
    } cases[] = {
        {u"https://example.org/dir/page.html#part2", u"https://example.org/dir/page.html"},
        {u"https://example.org/a#b/page", u"https://example.org/a#b/page"},
        {u"https://example.org/x#top/", u"https://example.org/x"},
    };
    for (const Case& c : cases) {
        auto w = StartRegistered({c.document});
        ASSERT_TRUE(w);
        {
            Block block;
            EXPECT_EQ(Text(block->slots[0].path), c.stored);
        }
        w->Ask("unregister", "unregistered ");
    }
}

TEST_F(RegistryTest, ClipboardNamesTakeTheLowestFreeNumber) {
    auto one = StartRegistered({u"*Clipboard1"});
    auto two = StartRegistered({u"*Clipboard2"});
    auto four = StartRegistered({u"*Clipboard4"});
    // Confirms that all three windows are in this window's own list. The next test shows that the
    // names in use are looked up there.
    four->Ask("list", "list count=3");
    EXPECT_EQ(four->Ask("clipname", "clipname "), "clipname *Clipboard3 ok=1");
}

TEST(ClipboardNameTest, AllFiftyInUseIsRefusedRatherThanReused) {
    AppSettings app;
    for (int i = 0; i < 50; ++i) {
        // The numbers run downwards, entry 0 holding 50 and entry 49 holding 1, so the search
        // cannot rely on the list being in order.
        SetText(app.windowList[i].path, u"*Clipboard" + platform::ToU16(50 - i));
        app.listCount = static_cast<int16_t>(i + 1);
    }
    platform::ClearRecordedMessageBoxes();
    // Thirteen units are just enough: ten for *Clipboard, two for the digits and one for the
    // terminator. The text put in beforehand shows that a refusal leaves the buffer alone.
    char16_t name[13] = u"keep";
    EXPECT_FALSE(MakeClipboardDocumentName(app, name));
    EXPECT_EQ(Text(name), u"keep");
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    // Numbers outside 1-50 and other documents do not count.
    SetText(app.windowList[7].path, u"*Clipboard77");
    EXPECT_TRUE(MakeClipboardDocumentName(app, name));
    // Entry 7 held 50 - 7 = 43 until it was overwritten, so 43 is the one number free again
    // although the list still has fifty entries.
    EXPECT_EQ(Text(name), u"*Clipboard43");
}

TEST(CaptionTest, PlaceholderTitleAndPages) {
    AppSettings app;
    EXPECT_EQ(MainWindowTitle(app, u"題"), u"空白 - RektaViewer");
    app.windowNumber = kScrapbookWindowNumber;
    EXPECT_EQ(MainWindowTitle(app, u""), u"スクラップブック - RektaViewer");
    app.windowNumber = 0;
    SetOpenedFilePath(app, u"/t/dir/a.txt");
    EXPECT_EQ(Text(app.documentFileName), u"a.txt");
    // The title passed in is ignored as long as Aozora and Title are off; with both set it takes
    // the place of the file name.
    EXPECT_EQ(MainWindowTitle(app, u"題"), u"a.txt - RektaViewer");
    EXPECT_EQ(MainWindowTitleWithPage(app, u"題", 0, 0, 2), u"a.txt <1/1> - RektaViewer");
    app.windowSettings.Aozora = app.windowSettings.Title = 1;
    EXPECT_EQ(MainWindowTitle(app, u"題"), u"題 - RektaViewer");
    // Both page figures come out lower by the last argument, 5 as 3 and 20 as 18. With zeros, as
    // above, each is shown as 1 instead of falling below it.
    EXPECT_EQ(MainWindowTitleWithPage(app, u"題", 5, 20, 2), u"題 <3/18> - RektaViewer");
}

TEST_F(RegistryTest, FullRegistryWarnsAndSendsNoLineToAnotherDocument) {
    // 49 windows of this process fill the slots, the helper takes the last one and is the most recent.
    // This process holds the mapping throughout, so the block is not started afresh.
    auto holder = platform::NamedMapping::Open(kRegistryMapName, sizeof(InstanceMap));
    std::vector<platform::WindowHandle> mine;
    {
        Block block;
        for (int i = 0; i < 49; ++i) {
            // Real handles are needed here, because a slot whose window no longer lives is dropped
            // when the list is refreshed.
            mine.push_back(platform::CreateWindowHandle());
            // Filling starts at slot 1, which leaves slot 0 as the single free one for the helper.
            InstanceSlot& slot = block->slots[i + 1];
            slot.window = mine.back();
            slot.sequence = i + 1;
            SetText(slot.path, u"/t/other" + platform::ToU16(i));
        }
        block->registeredCount = 49;
        // The helper's window is numbered on from here, as 50, which puts it ahead of the planted
        // ones with 1 to 49.
        block->sequenceCounter = 49;
    }
    auto last = StartRegistered({u"/t/last.txt"});
    std::string line;
    auto extra = StartRegistered({u"%L=7", u"/t/extra.txt"}, &line);
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 999);
    EXPECT_EQ(WindowProcess::Field(line, "result"), std::to_string(last->Window()));
    EXPECT_NE(extra->Expect("box "), "");
    extra->WaitExit();
    last->Expect("activated");
    last->Ask("list", "list count=50");
    EXPECT_FALSE(last->Saw("goto"));
    Block block;
    EXPECT_EQ(block->registeredCount, 50);
}

TEST_F(RegistryTest, ChangesReachEveryWindowAndCloseOthersClosesThem) {
    std::vector<std::unique_ptr<WindowProcess>> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(StartRegistered({U("/t/" + std::to_string(i) + ".txt")}));
    // Kept out of the vector because it plays the sender: the three windows inside are the ones
    // that have to hear from it.
    auto fourth = StartRegistered({u"/t/3.txt"});
    // Registration announced 32778: each earlier window rebuilt its list to four entries.
    for (auto& w : windows)
        w->Expect("listchanged 32778 count=4");
    fourth->Ask("notify 32795", "ok");
    for (auto& w : windows)
        w->Expect("msg 32795");

    fourth->Ask("closeothers", "ok");
    for (auto& w : windows) {
        w->Expect("closed 4");
        EXPECT_EQ(w->WaitExit(), 0);
    }
    // Exit-all leaves the cells to the closer, which clears the block.
    fourth->Ask("clear", "ok");
    Block block;
    EXPECT_EQ(block->registeredCount, 0);
    // Every slot is checked, so the closer's own must be empty too, although its process is still
    // running.
    for (const InstanceSlot& slot : block->slots)
        EXPECT_EQ(slot.window, 0u);
}

TEST_F(RegistryTest, TwentyProcessesAtOnceGetTwentySlots) {
    constexpr int kCount = 20;
    std::vector<std::unique_ptr<WindowProcess>> windows;
    for (int i = 0; i < kCount; ++i)
        windows.push_back(WindowProcess::Start({U("/t/doc" + std::to_string(i))}));
    for (auto& w : windows) {
        ASSERT_TRUE(w);
        // Sent without waiting for the answer, so that the twenty registrations compete for the
        // mutex. Asking each in turn would let them run one after another and prove nothing.
        w->Send("register");
    }
    std::set<int> numbers;
    for (auto& w : windows)
        numbers.insert(WindowProcess::IntField(w->Expect("registered "), "number"));
    // A number given out twice would collapse in the set. Twenty different numbers from 0 to 19
    // mean that each slot was given out exactly once.
    EXPECT_EQ(numbers.size(), size_t{kCount});
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), kCount - 1);
    {
        Block block;
        EXPECT_EQ(block->registeredCount, kCount);
        // Equal to the number of windows only if no increment was lost between two processes.
        EXPECT_EQ(block->sequenceCounter, kCount);
    }
    for (auto& w : windows)
        w->Send("unregister");
    for (auto& w : windows) {
        w->Expect("unregistered ");
        w->Ask("quit", "bye");
        EXPECT_EQ(w->WaitExit(), 0);
    }
    Block block;
    EXPECT_EQ(block->registeredCount, 0);
}

TEST_F(RegistryTest, KilledHolderAndKilledWindowAreRecoveredFrom) {
    auto holder = StartRegistered({u"/t/a.txt"});
    auto other = StartRegistered({u"/t/b.txt"});
    // The helper is killed while it holds the mutex, so what it leaves behind is a locked mutex as
    // well as a slot and a count that still include it.
    holder->Ask("lock", "locked");
    holder->Kill();
    // The next one gets the abandoned mutex, recounts and never hands /t/a.txt to the dead window.
    std::string line;
    auto next = StartRegistered({u"/t/a.txt"}, &line);
    EXPECT_EQ(WindowProcess::Field(line, "result"), "0");
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 0) << "the dead window's slot was freed";
    EXPECT_FALSE(next->Saw("box ")) << next->Seen();
    {
        Block block;
        // The other window and the new one; the dead window has been taken out of the count.
        EXPECT_EQ(block->registeredCount, 2);
    }
    // Killed while registered (not holding): the list drops it on the next refresh, and a sibling cell
    // that named it is cleared too.
    {
        Block block;
        block->catalogueIndexWindow = other->Window();
    }
    other->Kill();
    // Asking for the list is what triggers the clean-up, so it has to come before the block is
    // looked at.
    EXPECT_EQ(WindowProcess::IntField(next->Ask("list", "list "), "count"), 1);
    Block block;
    EXPECT_EQ(block->registeredCount, 1);
    EXPECT_EQ(block->catalogueIndexWindow, 0u);
}

// Settings travel through the block between two windows of this process.
TEST_F(RegistryTest, SettingsArePublishedToEverySlotAndLoadedBack) {
    AppSettings first, second;
    SetText(first.documentPath, u"/t/a.txt");
    SetText(second.documentPath, u"/t/b.txt");
    SetText(second.documentFileName, u"b.txt");
    first.windowSettings.CheckSize = 64;
    ASSERT_EQ(RegisterInstance(first, platform::CreateWindowHandle()), 0u);
    ASSERT_EQ(RegisterInstance(second, platform::CreateWindowHandle()), 0u);
    ASSERT_EQ(second.windowNumber, 1);

    second.windowSettings.EncodeFix = 1;
    second.windowSettings.CheckSize = 512;
    // 9.5 has an exact binary form, so the comparison after the trip through the block can be for
    // equality.
    second.windowSettings.UTF7_Rate = 9.5;
    second.windowSettings.WordUnit = second.windowSettings.AutoClose = 1;
    second.windowSettings.Title = 1; // outside both ranges: stays put
    PublishEncodingSettings(second);
    PublishFindOptions(second);
    // These loads are the only way the new values can get into first, whose CheckSize was 64 until
    // now.
    LoadOwnEncodingSettings(first);
    LoadFirstFindOptions(first);
    EXPECT_EQ(first.windowSettings.EncodeFix, 1);
    EXPECT_EQ(first.windowSettings.CheckSize, 512);
    EXPECT_EQ(first.windowSettings.UTF7_Rate, 9.5);
    EXPECT_EQ(first.windowSettings.WordUnit, 1);
    EXPECT_EQ(first.windowSettings.AutoClose, 1);
    EXPECT_EQ(first.windowSettings.Title, 0);

    second.sharedSettings.SingleWindow = 1;
    PublishSharedSettings(second);
    LoadSharedSettings(first);
    EXPECT_EQ(first.sharedSettings.SingleWindow, 1);

    SetInstanceFlag(second, 1);
    second.windowSettings.Aozora = 1;
    // Takes the title and the current window settings into the slot, and brings the window's own
    // list entry up to date along with it.
    UpdateInstanceSlot(second, u"作品名");
    EXPECT_EQ(second.windowList[second.ownListPosition].flag, 1);
    EXPECT_EQ(Text(second.windowList[second.ownListPosition].title), u"作品名");
    {
        Block block;
        EXPECT_EQ(block->slots[1].flag, 1);
        EXPECT_EQ(Text(block->slots[1].title), u"作品名");
        EXPECT_EQ(block->slots[1].windowSettings.Aozora, 1);
    }
    // Empties the slot of second behind its back, so that its later unregistering finds nothing of
    // its own to remove.
    ClearOtherInstanceSlots(first);
    EXPECT_EQ(first.listCount, 1);
    UnregisterInstance(second); // its slot is gone already: the count stays right
    UnregisterInstance(first);
    Block block;
    EXPECT_EQ(block->registeredCount, 0);
}

// Whichever window opens a registry all windows have left, a document window or the scrapbook, the
// block all three programs read starts again as a fresh one (the scrapbook counts as no window) and the
// first document window after it is the first in sequence.
TEST_F(RegistryTest, AStartOnAnEmptiedRegistryNumbersFromTheFirst) {
    for (const bool scrapbookOpens : {false, true}) {
        SCOPED_TRACE(scrapbookOpens ? "the scrapbook opens it" : "a document window opens it");
        // Held open, so that the block stays while it is empty.
        AppSettings a, b;
        SetText(a.documentPath, u"/t/a.txt");
        SetText(b.documentPath, u"/t/b.txt");
        ASSERT_EQ(RegisterInstance(a, platform::CreateWindowHandle()), 0u);
        ASSERT_EQ(RegisterInstance(b, platform::CreateWindowHandle()), 0u);
        UnregisterInstance(b);
        UnregisterInstance(a);
        {
            Block block;
            ASSERT_EQ(block->registeredCount, 0);
            // Leaving lowers the count but not the sequence counter, which still stands at 2.
            // Starting afresh is therefore the task of the next window to register.
            ASSERT_EQ(block->sequenceCounter, 2);
        }
        AppSettings opener, next;
        if (scrapbookOpens)
            opener.windowNumber = kScrapbookWindowNumber;
        else
            SetText(opener.documentPath, u"/t/c.txt");
        SetText(next.documentPath, u"/t/d.txt");
        ASSERT_EQ(RegisterInstance(opener, platform::CreateWindowHandle()), 0u);
        {
            Block block;
            EXPECT_EQ(block->registeredCount, scrapbookOpens ? 0 : 1);
            EXPECT_EQ(block->sequenceCounter, scrapbookOpens ? 0 : 1);
        }
        ASSERT_EQ(RegisterInstance(next, platform::CreateWindowHandle()), 0u);
        // The scrapbook uses up no sequence number, so next is 1 after it and 2 after a document
        // window. Had the counter simply run on from 2, it would be higher in both cases.
        const int32_t expected = scrapbookOpens ? 1 : 2;
        // The position is used as an index right below, so a negative one has to end the test
        // here.
        ASSERT_GE(next.ownListPosition, 0);
        EXPECT_EQ(next.windowList[next.ownListPosition].sequence, expected);
        {
            Block block;
            EXPECT_EQ(block->sequenceCounter, expected);
            EXPECT_EQ(block->slots[next.windowNumber].sequence, expected);
        }
        UnregisterInstance(next);
        UnregisterInstance(opener);
    }
}

TEST_F(RegistryTest, BlockStartsZeroedWhenNobodyHoldsIt) {
    {
        auto w = StartRegistered({u"/t/a.txt"});
        w->Kill(); // leaves its slot and count behind in the file
    }
    std::string line;
    auto w = StartRegistered({u"/t/b.txt"}, &line);
    EXPECT_EQ(WindowProcess::IntField(line, "number"), 0);
    // The dead window had been given 1 as well, so a 1 here shows that its counter was not carried
    // over. Unlike in the test with the killed holder, no other window kept the block in use.
    EXPECT_EQ(WindowProcess::IntField(line, "seq"), 1);
    Block block;
    EXPECT_EQ(block->registeredCount, 1);
    EXPECT_EQ(block->slots[1].window, 0u);
}

TEST_F(RegistryTest, MappingDumpHasTheFieldsAtTheirOffsets) {
    auto target = StartRegistered({u"/t/a.txt"});
    auto starter = WindowProcess::Start({u"/t/日本.txt", u"", u"-0-999-縦書き"});
    starter->Ask("register", "registered ");
    const platform::WindowHandle searchWindow = platform::CreateWindowHandle(); // this process plays it
    {
        Block block;
        block->searchProgramWindow = searchWindow;
    }
    EXPECT_EQ(starter->Ask("handover", "handover "), "handover target=0 ok=1");
    target->Expect("opened path=/t/日本.txt style=縦書き pending=0");
    EXPECT_EQ(WindowProcess::Field(target->Ask("list", "list "), "search"), std::to_string(searchWindow));

    // Reads the file behind the mapping as plain bytes. The offsets below are written out as
    // numbers on purpose: a field that moved in the struct would still agree between programs
    // built from the same header, but not with these.
    std::ifstream file(base_ / "rekta" / "REKTAVIEWER_MAP.map", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    // Must hold before the fixed offsets are used, as they index the bytes without a check.
    ASSERT_EQ(bytes.size(), sizeof(InstanceMap));
    std::u16string path;
    // Puts UTF-16 units together from low and high byte up to a zero unit. The casts matter where
    // char is signed: 日 is 0x65E5, and its low byte 0xE5 would otherwise extend its sign over the
    // high byte and give 0xFFE5.
    for (size_t at = 222122; bytes[at] || bytes[at + 1]; at += 2)
        path +=
            static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    EXPECT_EQ(path, u"/t/日本.txt");
    uint64_t search = 0;
    std::memcpy(&search, &bytes[223152], 8);
    EXPECT_EQ(search, searchWindow);
    uint64_t slot1 = 0;
    // The slots begin at byte 8 and are 4272 bytes each, so slot 1 starts at 4280, with its window
    // handle first.
    std::memcpy(&slot1, &bytes[8 + 4272], 8);
    EXPECT_EQ(slot1, starter->Window());
}

// A block file cut short is made whole again: the windows of the slots the cut went through are freed,
// a slot that ends at the cut keeps its window.
TEST_F(RegistryTest, ACutFreesTheSlotsItWentThroughOnly) {
    const size_t slotEnd = offsetof(InstanceMap, slots) + sizeof(InstanceSlot);
    // The first cut removes slot 1 entirely. The second leaves its first 16 bytes, and with them a
    // complete window handle, yet the slot must be freed because the rest of it is lost.
    for (size_t cut : {slotEnd, slotEnd + 16}) {
        SCOPED_TRACE(cut);
        AppSettings holder;
        SetText(holder.documentPath, u"/t/a.txt");
        ASSERT_EQ(RegisterInstance(holder, platform::CreateWindowHandle()), 0u);
        const platform::WindowHandle first = platform::CreateWindowHandle(),
                                     second = platform::CreateWindowHandle();
        {
            Block block;
            // Replaces the handle that holder registered, so the slot can be recognised by a value
            // this test chose.
            block->slots[0].window = first;
            block->slots[1].window = second;
            block->registeredCount = 2;
        }
        const std::filesystem::path map = base_ / "rekta" / "REKTAVIEWER_MAP.map";
        // The view above has to be closed by now, since touching a mapped page beyond the end of a
        // shortened file faults.
        std::filesystem::resize_file(map, cut);
        {
            // Opening the registry is what repairs it: the checks inside see the freed slot and
            // the corrected count, 1 instead of 2, and the file is back at its full size
            // afterwards.
            RegistryAccess access(holder, true, 1, 2);
            ASSERT_TRUE(access.Ok());
            EXPECT_EQ(access.Map().slots[0].window, first);
            EXPECT_EQ(access.Map().slots[1].window, 0u);
            EXPECT_EQ(access.Map().registeredCount, 1);
        }
        EXPECT_EQ(std::filesystem::file_size(map), sizeof(InstanceMap));
        UnregisterInstance(holder);
    }
}

// Fields another program left unterminated are cut at their capacity, never read past.
TEST_F(RegistryTest, UnterminatedFieldsAreCutAtCapacity) {
    auto w = StartRegistered({u"/t/a.txt"});
    {
        Block block;
        // Fills the array to its last unit, leaving no terminator for a reader to stop at.
        for (char16_t& c : block->slots[0].path)
            c = u'p';
        for (char16_t& c : block->slots[0].title)
            c = u't';
        for (char16_t& c : block->mailboxPath)
            c = u'm';
        for (char16_t& c : block->mailboxStyleName)
            c = u's';
    }
    std::string list = w->Ask("list", "list ");
    // The colon and the bracket around the text pin its length from both sides: exactly 511 units,
    // one short of 512 to leave room for a terminator.
    EXPECT_NE(list.find(":" + std::string(511, 'p') + "]"), std::string::npos);
    std::string mail = w->Ask("read", "mailbox ");
    {
        Block block;
        for (char16_t& c : block->sharedSettings.ProgramPath1)
            c = u'x';
    }
    AppSettings reader;
    SetText(reader.documentPath, u"/t/b.txt");
    ASSERT_EQ(RegisterInstance(reader, platform::CreateWindowHandle()), 0u);
    LoadSharedSettings(reader);
    // The view finds its length by looking for the terminating zero, so 511 also shows that the
    // loaded copy is terminated again.
    EXPECT_EQ(std::u16string_view(reader.sharedSettings.ProgramPath1).size(), 511u);
    EXPECT_EQ(WindowProcess::Field(mail, "path"), std::string(511, 'm'));
    EXPECT_EQ(WindowProcess::Field(mail, "style"), std::string(64, 's'));
}

} // namespace
