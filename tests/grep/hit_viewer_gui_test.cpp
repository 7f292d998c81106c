// A click on a hit always ends in a viewer that shows it: a listed viewer that was killed without
// leaving the registry is dropped and a new viewer is started at the hit's line; a text whose name is not
// UTF-8, found under a folder typed as a relative path, opens as that very file.
#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

#include "../viewer/support/gui_helpers.h"
#include "platform/fs/files.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_handles.h"
#include "settings/instance_map.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_by_hand.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

class HitViewerGui : public GrepWindowByHand {
protected:
    void TearDown() override {
        for (platform::WindowHandle w : viewers)
            if (platform::IsWindowAlive(w)) ::kill(static_cast<pid_t>(w >> 32), SIGKILL);
        GrepWindowByHand::TearDown();
    }

    // The viewer windows of the registry that show path, and the mailbox's flag and line.
    struct Registry {
        std::vector<platform::WindowHandle> showing;
        uint8_t mailboxFlag = 0;
        int32_t mailboxLine = 0;
    };
    Registry Read(const std::u16string& path) {
        Registry out;
        settings::RegistryAccess access({G().settings->registryMutex, G().settings->registryMapping}, false,
                                        1, 2);
        if (!access.Ok()) return out;
        for (const settings::InstanceSlot& slot : access.Map().slots)
            if (slot.window != 0 && platform::FixedView(slot.path) == path)
                out.showing.push_back(slot.window);
        out.mailboxFlag = access.Map().mailboxFlag;
        out.mailboxLine = access.Map().mailboxLine;
        return out;
    }

    // The search window, with the viewer beside it in one-window mode.
    void StartWithViewerBeside() {
        WriteFile(
            dir / "RektaViewer.ini",
            Utf16Le(u"[OtherSetting]\r\nVendalore=0\r\nSingleWindow=1\r\n[Setting]\r\nWindowMax=0\r\n"));
        fs::create_symlink(fs::path(REKTA_BIN_DIR) / "RektaViewer", dir / "RektaViewer");
        ASSERT_NE(Start(), 0u);
        platform::SetMessageBoxBackend([](const platform::MessageBoxRecord&) { return platform::kIdOk; });
        Show(std::chrono::milliseconds(800));
    }
    // The user clicks the row.
    bool ClickRow(const HitRecord& row) {
        platform::Point p{200, G().view.listRect.top + row.top - G().vertical.applied + 3};
        ui::ClientToScreen(window, &p);
        return std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                            " sleep 0.2 click 1")
                               .c_str()) == 0;
    }
    // Waits until a viewer shows path and took the hand-over; the viewers are killed after the test.
    bool WaitForViewerShowing(const std::u16string& path, Registry& r) {
        const bool shown = WaitUntil([&] {
            r = Read(path);
            return !r.showing.empty() && r.mailboxFlag == 0;
        });
        viewers.insert(viewers.end(), r.showing.begin(), r.showing.end());
        return shown;
    }

    std::vector<platform::WindowHandle> viewers;
};

TEST_F(HitViewerGui, AHitForAViewerThatDiedOpensANewViewerAtTheHit) {
    // The hit is far down, after many lines of notes only, which show nothing but keep their numbers.
    std::u16string story = u"雪の話\r\n作者の名\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        story += u"［＃ここから２字下げ］\r\n本文の" + platform::ToU16(i) +
                 u"行目。\r\n［＃ここで字下げ終わり］\r\n";
    story += u"ここに目印がある。\r\n"; // file line 124
    for (int i = 0; i < 60; ++i)
        story += u"後の" + platform::ToU16(i) + u"行目。\r\n";
    WriteFile(dir / "texts" / "story.txt", ShiftJis(story));
    WriteFile(dir / "other.txt", ShiftJis(u"別の話\r\n\r\n本文。\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartWithViewerBeside());

    // A viewer joins the registry (the search program lists it), then dies without leaving it.
    const std::u16string viewer = platform::Utf8ToUtf16((dir / "RektaViewer").string());
    auto first = platform::StartProcess({viewer, platform::Utf8ToUtf16((dir / "other.txt").string())});
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitUntil([&] { return G().settings->listCount > 0; }));
    const platform::WindowHandle dead = G().settings->windowList[0].window;
    viewers.push_back(dead);
    ::kill(first->Id(), SIGKILL);
    first->Wait(5000);
    ASSERT_FALSE(platform::IsWindowAlive(dead));
    EXPECT_EQ(G().settings->listCount, 1) << "nothing told the search program";

    SearchByHand("目印");
    ASSERT_TRUE(WaitForRunEnd());
    Show(std::chrono::milliseconds(500));
    ASSERT_EQ(G().list->count, 1);
    const HitRecord& row = *G().list->first;
    EXPECT_EQ(row.lineNumber, 124);
    testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_gui_hit_before_click.png");

    ASSERT_TRUE(ClickRow(row));
    Registry r;
    ASSERT_TRUE(WaitForViewerShowing(platform::Utf8ToUtf16((dir / "texts" / "story.txt").string()), r))
        << "a new viewer shows the hit's file and took the hand-over";
    EXPECT_EQ(r.showing.size(), 1u);
    EXPECT_NE(r.showing[0], dead);
    EXPECT_TRUE(platform::IsWindowAlive(r.showing[0]));
    EXPECT_EQ(r.mailboxLine, 124) << "the viewer was sent the file's own line";
    EXPECT_FALSE(platform::IsWindowAlive(G().settings->windowList[0].window) &&
                 G().settings->windowList[0].window == dead)
        << "the dead window left the list";
    Show(std::chrono::milliseconds(2500)); // the viewer lays the text out and searches from the line
    testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_gui_hit_new_viewer.png");
}

TEST_F(HitViewerGui, ANameThatIsNotUtf8UnderARelativeFolderOpensInTheViewer) {
    const std::string name = "\x8F\x63\x8F\x91\x82\xAB.txt"; // 縦書き.txt in Shift_JIS, as an old disk has it
    WriteFile(dir / "texts" / name, ShiftJis(u"縦の話\r\n作者の名\r\n\r\nここに目印がある。\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartWithViewerBeside());

    // The user types the folder relative to where the search program runs.
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    SearchByHand("目印", "*.txt", true, "texts/");
    ASSERT_TRUE(WaitForRunEnd());
    fs::current_path(was);
    Show(std::chrono::milliseconds(500));
    ASSERT_EQ(G().list->count, 1);
    const HitRecord& row = *G().list->first;
    const std::u16string path = FileOf(*G().list, row).path;
    EXPECT_EQ(platform::NativePath(path), (dir / "texts" / name).string()) << "absolute, bytes kept";
    EXPECT_EQ(platform::DisplayName(path), platform::Utf8ToUtf16((dir / "texts").string()) + u"/縦書き.txt");
    testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_gui_hit_sjis_name.png");

    // The user clicks the row: no viewer runs, so a new one is started with the name on its command line.
    ASSERT_TRUE(ClickRow(row));
    Registry r;
    ASSERT_TRUE(WaitForViewerShowing(path, r)) << "a new viewer shows the file by its own name";
    ASSERT_EQ(r.showing.size(), 1u);
    EXPECT_EQ(r.mailboxLine, 4);

    // Clicked again with that viewer running (one window): the mailbox hands the same bytes over, and the
    // viewer, already showing the file, is the one that shows it.
    ASSERT_TRUE(WaitUntil([&] { return G().settings->listCount > 0; }));
    ASSERT_TRUE(ClickRow(row));
    ASSERT_TRUE(WaitUntil([&] { return Read(path).mailboxFlag == 0; }));
    Show(std::chrono::milliseconds(1500));
    r = Read(path);
    EXPECT_EQ(r.showing.size(), 1u);
    EXPECT_TRUE(platform::IsWindowAlive(r.showing[0]));
    testviewer::Screenshot(fs::path(REKTA_TEST_BIN) / "grep_gui_hit_sjis_viewer.png");
}

} // namespace
} // namespace grep::testing
