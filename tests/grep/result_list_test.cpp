#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grep/result_list.h"
#include "support/grep_fixtures.h"

namespace {

using namespace grep;
using grep::testing::KeepTextsOnDisk;
using grep::testing::TempFolder;

TEST(ResultList, RowsGrowPastTheIndexCapacity) {
    ResultList list;
    ConstructResultList(list);
    list.style.ascent = 12;
    list.style.descent = 4;
    list.style.lineGap = 2.2;
    RelayoutResultRows(list);
    list.rowCapacity = 4; // lowered for the test
    uint32_t file = AddHitFile(list, u"/t/a.txt", u"題", u"作者");
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(AppendHitRow(list, file, i + 1, u"行\r\n", {0, 1}));
    EXPECT_EQ(list.rowCapacity, 16);
    EXPECT_EQ(list.count, 9);
    EXPECT_EQ(list.headerHeight, 16);
    EXPECT_EQ(RowHeight(list), 19);
    HitRecord* fifth = FindRowAtY(list, 16 + 19 * 4 + 3);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->number, 5);
    EXPECT_EQ(FindRowAtY(list, 3), nullptr);
    // A larger font moves every row below the new header.
    list.style.ascent = 20;
    RelayoutResultRows(list);
    EXPECT_EQ(list.first->top, 24);
    EXPECT_EQ(FindRowAtY(list, 24 + 27 * 4 + 1)->number, 5);
}

TEST(ResultList, HeightsRoundUpAndRangesMerge) {
    EXPECT_EQ(RoundUpHeight(18.2), 19);
    EXPECT_EQ(RoundUpHeight(18.0), 18);
    ResultList list;
    ConstructResultList(list);
    uint32_t file = AddHitFile(list, u"/a", u"", u"");
    ASSERT_TRUE(AppendHitRow(list, file, 1, u"abcdefgh", {0, 2}));
    AddMatchToLastRow(list, {1, 3}); // overlaps: widened to 0..4
    AddMatchToLastRow(list, {4, 1}); // touches: apart
    auto ranges = MatchesOf(list, *list.last);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].length, 4);
    EXPECT_EQ(ranges[1].start, 4);
    // A long line is kept cut.
    ASSERT_TRUE(AppendHitRow(list, file, 2, std::u16string(20000, u'x'), {19000, 1}));
    EXPECT_EQ(LineTextOf(list, *list.last).size(), 16384u);
    EXPECT_EQ(MatchesOf(list, *list.last)[0].start, 19000);
}

TEST(ResultList, EveryRowGivesBackItsRangesAsAddedWhateverTheirDistances) {
    // Rows of ranges far apart and near, long and empty, widened and touching, each followed by others.
    const std::vector<std::vector<MatchRange>> rows = {
        {{0, 1}},
        {{0, 0}, {0, 2}, {2, 1}},
        {{63, 1}, {64, 1}, {127, 128}, {300, 1}},
        {{16383, 1}, {16384, 16384}, {70000, 3}, {2000000000, 1}},
        {{5, 1}},
        {{1, 2}, {2, 5}, {7, 0}, {7, 1}, {100000, 70000}},
    };
    // The ranges a row keeps: an overlapping one widens the last, a touching one stays apart.
    auto kept = [](const std::vector<MatchRange>& added) {
        std::vector<MatchRange> out;
        for (const MatchRange& m : added) {
            if (!out.empty() && m.start < out.back().start + out.back().length) {
                out.back().length =
                    std::max(out.back().start + out.back().length, m.start + m.length) - out.back().start;
            } else {
                out.push_back(m);
            }
        }
        return out;
    };
    ResultList list;
    ConstructResultList(list);
    const uint32_t file = AddHitFile(list, u"/a", u"", u"");
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(AppendHitRow(list, file, int32_t(i + 1), u"x", rows[i][0]));
        for (size_t k = 1; k < rows[i].size(); ++k)
            AddMatchToLastRow(list, rows[i][k]);
    }
    ResultList copy;
    ConstructResultList(copy);
    ASSERT_TRUE(AppendHitRows(list, copy));
    for (const ResultList* l : {&list, &copy}) {
        size_t i = 0;
        for (const HitRecord* r = l->first; r; r = r->next, ++i) {
            SCOPED_TRACE(i);
            ASSERT_LT(i, rows.size());
            const std::vector<MatchRange> got = MatchesOf(*l, *r), want = kept(rows[i]);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].start, want[k].start);
                EXPECT_EQ(got[k].length, want[k].length);
            }
        }
        EXPECT_EQ(i, rows.size());
    }
}

TEST(ResultList, EveryRowGivesBackItsTextUnitForUnit) {
    // Units at the edges of the one-byte range, kanji, Latin, line ends, surrogates and the last unit;
    // then more distinct units than have two-byte codes, so that later ones take three bytes.
    std::vector<std::u16string> lines = {
        u"",
        u"\u2FFF\u3000\u3001\u30EF\u30F0\u30FF\uFFFF\r\n",
        u"吾輩は猫である。名前はまだ無い。\r\n",
        u"Cafe' au lait, ＡＢ１２\t\U0001F600\n",
    };
    for (char16_t start = 0x4E00; start < 0x4E00 + 5000; start += 500) {
        std::u16string line;
        for (char16_t c = start; c < start + 500; ++c)
            line += c;
        lines.push_back(line + u"の\r\n");
    }
    lines.push_back(lines[2]); // a text of the first units again, after the codes ran out
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        ResultList list;
        ConstructResultList(list);
        list.compactText = compact;
        const uint32_t file = AddHitFile(list, u"/a", u"", u"");
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_TRUE(AppendHitRow(list, file, int32_t(i + 1), lines[i], {0, 1}));
        ResultList copy; // a worker's list taken into the run's, which keeps its texts compactly
        ConstructResultList(copy);
        ASSERT_TRUE(AppendHitRows(list, copy));
        ResultList shared; // one with the same codes, whose texts are copied as they are
        ConstructResultList(shared);
        shared.compactText = compact;
        shared.sharesCodes = true;
        shared.codes = list.codes;
        ASSERT_TRUE(AppendHitRows(list, shared));
        for (const ResultList* l : {&list, &copy, &shared}) {
            size_t i = 0;
            for (const HitRecord* r = l->first; r; r = r->next, ++i) {
                ASSERT_LT(i, lines.size());
                EXPECT_EQ(LineTextOf(*l, *r), lines[i]) << i;
            }
            EXPECT_EQ(i, lines.size());
        }
    }
}

// Lines of every kind of unit, empty and cut ones, longer than a chunk and shorter.
std::vector<std::u16string> VariedLines() {
    std::vector<std::u16string> lines = {u"", u"吾輩は猫である。名前はまだ無い。\r\n",
                                         u"Cafe' au lait\t\U0001F600\n", u"\u2FFF\u3000\u30EF\u30F0\uFFFF\r"};
    for (int i = 0; i < 120; ++i) {
        std::u16string line;
        for (int k = 0; k < i * 13 % 700; ++k)
            line += static_cast<char16_t>(k % 3 == 0 ? 0x3042 + k % 80 : 0x4E00 + (i * 31 + k) % 9000);
        lines.push_back(line + (i % 2 ? u"\r\n" : u"の"));
    }
    lines.push_back(std::u16string(20000, u'\u6F22')); // kept as its first 16384 units
    lines.push_back(u"終\r\n");
    return lines;
}

std::u16string Kept(const std::u16string& line) {
    return line.substr(0, kMaxLineTextUnits);
}

TEST(ResultList, TextsWrittenToDiskComeBackUnitForUnitInAnyOrder) {
    const std::vector<std::u16string> lines = VariedLines();
    TempFolder folder;
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        ResultList list;
        ConstructResultList(list);
        list.compactText = compact;
        KeepTextsOnDisk(list, folder);
        const uint32_t file = AddHitFile(list, u"/a", u"", u"");
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(AppendHitRow(list, file, int32_t(i + 1), lines[i], {0, 1}));
            // The rows so far read back while later ones are still being added.
            if (i % 40 == 0) {
                EXPECT_EQ(LineTextOf(list, *list.first), lines[0]);
            }
        }
        ASSERT_TRUE(list.scratch);
        EXPECT_GT(list.scratch->Size(), uint64_t(lines.size()) * 100);
        EXPECT_LE(list.chunksInMemory, size_t(3 * kMaxLineTextUnits)); // the open chunk alone
        std::vector<const HitRecord*> rows;
        for (const HitRecord* r = list.first; r; r = r->next)
            rows.push_back(r);
        ASSERT_EQ(rows.size(), lines.size());
        // Forward as the export reads, backward as a list scrolled up draws, and in strides.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(LineTextOf(list, *rows[i]), Kept(lines[i])) << i;
        for (size_t i = rows.size(); i-- > 0;)
            EXPECT_EQ(LineTextOf(list, *rows[i]), Kept(lines[i])) << i;
        for (size_t i = 0, k = 0; i < rows.size(); ++i, k = (k + 47) % rows.size())
            EXPECT_EQ(LineTextOf(list, *rows[k]), Kept(lines[k])) << k;
        // A list on disk taken into another on disk (a worker's into the run's) and one in memory.
        ResultList onDisk, inMemory;
        ConstructResultList(onDisk);
        ConstructResultList(inMemory);
        KeepTextsOnDisk(onDisk, folder, 4096);
        onDisk.compactText = inMemory.compactText = compact;
        onDisk.sharesCodes = true;
        onDisk.codes = list.codes;
        ASSERT_TRUE(AppendHitRows(list, onDisk));
        ASSERT_TRUE(AppendHitRows(list, inMemory));
        EXPECT_FALSE(inMemory.scratch);
        for (const ResultList* l : {&onDisk, &inMemory}) {
            size_t i = 0;
            for (const HitRecord* r = l->first; r; r = r->next, ++i)
                EXPECT_EQ(LineTextOf(*l, *r), Kept(lines[i])) << i;
            EXPECT_EQ(i, lines.size());
        }
        // A cleared list starts again in memory, with a new scratch file when it needs one.
        ClearResultList(list);
        EXPECT_FALSE(list.scratch);
        ASSERT_TRUE(AppendHitRow(list, file, 1, lines[1], {0, 1}));
        EXPECT_EQ(LineTextOf(list, *list.first), lines[1]);
    }
}

TEST(ResultList, WithoutAScratchFileTheTextsStayInMemory) {
    const std::vector<std::u16string> lines = VariedLines();
    TempFolder folder;
    ResultList list;
    ConstructResultList(list);
    KeepTextsOnDisk(list, folder);
    int opened = 0;
    list.openScratchFile = [&opened] {
        ++opened;
        return std::unique_ptr<platform::ScratchFile>();
    };
    const uint32_t file = AddHitFile(list, u"/a", u"", u"");
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_TRUE(AppendHitRow(list, file, int32_t(i + 1), lines[i], {0, 1}));
    EXPECT_EQ(opened, 1); // tried once, not at every chunk
    EXPECT_TRUE(list.scratchFailed);
    size_t i = 0;
    for (const HitRecord* r = list.first; r; r = r->next, ++i)
        EXPECT_EQ(LineTextOf(list, *r), Kept(lines[i])) << i;
    EXPECT_EQ(i, lines.size());
}

TEST(ResultList, TheMemoryLimitStopsAtTheSameRowWhereverTheTextsAre) {
    TempFolder folder;
    int counts[2] = {};
    uint64_t used[2] = {};
    for (bool onDisk : {false, true}) {
        ResultList list;
        ConstructResultList(list);
        list.chunkBytes = 64 << 10;
        if (onDisk) {
            KeepTextsOnDisk(list, folder, 64 << 10);
            list.textMemoryBytes = 128 << 10;
        }
        list.memoryLimit = 3u << 20;
        const uint32_t file = AddHitFile(list, u"/a", u"", u"");
        while (AppendHitRow(list, file, counts[onDisk] + 1, std::u16string(700, u'\u732B'), {0, 1}))
            ++counts[onDisk];
        EXPECT_TRUE(list.tooManyHits);
        EXPECT_EQ(bool(list.scratch), onDisk);
        used[onDisk] = list.memoryUsed;
    }
    EXPECT_GT(counts[0], 1000);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(used[1], used[0]);
}

// Rows with ranges far apart, touching and overlapping, as a file's search adds them; each file its own
// list (a worker's), taken into one list in turn.
struct FileRows {
    std::u16string path;
    std::vector<std::pair<std::u16string, std::vector<MatchRange>>> rows;
};

std::vector<FileRows> RowsOfFiles() {
    std::vector<FileRows> files;
    const std::vector<std::u16string> lines = VariedLines();
    for (int f = 0; f < 5; ++f) {
        FileRows file{u"/t/" + std::u16string(1, char16_t(u'a' + f)) + u".txt", {}};
        for (int r = 0; r < (f == 3 ? 300 : 3 + f * 7); ++r) { // one file of rows past a block of records
            std::vector<MatchRange> ranges;
            for (int k = 0; k <= (f + r) % 4; ++k)
                ranges.push_back({k * (40 + f * 300) + (k % 2), 1 + (r + k) % 3});
            if (r % 5 == 2) ranges.push_back({ranges.back().start + 1, 2}); // overlaps: widens the last
            file.rows.push_back({lines[size_t(f * 31 + r) % lines.size()], ranges});
        }
        files.push_back(file);
    }
    files[2].rows.resize(1); // a file of one row of one range
    files[2].rows[0].second.resize(1);
    return files;
}

void AddRows(ResultList& list, const FileRows& file, bool* stopped = nullptr) {
    const uint32_t id = AddHitFile(list, file.path, u"題", u"作者");
    for (size_t i = 0; i < file.rows.size(); ++i) {
        const auto& [line, ranges] = file.rows[i];
        if (!AppendHitRow(list, id, int32_t(i + 1), line, ranges[0])) {
            if (stopped) *stopped = true;
            return;
        }
        for (size_t k = 1; k < ranges.size(); ++k)
            AddMatchToLastRow(list, ranges[k]);
    }
}

struct RowSeen {
    std::u16string path, text;
    int32_t number, line, top;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    bool operator==(const RowSeen&) const = default;
};

std::vector<RowSeen> RowsOf(const ResultList& list) {
    std::vector<RowSeen> out;
    for (const HitRecord* r = list.first; r; r = r->next) {
        RowSeen seen{FileOf(list, *r).path, LineTextOf(list, *r), r->number, r->lineNumber, r->top, {}};
        for (const MatchRange& m : MatchesOf(list, *r))
            seen.ranges.push_back({m.start, m.length});
        out.push_back(seen);
    }
    return out;
}

TEST(ResultList, RowsTakenFromAListPerFileAreTheRowsAddedOneByOne) {
    const std::vector<FileRows> files = RowsOfFiles();
    ResultList direct, taken, worker;
    for (ResultList* l : {&direct, &taken}) {
        ConstructResultList(*l);
        l->style.ascent = 12;
        l->style.descent = 4;
    }
    worker.sharesCodes = true;
    worker.firstRowCapacity = 4;
    worker.chunkBytes = 4096; // files of several chunks
    ConstructResultList(worker);
    worker.codes = taken.codes;
    for (const FileRows& f : files) {
        AddRows(direct, f);
        EmptyResultList(worker); // one list for every file, as a worker's slot is
        AddRows(worker, f);
        ASSERT_TRUE(AppendHitRows(worker, taken));
    }
    const std::vector<RowSeen> want = RowsOf(direct);
    ASSERT_GT(want.size(), 40u);
    EXPECT_EQ(RowsOf(taken), want);
    EXPECT_EQ(taken.memoryUsed, direct.memoryUsed);
    // The last row's last range is still open: a further range widens it in either list.
    for (ResultList* l : {&direct, &taken})
        AddMatchToLastRow(*l, {MatchesOf(*l, *l->last).back().start, 50});
    EXPECT_EQ(RowsOf(taken), RowsOf(direct));

    // With a memory limit, both stop at the same row with the same memory counted.
    ResultList whole;
    whole.chunkBytes = 8192;
    ConstructResultList(whole);
    for (const FileRows& f : files)
        AddRows(whole, f);
    for (uint64_t cut : {uint64_t(1), uint64_t(3000), whole.memoryUsed / 3}) {
        SCOPED_TRACE(cut);
        ResultList limitedDirect, limitedTaken;
        for (ResultList* l : {&limitedDirect, &limitedTaken}) {
            l->chunkBytes = 8192;
            ConstructResultList(*l);
            l->memoryLimit = whole.memoryUsed - cut;
        }
        bool stoppedDirect = false, stoppedTaken = false;
        for (const FileRows& f : files) {
            if (!stoppedDirect) AddRows(limitedDirect, f, &stoppedDirect);
            EmptyResultList(worker);
            worker.codes = limitedTaken.codes;
            AddRows(worker, f);
            if (!stoppedTaken && !AppendHitRows(worker, limitedTaken)) stoppedTaken = true;
        }
        EXPECT_TRUE(stoppedDirect || cut == 1);
        EXPECT_EQ(stoppedTaken, stoppedDirect);
        EXPECT_EQ(limitedTaken.tooManyHits, limitedDirect.tooManyHits);
        EXPECT_EQ(RowsOf(limitedTaken), RowsOf(limitedDirect));
        EXPECT_EQ(limitedTaken.memoryUsed, limitedDirect.memoryUsed);
    }
}

TEST(ResultList, AnEmptiedListTakesRowsAsAFreshOne) {
    const std::vector<FileRows> files = RowsOfFiles();
    TempFolder folder;
    ResultList reused;
    reused.chunkBytes = 4096;
    ConstructResultList(reused);
    KeepTextsOnDisk(reused, folder, 4096); // its texts go to disk
    for (const FileRows& f : files)
        AddRows(reused, f);
    ASSERT_TRUE(reused.scratch);
    EmptyResultList(reused);
    EXPECT_EQ(reused.count, 0);
    EXPECT_FALSE(reused.first);
    EXPECT_FALSE(reused.scratch);
    EXPECT_TRUE(reused.files.empty());
    for (const FileRows& f : {files[3], files[1]}) {
        ResultList fresh;
        fresh.chunkBytes = 4096;
        ConstructResultList(fresh);
        AddRows(fresh, f);
        AddRows(reused, f);
        EXPECT_EQ(RowsOf(reused), RowsOf(fresh));
        EmptyResultList(reused);
    }
}

TEST(ResultList, StopsTakingRowsAtTheMemoryLimit) {
    ResultList list;
    ConstructResultList(list);
    list.memoryLimit = 3u << 20; // two text chunks
    uint32_t file = AddHitFile(list, u"/a", u"", u"");
    int added = 0;
    while (AppendHitRow(list, file, added + 1, std::u16string(1000, u'x'), {0, 1}))
        ++added;
    EXPECT_GT(added, 100);
    EXPECT_TRUE(list.tooManyHits);
    EXPECT_EQ(list.count, added);
    EXPECT_LE(list.memoryUsed, list.memoryLimit);
    ClearResultList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_FALSE(list.tooManyHits);
}

} // namespace
