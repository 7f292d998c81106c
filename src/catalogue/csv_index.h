// The index build: the catalogue CSV in the window's TextStore is split into records (a line end ends a
// record, also inside quotes; quotes only protect commas; doubled quotes stay doubled), the header record
// maps the 22 column names to field numbers, and every further record becomes one indexTable row with
// its categoryTable rows. Fields are not copied while splitting: the entries hold where each run starts
// and how long it is, and a run inside one store line is bound straight from the store. The rows go into
// the table in key order: the records' keys (and category codes) are read first, on up to four threads;
// then a rebuild's records are split again and built in key order into parts, databases of their own in
// memory on up to six threads, which the window's thread moves into the new file whole; a build on an open
// catalogue inserts them one by one, split beside the window's thread, which alone uses the database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_list.h"
#include "text/text_store.h"

namespace catalogue {

inline constexpr int kCsvColumnCount = 22;
inline constexpr size_t kMaxCsvField = 65535;
// The header names, in the order of the column map.
extern const std::array<std::u16string_view, kCsvColumnCount> kCsvHeaderNames;

enum CsvEntryKind : int16_t { kCsvText = 0, kCsvLineEnd = 1, kCsvComma = 2, kCsvAtEnd = 4 };

struct CsvPosition {
    const text::TextBlock* block = nullptr; // null: the text is used up
    int line = 0;
    int column = 0;
};

struct CsvFieldEntry {
    int32_t length = 0;
    int16_t kind = kCsvText;
    int16_t field = 0;
    CsvPosition start; // where the run's units begin
};

struct CsvRecord {
    CsvPosition start;
    std::vector<CsvFieldEntry> entries;
};

// The build's working state, kept by the window: the record being read, the column map and the buffers of
// the values that had to be gathered from several store lines.
struct CsvRecordList {
    CsvRecord current;
    std::array<int16_t, kCsvColumnCount> columnMap{};
    uint8_t inUse = 0;
    std::array<std::u16string, kCsvColumnCount> gathered;
    std::u16string productSort1, authorSort1, authorSort2;
};

void ClearCsvRecordList(CsvRecordList& list);
// Fills the record's entries from pos and moves pos to the next record (block null at the end); false
// when a field reaches 65,536 units.
bool SplitCsvRecord(CsvRecord& record, CsvPosition& pos);
// True when the text's last record (past any empty ones) ends with a line end and has as many fields as
// the header: a catalogue cut short (mid-row, mid-character, without its final line end) has not. Only
// the text's last block or two are split.
bool CsvLastRecordIsWhole(const text::TextStore& store);
int MapCsvRecordToIndexRow(CsvRecordList& list, platform::WindowHandle window, CatalogueListModel& model,
                           bool header);
// 0 done, 1 a field too long, an SQLite code of a failed insert (closeRequested is then set), 9999 when a
// close or a cancel is pending after a record. Progress ("インデックステーブル作成中", Cancel disabled) for
// more than one block or more than 200 lines.
int BuildIndexTables(CsvRecordList& list, platform::WindowHandle window, CatalogueListModel& model,
                     const text::TextStore& store);

char16_t FoldSortKeyText(char16_t unit);
// The LIKE pattern of a search text (folded, "%" appended when anything is left); returns 1 when a
// character other than hiragana was kept.
int FoldKanaForSearch(std::u16string_view text, std::u16string& pattern);

} // namespace catalogue
