// The serial number of the texts of a registered folder: of the digit runs in the file names (ASCII
// digits only), the run that counts through the series is chosen from the first ten names listed, and
// every file is numbered by that run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace databases {

inline constexpr int kDigitRunRows = 10, kDigitRunColumns = 10;

struct DigitRunTable {
    std::array<std::array<int32_t, kDigitRunColumns>, kDigitRunRows> values{}; // -1: no run
    int16_t rowCount = 0;
};

// Appends the runs of one name as the next row (a table with no rows is first filled with -1); true
// once the table holds ten rows.
bool ParseDigitRuns(std::u16string_view name, DigitRunTable& table);
// The serial column: the one whose values differ most often from its first value; ties go to the
// lowest column, and fewer than two rows give 0.
int ClassifyDigitRuns(const DigitRunTable& table);
// The value of the n-th run (from 0) of the name: its first 15 digits, saturated at 2147483647; 0 when
// the name has fewer runs.
int32_t FindDigitRun(std::u16string_view name, int n);

// One text of a listed folder with its whole serial number.
struct SerialFile {
    std::u16string name;
    int32_t number = 0;
};
// The "*.txt" files of the folder (no directories), in listing order, numbered by the serial column of
// the first ten, then ordered by number (equal numbers keep the listing order). `column` receives the
// serial column (0 for a folder without texts); `listed` whether the folder could be listed at all.
std::vector<SerialFile> ListSerialFiles(std::u16string_view folder, int* column = nullptr, bool* listed = nullptr);
// The "No." cell of a number: at most its last five digits.
std::u16string SerialNumberText(int32_t number);

} // namespace databases
