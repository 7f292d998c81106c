// ResultList: the search program's one list of hits. The master thread of a run appends a HitRecord per
// source line with hits (and a MatchRange per match) while it holds the list's recursive lock; the window
// thread paints, hit-tests and exports under the same lock. Rows are kept compactly: the line texts live
// in large shared chunks (one byte for most kana), the paths, titles and authors once per file, the ranges in
// one byte array, so a row costs no heap block of its own. Past the first 64 MiB of texts, each chunk that
// is full goes to a scratch file of the list's own on disk, and its texts are read back from there when
// they are drawn or exported: a search of a common word keeps only the rows themselves in memory. The row
// index reserves its room (5,000,000 entries, doubled when full) without touching it until rows exist.
// When the rows' memory (the texts counted wherever they are) would pass the limit the list takes no more
// rows and says so (the run then stops as a user's stop does).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/flow_layout.h"
#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "platform/fs/scratch_file.h"
#include "platform/gfx/log_font.h"

namespace grep {

inline constexpr int32_t kRowIndexFirstCapacity = 5000000;
inline constexpr int32_t kMaxLineTextUnits = 16384;
inline constexpr size_t kTextMemoryBytes = size_t(64) << 20; // texts kept in memory before chunks go to disk
inline constexpr std::u16string_view kTooManyHitsMessage = u"ヒット数が多すぎるため検索を中止しました";
inline constexpr int kColumnCount = 7;
// Column edges in 1/144 inch: №, path, title, author, line, text, the text column's right end.
inline constexpr int32_t kDefaultColumnPositions[kColumnCount] = {0, 120, 900, 1200, 1400, 1520, 2200};

struct MatchRange {
    int32_t start = 0; // offset in the row's line text
    int32_t length = 0;
};

struct HitFile {
    std::u16string path, title, author;
};

struct HitRecord {
    HitRecord* next = nullptr;
    // The line text: in the list's text chunk textChunk at textOffset, textBytes bytes as the list writes
    // its texts.
    uint32_t textChunk = 0, textOffset = 0;
    int32_t number = 0;     // 1-based
    int32_t lineNumber = 0; // 1-based source line of the row's first hit
    uint32_t file = 0;      // index into the list's files
    int32_t lineLength = 0;
    uint32_t firstMatch = 0; // where the row's ranges start in the list's range bytes
    int32_t matchCount = 0;
    int32_t top = 0, bottom = 0;
    // Once drawn: the width of the whole line text in the list's font and where its pieces start.
    float textWidth = 0;
    uint32_t firstAnchor = 0; // index into the list's line anchors
    int32_t anchorCount = -1; // -1: not measured yet
    uint16_t textBytes = 0;
    uint8_t hovered = 0;
};

// A chunk of row texts: in memory, or written to the list's scratch file.
struct TextChunk {
    std::unique_ptr<uint8_t[]> bytes; // null once written out
    uint64_t fileOffset = 0;          // where it was written
    size_t room = 0, used = 0;
};

// Where a piece of a row's line text starts: its first unit and x in the whole line (the last anchor of a
// row is its end: the unit count and the line's width).
struct LineAnchor {
    int32_t unit = 0;
    float x = 0;
};

// The rows' records, in blocks that never move (rows link to each other and the index points at them).
// Emptied with its blocks kept, a list filled file after file takes no memory again.
class RowRecords {
public:
    HitRecord& Add() {
        if (used_ == blocks_.size() * kBlockRows)
            blocks_.push_back(std::make_unique<HitRecord[]>(kBlockRows));
        HitRecord& r = blocks_[used_ / kBlockRows][used_ % kBlockRows];
        r = HitRecord{};
        ++used_;
        return r;
    }
    void Clear(bool keepBlocks) {
        used_ = 0;
        if (!keepBlocks) blocks_.clear();
    }
    size_t size() const { return used_; }
    HitRecord& operator[](size_t i) { return blocks_[i / kBlockRows][i % kBlockRows]; }
    const HitRecord& operator[](size_t i) const { return blocks_[i / kBlockRows][i % kBlockRows]; }
    // The rows in order.
    template <class Records, class Row> struct Iterator {
        Records* records;
        size_t i;
        Row& operator*() const { return (*records)[i]; }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return i != o.i; }
    };
    Iterator<RowRecords, HitRecord> begin() { return {this, 0}; }
    Iterator<RowRecords, HitRecord> end() { return {this, used_}; }
    Iterator<const RowRecords, const HitRecord> begin() const { return {this, 0}; }
    Iterator<const RowRecords, const HitRecord> end() const { return {this, used_}; }

private:
    static constexpr size_t kBlockRows = 128;
    std::vector<std::unique_ptr<HitRecord[]>> blocks_;
    size_t used_ = 0;
};

struct RowIndexEntry {
    int32_t bottom = 0;
    HitRecord* record = nullptr;
};

// The list's font: a GDI font with the metrics that fix the row height (device pixels).
struct ResultTextStyle {
    platform::LogFontW logFont{};
    double pointSize = 10.5;
    double ascent = 0, descent = 0, lineGap = 0;
    int32_t averageWidth = 0;
    uint8_t bold = 0;
    // The layout the list is measured and drawn with; not ready when it could not be built.
    platform::ComPtr<fonts::FlowLayoutSource> source;
    platform::ComPtr<fonts::FlowLayoutSink> sink;
    platform::ComPtr<fonts::FlowLayout> layout;
    bool ready = false;
};

// The two-byte codes of compact row texts, taken by any thread that stores a text.
struct TextCodes {
    static constexpr size_t kMost = 3840;
    TextCodes();
    std::mutex lock; // taken to add a code
    // Each unit's stored form once it has one: its bytes (the first lowest) and their count in the top
    // byte; 0 before the unit is first stored.
    std::unique_ptr<std::atomic<uint32_t>[]> form {
        new std::atomic<uint32_t>[ 0x10000 ]()
    };
    std::array<std::atomic<char16_t>, kMost> units{};
    std::atomic<uint32_t> count{0};
};

struct ResultList {
    HitRecord* first = nullptr;
    HitRecord* last = nullptr;
    HitRecord* hovered = nullptr;
    int32_t count = 0;
    int32_t shownCount = 0;
    int32_t rowCapacity = kRowIndexFirstCapacity;
    int32_t firstRowCapacity = kRowIndexFirstCapacity; // the room a cleared list reserves
    std::vector<RowIndexEntry> rowIndex;               // size = count; room reserved to rowCapacity
    uint8_t runFinished = 0;
    uint8_t tooManyHits = 0; // the memory limit was reached; the run was stopped
    mutable std::recursive_mutex lock;
    mutable std::atomic<int32_t> windowWaiting{0}; // window threads waiting for the lock
    // One thread fills the list and none reads it until that is done (a worker's list of one file): files,
    // rows and ranges are added without the lock.
    bool filledAlone = false;
    int32_t columnPositions[kColumnCount] = {0, 120, 900, 1200, 1400, 1520, 2200};
    ResultTextStyle style;
    int32_t headerHeight = 0;
    // Storage behind the rows.
    RowRecords records;
    std::vector<HitFile> files;
    // Each row's ranges, each as the distance from the previous range's end and its length, in
    // variable-length bytes; the last row's last range stays open (it may still widen).
    std::vector<uint8_t> rangeBytes;
    MatchRange openRange;
    bool rangeOpen = false;
    // Where the last row's last written range ends (a row's ranges are written in turn).
    int32_t writtenEnd = 0;
    std::deque<LineAnchor> lineAnchors; // made by the drawing, under the lock
    std::vector<TextChunk> textChunks;
    size_t chunkBytes = size_t(2) << 20; // a text chunk's size
    uint64_t rowTextBytes = 0;           // line-text bytes stored
    // Texts past this many bytes in memory go to the scratch file, a full chunk at a time (a chunk that
    // cannot be written stays in memory, and so do the later ones).
    size_t textMemoryBytes = kTextMemoryBytes;
    size_t chunksInMemory = 0; // bytes of the chunks in memory
    std::function<std::unique_ptr<platform::ScratchFile>()> openScratchFile = platform::ScratchFile::Create;
    std::unique_ptr<platform::ScratchFile> scratch;
    bool scratchFailed = false;
    // The last piece read back from the scratch file (readers hold the lock).
    mutable std::vector<uint8_t> readBack;
    mutable uint64_t readBackAt = 0;
    // Compact texts: a unit from U+3000 to U+30EF takes one byte, one of the first 3,840 other units
    // the codes meet two, any other three. Otherwise UTF-16 units.
    bool compactText = true;
    // The codes; lists that share them (a run's and its workers') copy texts as they are. A cleared
    // list takes new codes unless it shares another's.
    std::shared_ptr<TextCodes> codes;
    bool sharesCodes = false;
    uint64_t memoryLimit = 0; // bytes the rows may take; 0: the default
    uint64_t memoryUsed = 0;  // bytes the rows take (texts, records, ranges, files)
    // What the run that filled the list passed over: files it could not read, and archives or archive
    // entries it could not expand. Set under the lock when the run ends.
    int32_t unreadableFiles = 0, unexpandedArchives = 0, unexpandedEntries = 0;
    // Each expansion folder of the run with the archive it was expanded from, so that a row whose
    // file has gone since can be expanded again before it is opened.
    std::vector<std::pair<std::u16string, std::u16string>> expansions;
};

void ConstructResultList(ResultList& list);
// Frees every row and empties the list (no run may be active).
void ClearResultList(ResultList& list);
// As ClearResultList, but the list keeps its first text chunk and the room of its ranges and row index
// for the rows that follow (a list filled and emptied file after file).
void EmptyResultList(ResultList& list);
void DestroyResultList(ResultList& list);

// The window thread's hold of the list. A run appends file after file and would take the lock back
// before a waiting window wakes; so the window waits for the file being appended only, and the run
// lets it in before it takes the list again (LetWindowTakeResultList).
std::unique_lock<std::recursive_mutex> LockResultListForWindow(const ResultList& list);
// The run's side: returns once no window waits for the list.
void LetWindowTakeResultList(const ResultList& list);
inline bool WindowWaitsForResultList(const ResultList& list) {
    return list.windowWaiting.load() != 0;
}

// 1 GiB, or half the machine's memory when that is smaller.
uint64_t DefaultRowMemoryLimit();

// Heights round up: 18.2 gives 19, 18.0 stays 18.
int32_t RoundUpHeight(double height);
int32_t RowHeight(const ResultList& list);
// Header height and every row's top and bottom again, after the style changed.
void RelayoutResultRows(ResultList& list);
// The row whose extent holds y (list pixels), or null.
HitRecord* FindRowAtY(ResultList& list, int32_t y);

// Starts a file's rows: the path, title and author every following row of the file refers to.
uint32_t AddHitFile(ResultList& list, std::u16string_view path, std::u16string_view title,
                    std::u16string_view author);
// Appends a row (line text cut at 16384 units) with its first range; false when the memory limit stops
// the list (nothing added, tooManyHits set).
bool AppendHitRow(ResultList& list, uint32_t file, int32_t lineNumber, std::u16string_view line,
                  MatchRange first);
// Adds a range to the last row: an overlapping range widens the last one, a touching one stays apart.
void AddMatchToLastRow(ResultList& list, MatchRange range);

std::u16string LineTextOf(const ResultList& list, const HitRecord& row);
const HitFile& FileOf(const ResultList& list, const HitRecord& row);
std::vector<MatchRange> MatchesOf(const ResultList& list, const HitRecord& row);

// Appends the files and rows of from to to, in order, as a search would have added them there; false
// when to took no more rows (the rows before stay).
bool AppendHitRows(const ResultList& from, ResultList& to);

// The style's metrics from its font (built on the screen device context).
void MeasureResultStyle(ResultTextStyle& style, int32_t dpiY);

} // namespace grep
