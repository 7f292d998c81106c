/*
 * Numbers the text files of a folder by the digit run that varies most among sampled names, then
 * sorts them by it. ListSerialFiles feeds names to ParseDigitRuns until the table is full, lets
 * ClassifyDigitRuns choose a column and reads that column from each name with FindDigitRun.
 * Parsing and reading share ForEachRun, so a column index means the same run in both.
 */
#include "databases/serial_order.h"

#include <algorithm>

#include "platform/fs/files.h"
#include "settings/numbers.h"

namespace databases {

namespace {

constexpr size_t kRunDigits = 15;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The cut counts leading zeros too: fourteen zeros followed by 12 are sixteen digits, and the
// first fifteen give 1.
int32_t RunValue(std::u16string_view run) {
    int64_t v = 0;
    for (char16_t c : run.substr(0, std::min(run.size(), kRunDigits))) {
        v = v * 10 + (c - u'0');
        // Checked after each digit, so v is at most 2147483647 before the next multiplication and
        // cannot overflow 64 bits.
        if (v > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(v);
}

// Calls fn(value) for each run from the left until it returns false.
template <class Fn> void ForEachRun(std::u16string_view name, Fn&& fn) {
    size_t start = std::u16string_view::npos;
    // The index goes one past the end so that a run closing the name is reported too: in "ab12"
    // the run starts at 2 and is handed over at i = 4.
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool digit = i < name.size() && IsDigit(name[i]);
        if (digit && start == std::u16string_view::npos) start = i;
        if (!digit && start != std::u16string_view::npos) {
            if (!fn(RunValue(name.substr(start, i - start)))) return;
            start = std::u16string_view::npos;
        }
    }
}

} // namespace

// A name without digits still takes a row, which stays at -1. A full table is left unchanged.
bool ParseDigitRuns(std::u16string_view name, DigitRunTable& table) {
    if (table.rowCount <= 0) {
        table.rowCount = 0;
        for (auto& row : table.values)
            row.fill(-1);
    }
    if (table.rowCount >= kDigitRunRows) return true;
    auto& row = table.values[static_cast<size_t>(table.rowCount)];
    int column = 0;
    ForEachRun(name, [&](int32_t value) {
        row[static_cast<size_t>(column++)] = value;
        // The tenth value raises column to 10 and stops the walk, which keeps the index inside the
        // row.
        return column < kDigitRunColumns;
    });
    return ++table.rowCount >= kDigitRunRows;
}

// For "2024_01", "2024_02" and "2024_03", column 0 holds 2024 three times and counts 0, while
// column 1 has the reference 1 and counts 2, so the result is 1. Missing runs neither count nor
// serve as the reference.
int ClassifyDigitRuns(const DigitRunTable& table) {
    if (table.rowCount < 2) return 0;
    int best = 0, bestCount = 0;
    for (int c = 0; c < kDigitRunColumns; ++c) {
        int32_t reference = -1;
        int count = 0;
        for (int r = 0; r < table.rowCount && r < kDigitRunRows; ++r) {
            const int32_t v = table.values[r][c];
            if (v < 0) continue;
            if (reference < 0) reference = v;
            else if (v != reference) ++count;
        }
        if (count > bestCount) {
            best = c;
            bestCount = count;
        }
    }
    return best;
}

int32_t FindDigitRun(std::u16string_view name, int n) {
    int32_t found = 0;
    int index = 0;
    ForEachRun(name, [&](int32_t value) {
        if (index++ == n) {
            found = value;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<SerialFile> ListSerialFiles(std::u16string_view folder, int* column, bool* listed) {
    std::vector<SerialFile> files;
    DigitRunTable table;
    bool sampled = false;
    const auto entries = platform::ListDirectory(folder, u"*.txt");
    if (listed) *listed = entries.has_value();
    for (const platform::DirEntry& e : entries ? *entries : std::vector<platform::DirEntry>{}) {
        if (e.isDirectory) continue;
        files.push_back({e.name, 0});
        if (!sampled) sampled = ParseDigitRuns(e.name, table);
    }
    const int serial = files.empty() ? 0 : ClassifyDigitRuns(table);
    if (column) *column = serial;
    // A name without the chosen run gets 0 and so sorts ahead of the positive numbers.
    for (SerialFile& f : files)
        f.number = FindDigitRun(f.name, serial);
    // The whole number orders (what "次のファイル(&F)" follows), not the five digits shown.
    std::stable_sort(files.begin(), files.end(),
                     [](const SerialFile& a, const SerialFile& b) { return a.number < b.number; });
    return files;
}

std::u16string SerialNumberText(int32_t number) {
    return settings::FormatIntLastDigits(number, 5);
}

} // namespace databases
