// Small text functions around the notes of annotated text ("［＃" … "］", ruby "｜" "《" "》") shared by
// the composer, the renderers, extraction, search and the readers' title building.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The plain text of a stretch: ruby readings, "｜" and notes left out, gaiji notes resolved into the
// character that replaces their introducer. With keepUnresolved an unresolved gaiji note stays as text
// behind its introducer. Writes at most count units to out; returns the output length.
uint16_t StripAnnotations(const char16_t* src, int16_t count, char16_t* out, bool keepUnresolved);
std::u16string StripAnnotations(std::u16string_view src, bool keepUnresolved = false);

// "底本では" (and "「" … "」" with quote) followed by the quoted text with its gaiji notes resolved;
// other notes and ruby stay as they are. out must hold count + 7 units. Returns the output length.
int ResolveTeihonNote(const char16_t* src, int count, char16_t* out, bool quote);

// Reads "第3水準P-R-C" / "第4水準P-R-C" inside the note's first bracket (note given from its "［").
// Returns 1 with plane 3 or 4, the row's index in its table and the cell; else 0 (plane 0).
int ParseJisPlaneNote(const char16_t* note, int count, int16_t* plane, int16_t* rowIndex, int16_t* cell);

// Reads a code point after "U+", "U-", "UCS-" or "unicode": units[0] and units[1] (0 unless the code
// point needs a surrogate pair). Returns 1 when found, 0 otherwise (also for six or more digits).
int ParseUnicodeNote(const char16_t* note, int count, uint16_t units[2]);
// The words a code-point note names its code after.
inline constexpr std::u16string_view kUnicodeNotePrefixes[] = {u"U+", u"U-", u"UCS-", u"unicode"};

// When buffer[index] ends an accent sequence (a letter and an ASCII mark, e.g. "e'"), its first unit
// becomes the accented letter and the rest U+200B; returns 1 then, else 0.
int ApplyCombiningSequence(char16_t* buffer, int index);
// The text with each accent section ("〔" … "〕", at most to the line end) as the reader sees it: a
// section whose letters combine loses its brackets; any other stays as written.
std::u16string ResolveAccentSections(std::u16string_view text);

// The accented letter an Aozora name of the accent-sequence table gives ("グレーブアクセント付きA" -> À,
// "アキュートアクセント付きE小文字" -> é, "逆感嘆符" -> ¡); 0 for any other name. Other names:
// CombiningSequenceTable (the rows looked up by name).
char16_t AccentedLetterByName(std::u16string_view name);

// 0-8 for the digits 1-9 in ASCII, full width or kanji; 9 for anything else.
int DigitToIndex(char16_t c);

// 2 when units[0..k] (trailing CR and LF skipped) are all "-" and k >= 9; else 1.
int ClassifyDashLine(const char16_t* units, int k);

// Replaces the file part of path (after its last '/') by fileName, into out of 512 units (terminated).
int JoinWithDirectoryOf(const char16_t* path, const char16_t* fileName, char16_t* out);

} // namespace text
