// The search requests that the search program hands to a viewer window through the registry's mailbox.
// Both are laid out byte for byte as the search program writes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace settings {

// Array sizes in the two blocks, text capacities counted in 16-bit units. Changing one moves the
// fields behind its array, which the asserts below reject.
inline constexpr int kFindRequestTextCapacity = 30001;
inline constexpr int kColumnRegexRows = 10;
inline constexpr int kColumnNumberRows = 6;
inline constexpr int kColumnTextRows = 4;
inline constexpr int kColumnPatternCapacity = 1025;
inline constexpr int kColumnNumberValueCapacity = 33;
inline constexpr int kColumnTextValueCapacity = 1025;

// Fixed arrays and single bytes without pointers, so the block means the same in whichever process
// its bytes are copied to.
struct FindRequest {
    // 30001 units of two bytes end at 60002, where the flag bytes begin.
    char16_t searchText[kFindRequestTextCapacity];
    uint8_t WordUnit;
    uint8_t Uppercase;
    uint8_t RegularExpression;
    uint8_t Aozora; // the searching program's annotation processing
    uint8_t FindOptionGaiji;
    uint8_t FindOptionAccent;
    uint8_t IgnoredNote;
    // The seven flags end at 60009; this byte fills the block to 60010, which would otherwise be
    // unnamed padding from the 2-byte alignment.
    uint8_t reserved;
};
// The build stops here when a field is added, resized or moved, because the other program would
// then write to different places.
static_assert(sizeof(FindRequest) == 60010);
static_assert(alignof(FindRequest) == 2);
static_assert(offsetof(FindRequest, WordUnit) == 60002);
static_assert(offsetof(FindRequest, Uppercase) == 60003);
static_assert(offsetof(FindRequest, RegularExpression) == 60004);
static_assert(offsetof(FindRequest, Aozora) == 60005);
static_assert(offsetof(FindRequest, FindOptionGaiji) == 60006);
static_assert(offsetof(FindRequest, FindOptionAccent) == 60007);
static_assert(offsetof(FindRequest, IgnoredNote) == 60008);

// The conditions of a record search without the dialog's invalid-entry flags. Operators: 0 equal,
// 1 not equal, 2 greater, 3 greater or equal, 4 less, 5 less or equal.
struct ColumnFindRequest {
    // Index i in each regex array belongs to the same condition. These ten bytes are followed by
    // two of padding, so that the 32-bit columns start at 12.
    uint8_t regexEnabled[kColumnRegexRows];
    int32_t regexColumn[kColumnRegexRows];
    char16_t regexPattern[kColumnRegexRows][kColumnPatternCapacity];
    // The six bytes end at 20558; two bytes of padding bring numberColumn to 20560.
    uint8_t numberEnabled[kColumnNumberRows];
    int32_t numberColumn[kColumnNumberRows];
    int32_t numberLength[kColumnNumberRows];
    // 6 rows of 33 units take 396 bytes, from 20608 to 21004.
    char16_t numberValue[kColumnNumberRows][kColumnNumberValueCapacity];
    int16_t numberOperator[kColumnNumberRows];
    // Four bytes from 21016 end exactly at 21020, so no padding precedes textColumn.
    uint8_t textEnabled[kColumnTextRows];
    int32_t textColumn[kColumnTextRows];
    int32_t textLength[kColumnTextRows];
    char16_t textValue[kColumnTextRows][kColumnTextValueCapacity];
    int16_t textOperator[kColumnTextRows];
    // The last four bytes, 29260 to 29263, make the size 29264, a multiple of the 4-byte
    // alignment, so nothing is padded at the end.
    uint8_t Aozora;
    uint8_t FindOptionGaiji;
    uint8_t FindOptionAccent;
    uint8_t IgnoredNote;
};
static_assert(sizeof(ColumnFindRequest) == 29264);
static_assert(alignof(ColumnFindRequest) == 4);
static_assert(offsetof(ColumnFindRequest, regexEnabled) == 0);
static_assert(offsetof(ColumnFindRequest, regexColumn) == 12);
static_assert(offsetof(ColumnFindRequest, regexPattern) == 52);
static_assert(offsetof(ColumnFindRequest, numberEnabled) == 20552);
static_assert(offsetof(ColumnFindRequest, numberColumn) == 20560);
static_assert(offsetof(ColumnFindRequest, numberLength) == 20584);
static_assert(offsetof(ColumnFindRequest, numberValue) == 20608);
static_assert(offsetof(ColumnFindRequest, numberOperator) == 21004);
static_assert(offsetof(ColumnFindRequest, textEnabled) == 21016);
static_assert(offsetof(ColumnFindRequest, textColumn) == 21020);
static_assert(offsetof(ColumnFindRequest, textLength) == 21036);
static_assert(offsetof(ColumnFindRequest, textValue) == 21052);
static_assert(offsetof(ColumnFindRequest, textOperator) == 29252);
static_assert(offsetof(ColumnFindRequest, Aozora) == 29260);
static_assert(offsetof(ColumnFindRequest, FindOptionGaiji) == 29261);
static_assert(offsetof(ColumnFindRequest, FindOptionAccent) == 29262);
static_assert(offsetof(ColumnFindRequest, IgnoredNote) == 29263);

} // namespace settings
