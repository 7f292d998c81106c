// FileTypePatterns: the file-type field of a search dialog as up to 200 patterns (the regular-expression
// form of each word: "*" as ".*", "?" as ".", "$ + . ^" literal, brackets and braces escaped), and the
// matcher a run compiles from them once, which accepts a whole file name ignoring case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grep {

inline constexpr int kMaxFileTypePatterns = 200;

// Slots past the last word are empty; words after the 200th are ignored.
using FileTypePatterns = std::array<std::u16string, kMaxFileTypePatterns>;

// False when the text holds "/", ":", "<", ">", "\" or "|" (the patterns built so far stay) or ends
// inside double quotes. Blanks separate words outside quotes.
bool BuildFileTypePatterns(std::u16string_view field, FileTypePatterns& patterns);

// The patterns compiled for one run.
class FileNameMatcher {
public:
    explicit FileNameMatcher(const FileTypePatterns& patterns);
    bool Matches(std::u16string_view name) const;
    bool Empty() const { return patterns_.empty(); }

private:
    // One element of a pattern: any run of units, any one unit, or one literal unit (case-folded).
    struct Token {
        enum Kind : uint8_t { AnyRun, AnyOne, Literal } kind;
        char16_t unit;
    };
    std::vector<std::vector<Token>> patterns_;
};

} // namespace grep
