// Character-type flags per UTF-16 unit (GetStringTypeEx with CT_CTYPE3), from ICU properties:
//  - kC3FullWidth for East Asian width W and F, and A (ambiguous, wide in Japanese text such as ①, ‖, −);
//    kC3HalfWidth for Na and H and for neutral characters;
//  - kC3Hiragana / kC3Katakana by script; the prolonged sound mark ー and the voiced marks ゛ ゜ and
//    their combining forms are both;
//  - kC3Ideograph for Unified_Ideograph and Ideographic (〆, 〇, compatibility ideographs such as 﨑);
//  - kC3Symbol for punctuation and symbols (general categories P* and S*);
//  - kC3NonSpacing for Mn and Me, kC3VowelMark for Mc, kC3Diacritic for the Diacritic property;
//  - kC3Alpha for Alphabetic; each surrogate unit gets only its surrogate flag.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint16_t kC3NonSpacing = 0x0001;
inline constexpr uint16_t kC3Diacritic = 0x0002;
inline constexpr uint16_t kC3VowelMark = 0x0004;
inline constexpr uint16_t kC3Symbol = 0x0008;
inline constexpr uint16_t kC3Katakana = 0x0010;
inline constexpr uint16_t kC3Hiragana = 0x0020;
inline constexpr uint16_t kC3HalfWidth = 0x0040;
inline constexpr uint16_t kC3FullWidth = 0x0080;
inline constexpr uint16_t kC3Ideograph = 0x0100;
inline constexpr uint16_t kC3Kashida = 0x0200;
inline constexpr uint16_t kC3Lexical = 0x0400;
inline constexpr uint16_t kC3HighSurrogate = 0x0800;
inline constexpr uint16_t kC3LowSurrogate = 0x1000;
inline constexpr uint16_t kC3Alpha = 0x8000;

uint16_t CharTypeCtype3(char16_t unit);
// One flag word per unit into types; false (nothing written) for an empty or null buffer.
bool GetStringTypeCtype3(const char16_t* src, int count, uint16_t* types);

} // namespace platform
