// The search program in the registry: what a run publishes (by byte offset, as the viewers read it), a
// hit handed to a listed viewer or to a new one, the cell of a search program that is gone, and a second
// start of the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include "grep/grep_registry.h"
#include "platform/base/last_error.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_handles.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_loop.h"
#include "settings/instance_map.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

// Static because a window procedure is a plain function and cannot capture a test's variables. It
// outlives the test, so it is cleared before use.
std::vector<ui::WindowHandle>& SeenHandOvers() {
    static std::vector<ui::WindowHandle> seen;
    return seen;
}

// Serves both viewer windows; the recorded handle tells which of them got the message. Everything
// is still passed on to the default procedure.
intptr_t SeenProc(ui::WindowHandle w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg == settings::kOpenHandedOverMessage) SeenHandOvers().push_back(w);
    return ui::DefWindowProc(w, msg, wp, lp);
}

class GrepRegistry : public GrepWindowTest {
protected:
    // Runs f on the registry block, as another program would see it.
    void WithMap(const std::function<void(settings::InstanceMap&)>& f) {
        // The access lasts until f returns, so calls that open the registry themselves belong
        // outside f, as the tests place them.
        settings::RegistryAccess access({G().settings->registryMutex, G().settings->registryMapping}, true, 1,
                                        2);
        // A failed assertion leaves only this helper: f is not run, but the test goes on after the
        // call.
        ASSERT_TRUE(access.Ok());
        f(access.Map());
    }
    static const uint8_t* Bytes(const settings::InstanceMap& m) {
        return reinterpret_cast<const uint8_t*>(&m);
    }
    // The offset counts bytes, not characters, and the text is read up to its terminating zero.
    static std::u16string TextAt(const settings::InstanceMap& m, size_t offset) {
        return std::u16string(reinterpret_cast<const char16_t*>(Bytes(m) + offset));
    }
};

TEST_F(GrepRegistry, AFileSearchPublishesItsTextOptionsAndTheSlotsFindOptions) {
    ASSERT_NE(Start(), 0u);
    // Two viewer slots (windows of this process stand in for them).
    const ui::WindowHandle a = ui::CreateWindowEx(0, kGrepWindowClass, u"", 0, 0, 0, 1, 1, 0, 0, nullptr);
    WithMap([&](settings::InstanceMap& m) {
        m.slots[3].window = window;
        m.slots[7].window = window;
        m.registeredCount = 2;
    });
    SearchDialogState& s = *G().state;
    const std::u16string text(30000, u'雪');
    s.searchText = text;
    s.WordUnit = 1;
    s.Uppercase = 0;
    s.RegularExpression = 1;
    s.modes[0].Aozora = 1;
    s.modes[0].Gaiji = 0;
    s.modes[0].Accent = 1;
    s.modes[0].IgnoredNote = 0;
    // These two come from the window settings and are checked in each listed slot; the dialog's
    // own WordUnit is checked in the request.
    G().settings->windowSettings.WordUnit = 1;
    G().settings->windowSettings.AutoClose = 1;
    PublishFileSearchRequest(*G().settings, s);
    WithMap([&](settings::InstanceMap& m) {
        EXPECT_EQ(TextAt(m, 223168), text) << "30,000 units are published whole";
        // In order: WordUnit, Uppercase, RegularExpression, then Aozora, Gaiji, Accent and
        // IgnoredNote of modes[0].
        const uint8_t expected[7] = {1, 0, 1, 1, 0, 1, 0};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Bytes(m)[283170 + i], expected[i]) << i;
        // This field tells the kinds of request apart: 0 after a file search, 1 after a column
        // search.
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(Bytes(m) + 223162), 0);
        // Slots are 4272 bytes apart, so WordUnit of slot 3 lies at 4272 * 3 + 1930 = 14746, the
        // plain offset checked below.
        for (int slot : {3, 7}) {
            EXPECT_EQ(Bytes(m)[4272 * slot + 1930], 1) << "WordUnit of slot " << slot;
            EXPECT_EQ(Bytes(m)[4272 * slot + 1933], 1) << "AutoClose of slot " << slot;
        }
        EXPECT_EQ(Bytes(m)[14746], 1) << "slot 3's WordUnit";
        // Slots and count are changed together, since the count has to match the slots in use.
        m.slots[3].window = m.slots[7].window = 0;
        m.registeredCount = 0;
    });
    ui::DestroyWindow(a);
}

TEST_F(GrepRegistry, AColumnSearchPublishesItsConditionsAndLeavesTheSlots) {
    ASSERT_NE(Start(), 0u);
    SearchDialogState& s = *G().state;
    s.columns.number[0].Enabled = 1;
    s.columns.number[0].Column = 5;
    s.columns.number[0].Length = 3;
    s.columns.text[2].Enabled = 1;
    s.columns.text[2].Value[0] = u'雪';
    s.columns.text[2].Operator = 4;
    s.modes[1].Aozora = 0;
    s.modes[1].Gaiji = 1;
    s.modes[1].Accent = 0;
    s.modes[1].IgnoredNote = 1;
    WithMap([&](settings::InstanceMap& m) { m.slots[2].windowSettings.WordUnit = 7; });
    PublishColumnSearchRequest(*G().settings, s);
    WithMap([&](settings::InstanceMap& m) {
        // 283180 is where the column conditions begin in the block; the second number is the
        // offset within them.
        EXPECT_EQ(Bytes(m)[283180 + 20552], 1) << "numeric row 0 enabled";
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(Bytes(m) + 283180 + 20560), 5);
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(Bytes(m) + 283180 + 20584), 3);
        // Each part of a string row is an array of its own: one byte per enabled flag, 2050 bytes
        // per text, two per operator. Row 2 is therefore at +2, +2 * 2050 and +4. The texts start
        // at 21052 and the operators at 29252, which leaves room for four rows.
        EXPECT_EQ(Bytes(m)[283180 + 21016 + 2], 1) << "string row 2 enabled";
        EXPECT_EQ(TextAt(m, 283180 + 21052 + 2 * 2050), u"雪");
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(Bytes(m) + 283180 + 29252 + 4), 4);
        // Aozora, Gaiji, Accent and IgnoredNote of modes[1], the set a column search uses.
        const uint8_t options[4] = {0, 1, 0, 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Bytes(m)[312440 + i], options[i]) << i;
        EXPECT_EQ(*reinterpret_cast<const int16_t*>(Bytes(m) + 223162), 1);
        EXPECT_EQ(m.slots[2].windowSettings.WordUnit, 7) << "the slots keep their options";
    });
}

TEST_F(GrepRegistry, AHitGoesToTheLowestListedViewerOrToANewOne) {
    // The viewer program records what it was started with.
    WriteFile(dir / "RektaViewer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n");
    // Without the execute permission the script could not be started as the viewer.
    fs::permissions(dir / "RektaViewer", fs::perms::owner_all);
    WriteFile(dir / "kibGrep.ini", Utf16Le(u"[Setting]\r\nStyleName=縦書き\r\n"));
    WriteFile(dir / "Style" / "縦書き.syl", "");
    // The files are written first because the settings are read during the start, as the style
    // name checked below shows.
    ASSERT_NE(Start(), 0u);
    GrepSettings& s = *G().settings;
    EXPECT_EQ(std::u16string(s.own.StyleName), u"縦書き");

    // No viewer: flag and line first, then a viewer with the hit.
    OpenHitInViewer(s, u"/books/雪.txt", 42);
    // The viewer is a process of its own, so its output has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "argv.txt"); }));
    // One argument per line: the path, an empty one, and the options ending in the style name.
    EXPECT_EQ(ReadFile(dir / "argv.txt"), "/books/雪.txt\n\n-0-999-縦書き\n");
    WithMap([&](settings::InstanceMap& m) {
        EXPECT_EQ(m.mailboxFlag, 1);
        EXPECT_EQ(m.mailboxLine, 42);
    });

    // A viewer that cannot start leaves no flag for the next one.
    fs::remove(dir / "RektaViewer");
    // The script never takes the flag, so it is still 1 from the first hit; left so, it would hide
    // whether the failed start cleaned up.
    WithMap([&](settings::InstanceMap& m) { m.mailboxFlag = 0; });
    OpenHitInViewer(s, u"/books/雪.txt", 43);
    WithMap([&](settings::InstanceMap& m) { EXPECT_EQ(m.mailboxFlag, 0); });

    // Viewers in slots 3 and 7, single-window mode: slot 3 gets the hit and 32837.
    SeenHandOvers().clear();
    ui::RegisterClass({u"GREP_TEST_VIEWER", SeenProc});
    const ui::WindowHandle three =
        ui::CreateWindowEx(0, u"GREP_TEST_VIEWER", u"", 0, 0, 0, 1, 1, 0, 0, nullptr);
    const ui::WindowHandle seven =
        ui::CreateWindowEx(0, u"GREP_TEST_VIEWER", u"", 0, 0, 0, 1, 1, 0, 0, nullptr);
    WithMap([&](settings::InstanceMap& m) {
        m.slots[3].window = three;
        m.slots[7].window = seven;
        m.registeredCount = 2;
        m.sharedSettings.SingleWindow = 1;
    });
    // The slots were filled directly in the block, so the program's window list is refreshed
    // before the next hit.
    RefreshGrepWindowList(s);
    s.sharedSettings.SingleWindow = 1;
    OpenHitInViewer(s, u"/books/雪.txt", 44);
    // The result is not needed: if no message comes in time, the comparison below fails on an
    // empty list.
    WaitUntil([&] { return !SeenHandOvers().empty(); });
    // Comparing the whole list also proves that slot 7 got nothing and slot 3 was told once.
    EXPECT_EQ(SeenHandOvers(), std::vector<ui::WindowHandle>{three});
    WithMap([&](settings::InstanceMap& m) {
        EXPECT_EQ(std::u16string(m.mailboxPath), u"/books/雪.txt");
        EXPECT_EQ(std::u16string(m.mailboxStyleName), u"縦書き");
        EXPECT_EQ(m.mailboxFlag, 1);
        EXPECT_EQ(m.mailboxLine, 44);
        // Emptied before the windows are destroyed, so no slot names a window that is gone.
        m.slots[3].window = m.slots[7].window = 0;
        m.registeredCount = 0;
    });
    ui::DestroyWindow(three);
    ui::DestroyWindow(seven);
}

TEST_F(GrepRegistry, TheCellOfASearchProgramThatIsGoneIsTakenOver) {
    ASSERT_NE(Start(), 0u);
    // A search program that was killed: its process is gone, its cell still names its window.
    auto child = platform::StartProcess({u"/bin/true"});
    ASSERT_TRUE(child);
    const uint32_t pid = child->Id();
    // Waits for the end of the child, as the test needs the id of a process that no longer runs.
    child->Wait(5000);
    // A window handle has the process id in its upper 32 bits and a number within that process
    // below: process 5 and window 1 give 0x500000001.
    WithMap([&](settings::InstanceMap& m) { m.searchProgramWindow = (uint64_t(pid) << 32) | 1; });
    ui::DestroyWindow(window);
    Pump();
    ASSERT_NE(Start(), 0u) << "the dead window is not activated; this one registers";
    WithMap([&](settings::InstanceMap& m) { EXPECT_EQ(m.searchProgramWindow, window); });
    EXPECT_EQ(ui::GetWindowText(window), u"001 - kibGrep");
}

TEST_F(GrepRegistry, ASecondStartHandsOverToTheFirstAndEnds) {
    const fs::path program = fs::path(REKTA_BIN_DIR) / "kibGrep";
    ASSERT_TRUE(fs::exists(program));
    // Started through a link in the test's folder, so the path the program is given lies there and
    // not in the build folder.
    fs::create_symlink(program, dir / "kibGrep");
    const std::u16string path = platform::Utf8ToUtf16((dir / "kibGrep").string());
    auto first = platform::StartProcess({path});
    ASSERT_TRUE(first) << "error " << platform::GetLastError();
    // Joined: the cell names the first program's window.
    GrepSettings probe;
    uint64_t cell = 0;
    // Polls for up to 500 * 20 ms = 10 seconds; a cell of 0 means that no search program has
    // registered yet.
    for (int i = 0; i < 500 && !cell; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Only opens a mapping that exists, so Ok stays false until the first program has made it
        // and the probe does not create the registry itself.
        settings::RegistryAccess access({probe.registryMutex, probe.registryMapping},
                                        settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
        if (access.Ok()) cell = access.Map().searchProgramWindow;
    }
    ASSERT_NE(cell, 0u);
    EXPECT_EQ(ui::HandleProcess(cell), first->Id());
    // Tried twice, to see that the first hand-over leaves the registration fit for another.
    for (int start = 0; start < 2; ++start) {
        auto again = platform::StartProcess({path});
        ASSERT_TRUE(again);
        int status = 0;
        // Running into the timeout is the failure here: the second program has to end by itself.
        EXPECT_NE(again->Wait(30000, &status), platform::WaitResult::kTimeout) << "a second program ends";
        settings::RegistryAccess access({probe.registryMutex, probe.registryMapping}, false, 1, 2, 0);
        ASSERT_TRUE(access.Ok());
        EXPECT_EQ(access.Map().searchProgramWindow, cell) << "the first stays registered";
    }
    platform::SendNotifyMessageToWindow(cell, ui::WM_CLOSE, 0, 0);
    // Waiting for the first program makes sure that it really closes and does not outlive the
    // test.
    EXPECT_NE(first->Wait(30000), platform::WaitResult::kTimeout);
}

} // namespace
} // namespace grep::testing
