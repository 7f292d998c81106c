/*
 * Runs whole searches over a small tree of Shift_JIS files and compares the rows left in the
 * result list. A test changes the shared settings, state, pool or driver, calls RunToEnd and then
 * copies the rows out with Hits, since the next run fills the same list again. The rows of a run
 * with one thread are the reference for runs with several workers, however these are paced.
 * Callbacks on the driver play the window's part and pause, resume or abort a run from inside it.
 * Changes to settings and state last into the next run of the same test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "../settings/support/zip_maker.h"
#include "grep/run_driver.h"
#include "platform/fs/files.h"
#include "platform/ui/message_box.h"
#include "support/grep_fixtures.h"
#include "support/run_driver_fixture.h"

namespace {

using namespace grep;
using grep::testing::KeepTextsOnDisk;
using grep::testing::RunDriverFixture;
using grep::testing::ShiftJis;
using grep::testing::TempFolder;
using grep::testing::WriteBytes;

// Owns copies of its strings, so it can be compared after the list has been filled anew. Match
// ranges are not part of it; tests that care about them read the list's records.
struct Hit {
    std::u16string path, title, author;
    int32_t line;
    std::u16string text;
    bool operator==(const Hit&) const = default;
};

class SearchRun : public RunDriverFixture {
protected:
    void SetUp() override {
        RunDriverFixture::SetUp();
        SearchModeState& mode = state.modes[0];
        // U16File("") ends in a slash, which the folder must not have here.
        mode.folder = tree.U16File("");
        mode.folder.pop_back();
        BuildFileTypePatterns(u"*.txt", mode.patterns);
        state.searchText = u"猫";
        WriteBytes(tree.File("a.txt"), ShiftJis(u"題\r\n作者\r\n\r\n猫がいる\r\n"));
        WriteBytes(tree.File("b.dat"), ShiftJis(u"猫\r\n"));
        WriteBytes(tree.File("sub/c.txt"), ShiftJis(u"犬\r\n猫と猫\r\n"));
        WriteBytes(tree.File("sub/d.TXT"), ShiftJis(u"題二\r\n作者二\r\n訳者訳\r\n\r\n黒猫\r\n"));
    }
    std::vector<Hit> Hits() {
        std::vector<Hit> out;
        // Follows the links from the first row, so the result shows the order of the rows as well
        // as their contents.
        for (const HitRecord* r = list.first; r; r = r->next) {
            const HitFile& f = FileOf(list, *r);
            out.push_back({f.path, f.title, f.author, r->lineNumber, LineTextOf(list, *r)});
        }
        return out;
    }

    TempFolder tree;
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
    // Two matches on one line make one row, not two.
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

// A tree of 14 texts with hits in three folders (walked in name order), a text without one, an empty
// text at the walk's end, and files of another type between them.
class SearchRunPacing : public SearchRun {
protected:
    void SetUp() override {
        SearchRun::SetUp();
        for (int k = 0; k < 14; ++k) {
            std::u16string text = u"題" + platform::ToU16(k) + u"\r\n作者\r\n\r\n";
            // Gives one to five hit rows: k = 2 has 14 % 5 = 4 and so five rows, k = 5 has 0 and
            // so one. The padding grows with k, so the files differ in length and workers need not
            // finish them in walk order.
            for (int line = 0; line <= k * 7 % 5; ++line)
                text += u"行" + platform::ToU16(line) + u"の猫と" +
                        std::u16string(static_cast<size_t>(k * 50), u'字') + u"猫\r\n犬\r\n";
            const std::string folder = k < 5 ? "p/" : k < 9 ? "p/q/" : "r/";
            // Adding 10 keeps the numbers at two digits, so that name order is also number order.
            WriteBytes(tree.File(folder + "t" + std::to_string(k + 10) + ".txt"), ShiftJis(text));
            sources[tree.U16File(folder + "t" + std::to_string(k + 10) + ".txt")] = text;
            WriteBytes(tree.File(folder + "t" + std::to_string(k + 10) + "x.dat"), ShiftJis(u"猫\r\n"));
        }
        WriteBytes(tree.File("r/u.txt"), ShiftJis(u"犬だけ\r\n"));
        WriteBytes(tree.File("zz/empty.txt"), "");
        // The reference is made with one thread and with the texts in memory, before a test
        // changes either.
        settings.own.MultiThread = 0;
        RunToEnd(driver);
        single = Hits();
    }

    // The hits of a run with four workers paced as given.
    std::vector<Hit> FourWorkers(WorkerPacing pacing) {
        settings.own.MultiThread = 1;
        driver.pacing = pacing;
        RunToEnd(driver);
        return Hits();
    }

    // Counts changes of path, so a file whose rows were split by another file's rows would count
    // twice and break the expected totals.
    static size_t FilesIn(const std::vector<Hit>& hits) {
        std::vector<std::u16string> paths;
        for (const Hit& h : hits)
            if (paths.empty() || paths.back() != h.path) paths.push_back(h.path);
        return paths.size();
    }

    std::vector<Hit> single;
    std::map<std::u16string, std::u16string> sources; // the texts of the 14 files, by path
};

TEST_F(SearchRunPacing, RowsWhoseTextsGoToDiskAreTheLinesOfTheirFiles) {
    TempFolder scratch;
    KeepTextsOnDisk(list, scratch, 512);
    const std::pair<uint8_t, WorkerPacing> ways[] = {
        {0, WorkerPacing::Batches}, {1, WorkerPacing::Batches}, {1, WorkerPacing::FreeWorkers}};
    for (const auto& [multi, pacing] : ways) {
        SCOPED_TRACE(int(multi) * 2 + int(pacing));
        settings.own.MultiThread = multi;
        driver.pacing = pacing;
        RunToEnd(driver);
        ASSERT_TRUE(list.scratch);
        EXPECT_GT(list.scratch->Size(), uint64_t(4000));
        const std::vector<Hit> hits = Hits();
        EXPECT_EQ(hits, single);
        // Each row's text is its source line with its line end, as the file has it.
        size_t compared = 0;
        for (const Hit& h : hits) {
            auto it = sources.find(h.path);
            if (it == sources.end()) continue;
            size_t at = 0;
            for (int32_t n = 1; n < h.line; ++n)
                at = it->second.find(u"\r\n", at) + 2;
            EXPECT_EQ(h.text, it->second.substr(at, it->second.find(u"\r\n", at) + 2 - at)) << h.line;
            ++compared;
        }
        // Rows from the base fixture's files are skipped above; this makes sure that the loop
        // compared enough of the others.
        EXPECT_GT(compared, 20u);
    }
}

TEST_F(SearchRunPacing, BatchesAndFreeWorkersFindTheHitsOfOneThread) {
    ASSERT_EQ(FilesIn(single), 17u); // the fixture of the base class and the 14 texts here
    for (WorkerPacing pacing : {WorkerPacing::Batches, WorkerPacing::FreeWorkers}) {
        // Workers may finish in a different order each time, so one equal result would prove
        // little.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(FourWorkers(pacing), single) << static_cast<int>(pacing) << " " << round;
            // Only files with hits are recorded: the list does not grow with the files searched.
            EXPECT_EQ(list.files.size(), 17u);
            EXPECT_EQ(driver.messages, (std::vector<uint32_t>{GrepProgressMessage, GrepFinishedMessage}));
        }
    }
}

TEST_F(SearchRunPacing, APauseAndAStopComeAtTheSameBatchEither) {
    // The window pauses (or stops) while the second batch's files are shown; either pacing finishes the
    // eight files of the first two batches first, and the run goes on after the pause from the ninth.
    for (bool stop : {false, true}) {
        std::vector<std::vector<Hit>> seen, ended;
        for (WorkerPacing pacing : {WorkerPacing::Batches, WorkerPacing::FreeWorkers}) {
            int shown = 0;
            // With four files to a batch, the fifth path shown is the first of the second batch.
            // The callbacks refer to locals of this round, so each run needs them set anew, as
            // would a run added after the loop.
            driver.onStatusPath = [&](std::u16string_view) {
                if (++shown != 5) return;
                if (stop)
                    AbortRun(state);
                else
                    PauseRun(state);
            };
            std::vector<Hit> atPause;
            driver.onMessage = [&](uint32_t m) {
                // Only a paused run gets past this test. The rows are copied before the run is
                // resumed; in the stop case nothing is paused, so atPause stays empty, as checked
                // below.
                if (m != GrepProgressMessage || !state.paused) return;
                atPause = Hits();
                ResumeRun(state);
            };
            ended.push_back(FourWorkers(pacing));
            seen.push_back(atPause);
            EXPECT_EQ(FilesIn(stop ? ended.back() : atPause), 8u) << static_cast<int>(pacing);
        }
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(ended[0], ended[1]);
        if (stop) {
            EXPECT_TRUE(seen[0].empty());
            EXPECT_EQ(ended[0], std::vector<Hit>(single.begin(), single.begin() + ended[0].size()));
        } else {
            EXPECT_EQ(std::vector<Hit>(single.begin(), single.begin() + seen[0].size()), seen[0]);
            EXPECT_EQ(ended[0], single);
        }
        state.aborted = 0;
    }
}

TEST_F(SearchRunPacing, ARegexErrorIsShownOnceAndTheFullListStopsAtTheSameRow) {
    ASSERT_NE(state.library.boMatch, nullptr);
    state.RegularExpression = 1;
    // An unclosed group cannot be compiled as a pattern. Four workers may all meet the error, yet
    // one message box is expected.
    state.searchText = u"(";
    for (uint8_t multi : {0, 1}) {
        for (WorkerPacing pacing : {WorkerPacing::Batches, WorkerPacing::FreeWorkers}) {
            platform::ClearRecordedMessageBoxes();
            settings.own.MultiThread = multi;
            driver.pacing = pacing;
            RunToEnd(driver);
            auto boxes = platform::RecordedMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << int(multi) << static_cast<int>(pacing);
            EXPECT_EQ(boxes[0].title, u"正規表現");
            EXPECT_TRUE(state.stop);
            EXPECT_EQ(list.count, 0);
            EXPECT_EQ(driver.messages.back(), GrepFinishedMessage);
        }
    }
    // A run whose rows pass the memory limit stops at the same row however it is paced.
    state.RegularExpression = 0;
    state.searchText = u"猫";
    settings.own.MultiThread = 0;
    RunToEnd(driver);
    const uint64_t whole = list.memoryUsed;
    // The first limit is one byte short of the full run. The second lies halfway between 2 MiB and
    // the whole: for 6 MiB it is 6 - (6 - 2) / 2 = 4 MiB. The whole must be above 2 MiB, or the
    // unsigned subtraction wraps.
    for (uint64_t limit : {whole - 1, whole - (whole - (uint64_t(2) << 20)) / 2}) {
        list.memoryLimit = limit;
        std::vector<std::vector<Hit>> runs;
        for (uint8_t multi : {0, 1, 1}) {
            settings.own.MultiThread = multi;
            // The runs are, in order, one thread, four workers in batches and four free workers;
            // the number of finished runs picks the pacing.
            driver.pacing = runs.size() == 1 ? WorkerPacing::Batches : WorkerPacing::FreeWorkers;
            RunToEnd(driver);
            EXPECT_TRUE(list.tooManyHits);
            EXPECT_TRUE(state.aborted);
            runs.push_back(Hits());
        }
        EXPECT_LT(runs[0].size(), single.size());
        EXPECT_EQ(runs[0], std::vector<Hit>(single.begin(), single.begin() + runs[0].size()));
        EXPECT_EQ(runs[1], runs[0]);
        EXPECT_EQ(runs[2], runs[0]);
        state.aborted = 0;
    }
    list.memoryLimit = 0;
}

// More files than the free workers hold at once: each slot's list is used again and again, files of
// many rows and of none between them, and the rows come out in walk order with their numbers.
TEST_F(SearchRun, FreeWorkersPassingMoreFilesThanTheirSlotsKeepTheWalkOrder) {
    for (int k = 0; k < kSlotCount + 90; ++k) {
        std::u16string text = u"題" + platform::ToU16(k) + u"\r\n作者\r\n\r\n";
        // A file gets zero to eight lines, and those with line % 3 == 0 have no hit. Nine files in
        // a row give 21 rows, more than two a file, which the check against kSlotCount * 2 relies
        // on.
        for (int line = 0; line < k % 9; ++line)
            text += u"行" + platform::ToU16(line) + (line % 3 ? u"の猫と猫\r\n" : u"犬\r\n");
        WriteBytes(tree.File("many/f" + std::to_string(1000 + k) + ".txt"), ShiftJis(text));
    }
    settings.own.MultiThread = 0;
    RunToEnd(driver);
    const std::vector<Hit> single = Hits();
    ASSERT_GT(single.size(), size_t(kSlotCount) * 2);
    std::vector<std::vector<int32_t>> ranges;
    for (const HitRecord* r = list.first; r; r = r->next) {
        // Keeps what Hit leaves out: the row's number, then start and length of each match. For
        // the text 行1の猫と猫 the pairs are 3, 1 and 5, 1.
        std::vector<int32_t> row{r->number};
        for (const MatchRange& m : MatchesOf(list, *r))
            row.insert(row.end(), {m.start, m.length});
        ranges.push_back(row);
    }
    settings.own.MultiThread = 1;
    driver.pacing = WorkerPacing::FreeWorkers;
    for (int helpers : {0, 3}) {
        SCOPED_TRACE(helpers);
        pool.helperCount = helpers;
        RunToEnd(driver);
        EXPECT_EQ(Hits(), single);
        size_t i = 0;
        // The bound only protects the index; a list of another length already fails the comparison
        // of hits above.
        for (const HitRecord* r = list.first; r && i < ranges.size(); r = r->next, ++i) {
            std::vector<int32_t> row{r->number};
            for (const MatchRange& m : MatchesOf(list, *r))
                row.insert(row.end(), {m.start, m.length});
            EXPECT_EQ(row, ranges[i]) << i;
        }
    }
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
    // A leftover with a hit in the work folder: the run has to remove it before searching there,
    // or it would add a fifth row.
    WriteBytes(platform::Utf16ToUtf8(GrepWorkFolder()) + "/old/stale.txt", ShiftJis(u"猫\r\n"));
    testzip::MakeZip(tree.File("sub/z.zip"), {{"in/e.txt", ShiftJis(u"白猫\r\n")}});
    state.modes[0].ZipFile = 1;
    state.modes[0].Subfolder = 1;
    RunToEnd(driver);
    std::vector<Hit> hits = Hits();
    ASSERT_EQ(hits.size(), 4u);
    // The archive's path without its extension becomes a folder under the work folder, and the
    // entry keeps its own path inside it.
    EXPECT_EQ(hits[3].path, GrepWorkFolder() + u"/sub/z/in/e.txt");
    EXPECT_FALSE(platform::PathExists(GrepWorkFolder() + u"/old"));
}

// Folders and names as the system has them: a folder typed relative to the current one gives absolute
// hits, a name that is not UTF-8 keeps its bytes, and a folder too deep to be read is reported.
TEST_F(SearchRun, RelativeFoldersOddNamesAndTooDeepFolders) {
    const std::string sjisName = "\x8F\x63\x8F\x91\x82\xAB.txt"; // 縦書き.txt in Shift_JIS
    WriteBytes(tree.File(sjisName), ShiftJis(u"三毛猫\r\n"));
    // 450 folders of ten letters: past the longest path the system takes, with a text at the bottom.
    int fd = ::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<int> chain{fd};
    for (int i = 0; i < 450 && fd >= 0; ++i) {
        ASSERT_EQ(::mkdirat(fd, "dddddddddd", 0700), 0);
        fd = ::openat(fd, "dddddddddd", O_RDONLY | O_DIRECTORY);
        chain.push_back(fd);
    }
    ASSERT_GE(fd, 0);
    const int text = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0600);
    const std::string bytes = ShiftJis(u"猫\r\n");
    ASSERT_EQ(::write(text, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(text);

    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(tree.path()).parent_path());
    state.modes[0].folder =
        platform::Utf8ToUtf16(std::filesystem::path(tree.path()).filename().string() + "/./");
    state.modes[0].Subfolder = 1;
    RunToEnd(driver);
    // The current folder belongs to the whole process, so it is put back before any check.
    std::filesystem::current_path(was);
    std::vector<std::u16string> paths;
    for (const Hit& h : Hits())
        if (paths.empty() || paths.back() != h.path) paths.push_back(h.path);
    EXPECT_EQ(paths, (std::vector<std::u16string>{tree.U16File("a.txt"), tree.U16File("sub/c.txt"),
                                                  tree.U16File("sub/d.TXT"),
                                                  platform::NameFromNative(tree.File(sjisName))}));
    EXPECT_EQ(list.unreadableFiles, 1) << "the folder that could not be read";

    ::unlinkat(chain.back(), "deep.txt", 0);
    // AT_REMOVEDIR takes only an empty folder, so the text goes first and then each folder through
    // its parent's descriptor.
    for (size_t i = chain.size() - 1; i > 0; --i) {
        ::close(chain[i]);
        EXPECT_EQ(::unlinkat(chain[i - 1], "dddddddddd", AT_REMOVEDIR), 0);
    }
    ::close(chain[0]);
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

// The window waits for the finished message, so it must come even when no worker runs. Which rows
// are found is left open.
TEST_F(SearchRun, AWorkerThatCannotStartStillEndsTheRun) {
    pool.failWorkerStart = true;
    settings.own.MultiThread = 1;
    RunToEnd(driver);
    EXPECT_EQ(driver.messages, (std::vector<uint32_t>{GrepProgressMessage, GrepFinishedMessage}));
    EXPECT_TRUE(list.runFinished);
}

TEST_F(SearchRun, WindowCloseStopsALargeFile) {
    // The hit stands after 400,000 bytes of Shift_JIS, and the close request is set before the run
    // begins. Only this file's hit is ruled out; the small files may or may not give theirs.
    WriteBytes(tree.File("big.txt"), ShiftJis(std::u16string(200000, u'字') + u"\r\n猫\r\n"));
    settings.closeRequested = 1;
    RunToEnd(driver);
    for (const Hit& h : Hits())
        EXPECT_NE(h.path, tree.U16File("big.txt"));
    EXPECT_EQ(driver.messages.back(), GrepFinishedMessage);
}

} // namespace
