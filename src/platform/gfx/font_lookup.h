// Face lookup: Windows face names resolve through fontconfig and our alias file fonts.conf (found beside
// the executable, else in the source tree) to installed font files. A leading '@' names the vertical
// variant of a face and is stripped before lookup. An unknown name resolves to a Japanese face (one that
// has kana), never to a face without them. EnumerateFaces lists every face once per script it covers,
// with the script names of the font dialog ("日本語", "欧文", …), and the '@' faces of CJK fonts apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/log_font.h"

namespace platform::gfx {

struct ResolvedFace {
    std::string file;         // font file path (UTF-8)
    int index = 0;            // face index inside the file
    std::u16string family;    // family name of the face found (its first name)
    int weight = 400;         // weight of the face found (100..900)
    bool italic = false;      // the face found is italic or oblique
    bool exactFamily = false; // the name (or its alias) named this family; false = fallback
};

// Starts reading the font configuration on a thread of its own, so that a program's start overlaps it
// with its other work (the first lookup waits for it to finish), and then resolving the faces the alias
// file names.
void LoadFontLookupAhead();

// Resolves a face name (with or without '@') at the requested weight and italic.
ResolvedFace ResolveFace(std::u16string_view faceName, int weight, bool italic);

// Faces that have a glyph for code point cp, best first, for fallback when a face lacks a character.
ResolvedFace ResolveFallbackFace(char32_t cp, int weight, bool italic);

// The path of the alias file in use ("" when none was found).
std::string FontsConfPath();
// The alias file for a program in this folder: beside it, in the build's bin folder, else the source
// tree's ("" when none), whatever the working folder.
std::string FindFontsConf(const std::string& programFolder);

// Windows charset values of the scripts the font dialog lists.
inline constexpr uint8_t kSymbolCharset = 2;
inline constexpr uint8_t kJohabCharset = 130;
inline constexpr uint8_t kGreekCharset = 161;
inline constexpr uint8_t kTurkishCharset = 162;
inline constexpr uint8_t kVietnameseCharset = 163;
inline constexpr uint8_t kHebrewCharset = 177;
inline constexpr uint8_t kArabicCharset = 178;
inline constexpr uint8_t kBalticCharset = 186;
inline constexpr uint8_t kRussianCharset = 204;
inline constexpr uint8_t kThaiCharset = 222;
inline constexpr uint8_t kEastEuropeCharset = 238;

// Japanese script name of a charset ("日本語" for 128, "欧文" for 0, …); empty for an unknown charset.
std::u16string_view ScriptNameOfCharset(uint8_t charset);

struct FaceEntry {
    std::u16string faceName; // as GDI lists it; vertical faces begin with '@'
    std::u16string script;   // Japanese script name, e.g. u"日本語"
    uint8_t charSet = 0;     // Windows charset value of that script
    bool vertical = false;
    int weight = 400;
};

// Every installed family (and every alias of fonts.conf whose target is installed), once per script it
// covers by its OS/2 code-page bits, and again with '@' for families that cover a CJK script. Sorted by
// face name, then charset. Computed once per process.
const std::vector<FaceEntry>& EnumerateFaces();

} // namespace platform::gfx
