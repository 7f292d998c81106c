#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../settings/support/zip_maker.h"
#include "grep/run_driver.h"
#include "platform/fs/files.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::ShiftJis;
using grep::testing::TempFolder;
using grep::testing::WriteBytes;

struct Hit {
    std::u16string path, title, author;
    int32_t line;
    std::u16string text;
    bool operator==(const Hit&) const = default;
};

class SearchRun : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpGrepPaths(u"\"" + program.U16File("kibGrep") + u"\"", settings);
        LoadGrepSettings(settings, 96);
        ConstructSearchDialogState(state);
        ConstructResultList(list);
        list.style.ascent = 12;
        list.style.descent = 4;
        driver.settings = &settings;
        driver.state = &state;
        driver.list = &list;
        driver.pool = &pool;
        SearchModeState& mode = state.modes[0];
        mode.folder = tree.U16File("");
        mode.folder.pop_back();
        BuildFileTypePatterns(u"*.txt", mode.patterns);
        state.searchText = u"猫";
        WriteBytes(tree.File("a.txt"), ShiftJis(u"題\r\n作者\r\n\r\n猫がいる\r\n"));
        WriteBytes(tree.File("b.dat"), ShiftJis(u"猫\r\n"));
        WriteBytes(tree.File("sub/c.txt"), ShiftJis(u"犬\r\n猫と猫\r\n"));
        WriteBytes(tree.File("sub/d.TXT"), ShiftJis(u"題二\r\n作者二\r\n訳者訳\r\n\r\n黒猫\r\n"));
    }
    void TearDown() override { DestroyResultList(list); }

    std::vector<Hit> Hits() {
        std::vector<Hit> out;
        for (const HitRecord* r = list.first; r; r = r->next) {
            const HitFile& f = FileOf(list, *r);
            out.push_back({f.path, f.title, f.author, r->lineNumber, std::u16string(LineTextOf(*r))});
        }
        return out;
    }

    TempFolder program, tree;
    GrepSettings settings;
    SearchDialogState state;
    ResultList list;
    SearchWorkerPool pool;
    RunDriver driver;
};

TEST_F(SearchRun, OneAndFourThreadsFindTheSameHits) {
    settings.own.MultiThread = 0;
    RunToEnd(driver);
    EXPECT_EQ(driver.messages, (std::vector<uint32_t>{GrepProgressMessage, GrepFinishedMessage}));
    EXPECT_TRUE(list.runFinished);
    std::vector<Hit> single = Hits();
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[0].title, u"題");
    EXPECT_EQ(single[0].line, 4);
    EXPECT_EQ(single[1].path, tree.U16File("sub/c.txt"));
    EXPECT_EQ(list.first->next->matchCount, 2);
    EXPECT_EQ(single[2].title, u"題二");
    EXPECT_EQ(single[2].author, u"作者二");

    settings.own.MultiThread = 1;
    RunToEnd(driver);
    EXPECT_EQ(Hits(), single);
    std::thread::id first = pool.threads[0].get_id();
    RunToEnd(driver);
    EXPECT_EQ(pool.threads[0].get_id(), first); // the workers are kept
    EXPECT_EQ(Hits(), single);
}

TEST_F(SearchRun, NoMatchingFileEndsAtOnce) {
    BuildFileTypePatterns(u"*.none", state.modes[0].patterns);
    RunToEnd(driver);
    EXPECT_EQ(driver.messages, (std::vector<uint32_t>{GrepProgressMessage, GrepFinishedMessage}));
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.runFinished);
}

TEST_F(SearchRun, ArchivesAreSearchedAfterTheFolder) {
    std::filesystem::create_directories(platform::Utf16ToUtf8(GrepWorkFolder()));
    WriteBytes(platform::Utf16ToUtf8(GrepWorkFolder()) + "/old/stale.txt", ShiftJis(u"猫\r\n"));
    testzip::MakeZip(tree.File("sub/z.zip"), {{"in/e.txt", ShiftJis(u"白猫\r\n")}});
    state.modes[0].ZipFile = 1;
    state.modes[0].Subfolder = 1;
    RunToEnd(driver);
    std::vector<Hit> hits = Hits();
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[3].path, GrepWorkFolder() + u"/sub/z/in/e.txt");
    EXPECT_FALSE(platform::PathExists(GrepWorkFolder() + u"/old"));
}

TEST_F(SearchRun, AbortWhilePausedEndsTheRun) {
    // The paused walk posts a progress message before it waits on the gate; the window aborts then.
    PauseRun(state);
    driver.onMessage = [&](uint32_t m) {
        if (m == GrepProgressMessage && state.paused) AbortRun(state);
    };
    RunToEnd(driver);
    EXPECT_EQ(list.count, 0);
    ASSERT_GE(driver.messages.size(), 2u);
    EXPECT_EQ(driver.messages.back(), GrepFinishedMessage);
}

TEST_F(SearchRun, AWorkerThatCannotStartStillEndsTheRun) {
    pool.failWorkerStart = true;
    settings.own.MultiThread = 1;
    RunToEnd(driver);
    EXPECT_EQ(driver.messages, (std::vector<uint32_t>{GrepProgressMessage, GrepFinishedMessage}));
    EXPECT_TRUE(list.runFinished);
}

TEST_F(SearchRun, WindowCloseStopsALargeFile) {
    WriteBytes(tree.File("big.txt"), ShiftJis(std::u16string(200000, u'字') + u"\r\n猫\r\n"));
    settings.closeRequested = 1;
    RunToEnd(driver);
    for (const Hit& h : Hits())
        EXPECT_NE(h.path, tree.U16File("big.txt"));
    EXPECT_EQ(driver.messages.back(), GrepFinishedMessage);
}

} // namespace
