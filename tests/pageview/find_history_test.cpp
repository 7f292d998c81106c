// The search history ring and its file: byte-exact contents, the ring's limits and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "pageview/find_history.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using pageview::HistoryRing;

// Spells out the file's bytes, low byte first and with no mark in front, whatever the byte order
// of the machine: A becomes 41 00 in hex.
std::string Le(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> list) {
    return std::vector<std::u16string>(list.begin(), list.end());
}

// Gives each test its own temporary folder with the history file in it and a run folder for the
// mutex, so that no user file is touched.
class FindHistoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests point the runtime folder into their own folder; the tests after them get it back.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) runtime_ = runtime;
        std::string pattern = (fs::temp_directory_path() / "rekta-history-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        fs::create_directories(dir_ / "run");
        // Owner-only access is what the XDG rules ask of a runtime folder.
        fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        path_ = platform::Utf8ToUtf16((dir_ / "RektaViewer.log").string());
        // The record of boxes outlives a test, so old ones are dropped before the counts below are
        // taken.
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        std::error_code ec;
        // Full access is given back first, since a folder without write permission could not be
        // emptied.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
        fs::remove_all(dir_, ec);
        if (runtime_)
            ::setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Empty when the variable was not set at all, which TearDown restores by unsetting it rather
    // than by setting an empty text.
    std::optional<std::string> runtime_;
    // Replaces the whole file, in binary so that line ends stay as given. The stream is a
    // temporary and closes at the end of the statement, so the bytes are in place for the next
    // call.
    void Write(const std::string& bytes) {
        std::ofstream(dir_ / "RektaViewer.log", std::ios::binary) << bytes;
    }
    std::string Read() {
        std::ifstream in(dir_ / "RektaViewer.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The number is the base of the call's error codes: a mutex failure returns it as it is, an
    // open failure adds 1 and a failed write adds 2. For a save these are 1007, 1008 and 1009.
    pageview::HistoryFileCall Load() { return {path_, 1001, u"RektaViewer"}; }
    pageview::HistoryFileCall Save() { return {path_, 1007, u"RektaViewer"}; }
    pageview::HistoryFileCall Clear() { return {path_, 1013, u"RektaViewer"}; }

    fs::path dir_;
    std::u16string path_;
};

TEST_F(FindHistoryFile, LinesSplitAsTheFileFormatSays) {
    struct Case {
        std::u16string_view file;
        std::vector<std::u16string> entries;
    } cases[] = {
        {u"A\r\n\r\nB\r\n", Texts({u"A", u"B"})},     {u"A\rB\r\n", Texts({u"A", u"B"})},
        {u"A\r\rB\r\n", Texts({u"A", u"", u"B"})},    {u"A\r\nB", Texts({u"A", u"B"})},
        {u"A\nB\n\n", Texts({u"A", u"B"})},           {u"", Texts({})},
        {u"検索\r\nｘ\r\n", Texts({u"検索", u"ｘ"})},
    };
    // The first line of the file is the newest entry, so the expected texts stand in file order.
    // An empty line between two CR LF pairs gives no entry, but two bare CRs in a row do give an
    // empty one.
    for (const auto& c : cases) {
        Write(Le(c.file));
        HistoryRing ring;
        ASSERT_EQ(pageview::LoadHistoryFile(ring, Load()), 0);
        EXPECT_EQ(pageview::HistoryNewestFirst(ring), c.entries) << platform::Utf16ToUtf8(c.file);
    }
    // A trailing odd byte is ignored.
    Write(Le(u"A\r\n") + "X");
    // The file has seven bytes: three characters of two bytes each and the X, which is half a
    // character.
    HistoryRing ring;
    ASSERT_EQ(pageview::LoadHistoryFile(ring, Load()), 0);
    EXPECT_EQ(pageview::HistoryNewestFirst(ring), Texts({u"A"}));
}

TEST_F(FindHistoryFile, AMissingFileIsCreatedEmptyAndTheRingCleared) {
    HistoryRing ring;
    // An entry from before, to show that loading replaces the ring's contents instead of adding to
    // them, even when there is no file.
    pageview::AddHistoryEntry(ring, u"old");
    ASSERT_EQ(pageview::LoadHistoryFile(ring, Load()), 0);
    EXPECT_TRUE(fs::exists(dir_ / "RektaViewer.log"));
    EXPECT_EQ(fs::file_size(dir_ / "RektaViewer.log"), 0u);
    EXPECT_TRUE(pageview::HistoryNewestFirst(ring).empty());
}

TEST_F(FindHistoryFile, ThirtyOneLinesLoadAsTheFirstThirtyAndSaveAsThose) {
    std::u16string file, expected;
    // 33 lines are written, t0 to t32. As the newest stand first, t30 to t32 are the oldest and
    // are the ones left out.
    for (int i = 0; i < 33; ++i) {
        std::u16string line = u"t" + platform::ToU16(i) + u"\r\n";
        file += line;
        if (i < 30) expected += line;
    }
    Write(Le(file));
    HistoryRing ring;
    ASSERT_EQ(pageview::LoadHistoryFile(ring, Load()), 0);
    auto entries = pageview::HistoryNewestFirst(ring);
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries.front(), u"t0");
    EXPECT_EQ(entries.back(), u"t29");
    EXPECT_EQ(ring.HistoryWrapped, 1);
    // Saving writes what the ring holds, so the three lines that did not fit are gone from the
    // file as well.
    ASSERT_EQ(pageview::SaveHistoryFile(ring, Save()), 0);
    EXPECT_EQ(Read(), Le(expected));
}

TEST_F(FindHistoryFile, SavingWritesNewestFirstWithoutMarkAndEmptyLeavesAnEmptyFile) {
    HistoryRing ring;
    pageview::AddHistoryEntry(ring, u"first");
    pageview::AddHistoryEntry(ring, u"二番");
    // Longer than the new contents, so a save that wrote over the start without cutting the rest
    // would show in the comparison.
    Write(Le(u"a much longer old content that must be cut\r\n"));
    ASSERT_EQ(pageview::SaveHistoryFile(ring, Save()), 0);
    EXPECT_EQ(Read(), Le(u"二番\r\nfirst\r\n"));
    HistoryRing empty;
    ASSERT_EQ(pageview::SaveHistoryFile(empty, Save()), 0);
    EXPECT_EQ(Read(), "");
    // The file was empty after the last save; it gets contents again so that clearing has
    // something to remove.
    Write(Le(u"x\r\n"));
    ASSERT_EQ(pageview::ClearHistoryFile(Clear()), 0);
    EXPECT_EQ(Read(), "");
    for (const auto& entry : fs::directory_iterator(dir_)) // no temporary file is left behind
        EXPECT_TRUE(entry.path().filename() == "RektaViewer.log" || entry.path().filename() == "run");
}

TEST_F(FindHistoryFile, OpenFailuresShowTheirBoxAndLeaveTheRing) {
    HistoryRing ring;
    pageview::AddHistoryEntry(ring, u"mine");
    // The folder itself is missing, so the file cannot be created; a missing file alone would be
    // no error.
    std::u16string nowhere = platform::Utf8ToUtf16((dir_ / "no-folder" / "RektaViewer.log").string());
    EXPECT_EQ(pageview::SaveHistoryFile(ring, {nowhere, 1007, u"RektaViewer"}), 1008);
    EXPECT_EQ(pageview::ClearHistoryFile({nowhere, 1013, u"RektaViewer"}), 1014);
    EXPECT_EQ(pageview::LoadHistoryFile(ring, {nowhere, 1001, u"RektaViewer"}), 1002);
    // A failed load must keep the old entries, so the ring may be cleared only once the file is
    // open.
    EXPECT_EQ(pageview::HistoryNewestFirst(ring), Texts({u"mine"}));
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, u"ファイル オープンエラー");
        EXPECT_EQ(box.title, u"RektaViewer");
        EXPECT_EQ(box.owner, platform::kNoWindow);
        // The mask picks the icon bits out of the flags, leaving buttons and other options out of
        // the comparison.
        EXPECT_EQ(box.flags & 0xF0, platform::kMbIconWarning);
    }
}

TEST_F(FindHistoryFile, AFailedWriteLeavesWhatWasThere) {
    // A folder in the file's place cannot be replaced: the save fails silently and nothing moves.
    fs::create_directories(dir_ / "RektaViewer.log" / "inside");
    HistoryRing ring;
    pageview::AddHistoryEntry(ring, u"mine");
    EXPECT_EQ(pageview::SaveHistoryFile(ring, Save()), 1009);
    EXPECT_TRUE(fs::is_directory(dir_ / "RektaViewer.log" / "inside"));
    // Unlike a failed open, a failed write is reported by the return code alone.
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename() == "RektaViewer.log" || entry.path().filename() == "run");
}

TEST_F(FindHistoryFile, AMutexFailureShowsItsBox) {
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "missing" / "deeper").c_str(), 1); // no mutex can live there
    HistoryRing ring;
    // Without the mutex each call gives back its own base number, and all three show the same
    // text.
    EXPECT_EQ(pageview::LoadHistoryFile(ring, Load()), 1001);
    EXPECT_EQ(pageview::SaveHistoryFile(ring, Save()), 1007);
    EXPECT_EQ(pageview::ClearHistoryFile(Clear()), 1013);
    auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes)
        EXPECT_EQ(box.text, u"ミューテックスオープンエラー");
}

TEST(HistoryRing, AddKeepsThirtyNewestFirstAndIgnoresPresentTexts) {
    HistoryRing ring;
    // Exactly thirty texts fill the ring without pushing one out, so each add reports kAdded.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(pageview::AddHistoryEntry(ring, u"t" + platform::ToU16(i)),
                  pageview::HistoryAddResult::kAdded);
    EXPECT_EQ(pageview::AddHistoryEntry(ring, u"t5"), pageview::HistoryAddResult::kPresent);
    // Adding t5 again did not bring it to the front; t29 is still the newest.
    EXPECT_EQ(pageview::HistoryNewestFirst(ring).front(), u"t29");
    EXPECT_EQ(pageview::AddHistoryEntry(ring, u"new"), pageview::HistoryAddResult::kReplacedOldest);
    auto entries = pageview::HistoryNewestFirst(ring);
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries.front(), u"new");
    EXPECT_EQ(entries[1], u"t29");
    EXPECT_EQ(entries.back(), u"t1"); // t0 was the oldest
    // t1 is now the oldest entry of a full ring, so the search for equal texts has to reach all
    // the way round.
    EXPECT_EQ(pageview::AddHistoryEntry(ring, u"t1"), pageview::HistoryAddResult::kPresent);
}

TEST(HistoryRing, RemoveTakesEveryEqualEntryAndKeepsTheOrder) {
    HistoryRing ring;
    // Two more than the ring holds: t30 and t31 replace t0 and t1, so the removal starts from a
    // ring whose newest entry is not in the last slot.
    for (int i = 0; i < 32; ++i)
        pageview::AddHistoryEntry(ring, u"t" + platform::ToU16(i));
    ring.History[3] = u"dup"; // equal texts can come from a file written elsewhere
    ring.History[7] = u"dup";
    // Taken before the removal; with dup erased it gives the order that the remaining entries must
    // keep.
    auto before = pageview::HistoryNewestFirst(ring);
    EXPECT_EQ(pageview::RemoveHistoryText(ring, u"dup"), 2);
    std::erase(before, u"dup");
    EXPECT_EQ(pageview::HistoryNewestFirst(ring), before);
    EXPECT_EQ(ring.HistoryWrapped, 0);
    // The 28 entries left are packed from slot 0, oldest first, so the newest is in slot 27, slot
    // 28 is empty and the ring no longer counts as wrapped.
    EXPECT_EQ(ring.NewestEntry, 27);
    EXPECT_FALSE(ring.History[28]);
    EXPECT_EQ(pageview::RemoveHistoryText(ring, u"absent"), 0);
    HistoryRing one;
    pageview::AddHistoryEntry(one, u"x");
    pageview::RemoveHistoryText(one, u"x");
    // Removing the only entry sets the index to 0, not to -1, so the index alone does not tell
    // that the ring is empty.
    EXPECT_EQ(one.NewestEntry, 0);
    EXPECT_TRUE(pageview::HistoryNewestFirst(one).empty());
}

} // namespace
