// The regular-expression library: Oniguruma over UTF-16LE with the Perl_NG syntax, behind the three
// entry points the searches bind at run time (BoMatch, BRegfree, BRegexpVersion).
//
// What the callers rely on:
//  - BoMatch(pattern, options, textStart, targetStart, targetEnd, flag, slot, message):
//      pattern: the expression, or null to reuse the one compiled into *slot; a pattern (or options)
//        different from the compiled one is compiled anew into the same slot.
//      options: "m" (Perl's multi-line: ^ and $ also match at line breaks) with an optional "i"
//        (ignore case). Oniguruma's own MULTILINE (Perl's dot-all) stays off, so "." never matches LF.
//      textStart: where the text begins; look-behind and ^ see back to it.
//      targetStart, targetEnd: the stretch in which the match must begin; $ and \z see targetEnd as
//        the end of the text.
//      flag: a one-shot hint of the caller; it does not change the result.
//    Returns 1 for a match and sets (*slot)->startp / endp to its start and end, 0 for none, and a
//    negative value with the library's message (in *message when given) for an invalid expression or
//    for a null pattern with nothing compiled. A search that would backtrack beyond the library's
//    bounds (tens of millions of steps) ends negative with kTooComplexMessage.
//    The calls on one slot are one search with one budget: once a call ran out of steps, or the calls
//    together spent a few seconds matching, that call and every later one end with kTooComplexMessage.
//  - BRegfree(slot) frees what a slot holds; null is allowed.
//  - BRegexpVersion() is the library's version text.
// The library counts as missing when REKTA_REGEX_MISSING=1 is in the environment or a test said so:
// LoadRegexLibrary then binds nothing, as when the library cannot be loaded.
#pragma once

#include <chrono>
#include <string>

namespace platform {

inline constexpr char16_t kTooComplexMessage[] =
    u"正規表現がこのテキストには複雑すぎるため、検索を中止しました。";

struct BRegexp {
    const char16_t* startp = nullptr; // the whole match's start in the caller's text
    const char16_t* endp = nullptr;   // and its end
    struct Compiled;
    Compiled* compiled = nullptr;
};

using BoMatchFn = int (*)(const char16_t* pattern, const char16_t* options, const char16_t* textStart,
                          const char16_t* targetStart, const char16_t* targetEnd, int flag, BRegexp** slot,
                          std::u16string* message);
using BRegfreeFn = void (*)(BRegexp* slot);
using BRegexpVersionFn = const char16_t* (*)();

int BoMatch(const char16_t* pattern, const char16_t* options, const char16_t* textStart,
            const char16_t* targetStart, const char16_t* targetEnd, int flag, BRegexp** slot,
            std::u16string* message);
void BRegfree(BRegexp* slot);
const char16_t* BRegexpVersion();

// The bound entry points; all null when the library is missing.
struct RegexLibrary {
    BoMatchFn boMatch = nullptr;
    BRegfreeFn bRegfree = nullptr;
    BRegexpVersionFn bRegexpVersion = nullptr;
};
// Binds the entry points; false (all null) when the library is missing.
bool LoadRegexLibrary(RegexLibrary* out);
// For tests: makes the library missing (true) or present again (false) for later loads; overrides the
// environment.
void SetRegexLibraryMissingForTest(bool missing);
// For tests: the time one search may spend matching (zero: the normal budget again).
void SetRegexTimeBudgetForTest(std::chrono::milliseconds budget);

} // namespace platform
