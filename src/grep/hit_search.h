// The hit search of a laid-out GrepDocument: page by page and area by area it gathers the visible text
// (the open source line's pieces from earlier areas, the area's own lines, and the lines of later areas
// that finish its last source line), each unit with its source line number, and turns every match of the
// search text, the regular expression (mode 0) or the column conditions (mode 1) into a HitRecord per
// source line with a MatchRange per match. Runs on the master thread inside the ResultList's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "grep/engine/grep_document.h"
#include "grep/result_list.h"
#include "grep/search_dialog_state.h"

namespace grep {

inline constexpr int kSearchDone = 0;
inline constexpr int kSearchRegexFailed = 2;
inline constexpr int kSearchTooManyHits = 3; // the ResultList took no more rows

class HitPrefilter;

struct HitSearchRequest {
    GrepDocument* document = nullptr;
    const SearchDialogState* state = nullptr;
    std::u16string_view path, title, author;
    ResultList* list = nullptr;
    bool gaiji = false, accent = false; // the run's expansion options
    std::function<bool()> cancel;       // polled after every page
    // When set, a regular-expression error is kept here instead of shown (a search off the master
    // thread, whose message the master shows in walk order).
    std::u16string* regexMessage = nullptr;
    // A plain-text search reads only the display lines that may hold the document's line unit.
    const HitPrefilter* prefilter = nullptr;
};

// The box of a regular-expression error, titled "正規表現".
void ShowRegexMessage(const std::u16string& message);

int GrepSearchDocument(const HitSearchRequest& request);
int GrepSearchRecords(const HitSearchRequest& request);

// 0 equal, 1 not equal, 2 greater, 3 greater or equal, 4 less, 5 less or equal (column text OP value),
// both texts padded with blanks to the longer; any other operator is false.
bool GrepCompareStrings(std::u16string_view value, std::u16string_view column, int op);
// The case fold of the plain search: ASCII, Latin-1 and full-width letters to upper case, ÿ to Ÿ.
char16_t FoldSearchUnit(char16_t c);
bool IsWordDelimiter(char16_t c);

} // namespace grep
