// ConverterState: what one document's walk carries across its levels, kept in the document's host. The
// reset before each document sets the first eleven fields; the style buffers keep what the last element
// whose style was read left in them (a closing test sees a descendant's values).
#pragma once

#include <cstdint>
#include <string>

namespace import {

inline constexpr int16_t kLastEmittedImage = 6;
inline constexpr int16_t kLastEmittedBreak = 27;
inline constexpr int16_t kLastEmittedText = 28;
inline constexpr uint16_t kParagraphStart = 65535;

struct ConverterState {
    int16_t headingDepth = 0; // single-line headings open: a BR writes nothing
    int16_t preDepth = 0;     // PRE open: text raw, styles not read
    int16_t lastEmitted = 0;  // 6 image, 27 a line break of BR, TR or P, 28 text, -1 another element
    int16_t blockBreak = 0;   // 2 a DIV broke the line at its start, 1 a block end broke it
    uint16_t paragraphState = 0;
    int32_t indentLeft = 0, indentRight = 0, indentFirst = 0, alignRight = 0, lineWidth = 0;
    int32_t siteCode = 0; // SiteKind of the document
    // Style values of the element read last, at most 99 characters each.
    std::u16string marginTop, marginBottom, marginLeft, marginRight, textIndent, textAlign, width, fontSize;
    std::u16string noteBuffer; // an indent or size note being built; a gaiji picture's text
};

// The reset before a document: lastEmitted -1, paragraphState 65535, everything else of the eleven 0
// (siteCode is set by the conversion start).
void ResetConverterState(ConverterState& s);

} // namespace import
