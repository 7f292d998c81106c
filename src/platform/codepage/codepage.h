// Code-page conversion: MultiByteToWideChar / WideCharToMultiByte for 932, 949, 1252, 65000 and 65001,
// and the MLang-style converters of 51932 (EUC-JP) and 50221 (JIS) whose state word the caller keeps.
//
// Decoding (flags 0 semantics, never fails on bad bytes, never truncates):
//  - 932 (Windows-31J, from ICU's windows-31j table, NEC row 13, NEC-selected and IBM extensions,
//    user-defined area as U+E000-E757). Bytes it leaves undefined map as Windows maps them: 80 -> U+0080,
//    A0 -> U+F8F0, FD/FE/FF -> U+F8F1..F8F3. A defined lead with a valid trail but no character gives
//    U+30FB; a lead whose next byte is no trail gives U+30FB and the next byte is read on its own; a lead
//    at the end of the input gives U+30FB.
//  - 949 (UHC, ICU's windows-949): the same rules, with '?' (U+003F) as the substitute.
//  - 1252: ICU's windows-1252; 81, 8D, 8F, 90, 9D give the control characters of the same value.
//  - 65001: one unit per character, two for a four-byte one. Every sequence that is well-shaped by lead
//    and continuation count (lead C2-DF/E0-EF/F0-F7 with 1/2/3 bytes 80-BF) but not valid UTF-8
//    (overlong, surrogate, above U+10FFFF) gives exactly one U+FFFD; a bad lead gives one U+FFFD per byte;
//    a lead cut short by a byte that is no continuation gives one U+FFFD per byte consumed and that byte is
//    read again.
// Encoding: no best-fit mappings; a character the code page cannot hold becomes '?' (UTF-8: a lone
// surrogate becomes U+FFFD) and is counted in *substituted. 65000 writes UTF-7 with the RFC 2152 direct
// and optional direct characters unencoded (except '+', written "+-"), each call ending its base64 run.
//
// 51932 is Windows' EUC-JP: the JIS X 0208 rows with the Windows-31J mapping (〜 FF5E, − FF0D, ‖ 2225,
// ¬ FFE2), NEC row 13 (lead AD) and the NEC-selected IBM extensions (leads F9-FC), half-width katakana as
// 8E xx. JIS X 0212 (8F xx yy) and leads outside those rows give U+30FB. Characters only in the IBM
// extension rows are written as their NEC-selected codes.
// 50221 is ISO-2022-JP with ESC ( I half-width katakana, first bytes 7F-97 read as the Windows-31J
// extension rows; the same mapping as 51932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t kCodePageShiftJis = 932;
inline constexpr uint32_t kCodePageUhc = 949;
inline constexpr uint32_t kCodePageWindows1252 = 1252;
inline constexpr uint32_t kCodePageUtf7 = 65000;
inline constexpr uint32_t kCodePageUtf8 = 65001;
inline constexpr uint32_t kCodePageEucJp = 51932;
inline constexpr uint32_t kCodePageJis = 50221;

// Returns the number of units written, or with dstCap 0 the number needed. 0 with the last error
// kErrorInvalidParameter for an unknown code page, kErrorInsufficientBuffer when dst is too small.
int MultiByteToWideChar(uint32_t codePage, const char* src, int srcLen, char16_t* dst, int dstCap);
// Returns the number of bytes written, or with dstCap 0 the number needed (0 and last error as above).
int WideCharToMultiByte(uint32_t codePage, const char16_t* src, int srcLen, char* dst, int dstCap,
                        int* substituted = nullptr);

// MLang's calls for 51932 and 50221. *mode is the conversion state (0 = start): for 50221 it carries the
// shift state from call to call; a caller that starts a new file or export sets it to 0. *srcLen is the
// input length (the input may hold 00); with dst null only *dstLen is computed. Returns 0 (S_OK), or
// a non-zero code for an unknown code page or a too small buffer.
int ConvertINetMultiByteToUnicode(uint32_t* mode, uint32_t codePage, const char* src, int* srcLen,
                                  char16_t* dst, int* dstLen);
int ConvertINetUnicodeToMultiByte(uint32_t* mode, uint32_t codePage, const char16_t* src, int* srcLen,
                                  char* dst, int* dstLen, int* substituted = nullptr);
// The bytes that bring a 50221 stream back to ASCII (ESC ( B) when *mode is in another state; resets it.
std::string FinishINetMultiByte(uint32_t* mode, uint32_t codePage);

} // namespace platform
