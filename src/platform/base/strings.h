// UTF-16 text helpers: conversion to and from the UTF-8 that Linux wants at its edges, and bounded
// copies into the fixed char16_t arrays of stored records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Invalid input (bad bytes, truncated sequences, lone surrogates) becomes U+FFFD; never fails.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Length of a NUL-terminated text inside a fixed buffer of `capacity` units; a buffer without a NUL
// counts as full (its last unit is treated as the terminator, see TerminateFixed).
size_t FixedLength(const char16_t* buffer, size_t capacity);
inline std::u16string_view FixedView(std::span<const char16_t> buffer) {
    return {buffer.data(), FixedLength(buffer.data(), buffer.size())};
}
// Writes a NUL at the last unit so that a field read from a file or shared memory is always terminated.
inline void TerminateFixed(std::span<char16_t> buffer) {
    if (!buffer.empty()) buffer[buffer.size() - 1] = 0;
}
// Copies text into a fixed buffer, cutting it to capacity - 1 units and zero-filling the rest.
// Returns false when the text had to be cut.
bool CopyToFixed(std::span<char16_t> buffer, std::u16string_view text);

// Case-insensitive comparison by Unicode simple case folding (as the INI and file-name comparisons do).
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// The leading signed decimal integer (leading blanks and one sign allowed, reading stops at the first
// non-digit), saturated to the int32 range; 0 when there is none.
int32_t ParseLeadingInt(std::u16string_view text);

// ASCII decimal rendering of integers as UTF-16, for the places that build texts of numbers.
std::u16string ToU16(int64_t value);
// ASCII-only UTF-16 from a narrow literal/printf result.
std::u16string AsciiToU16(std::string_view ascii);

} // namespace platform
