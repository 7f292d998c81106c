// Records of an open EPUB book's table of contents, filled by the annotation recogniser while the book is
// laid out and read by the page view after pagination; the EPUB importer sets the switches and empties
// the lists and the map when it opens a book. Other names: `EpubDocumentFlag` (NavigationMode),
// `EpubVersion3Flag` (Epub3Navigation), `InNavigationPageFlag` (InsideNavigationPage), `navTargets` and
// `navTitles` (the EpubNavEntry lists), `LinkTargetMap` (AnchorPositionMap).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "text/text_position.h"

namespace compose {

// On while an EPUB book is open.
inline bool NavigationMode = false;
// On when the book's table of contents is its navigation page (an EPUB 3 book).
inline bool Epub3Navigation = false;
// Set and cleared by the label notes that bracket the navigation page.
inline bool InsideNavigationPage = false;

// One pair of a link target and a link title per table-of-contents entry, in order.
struct EpubNavEntryLists {
    std::vector<std::u16string> navTargets;
    std::vector<std::u16string> navTitles;
};
inline EpubNavEntryLists EpubNavEntries;

// Label id -> position of its label note; a later note with the same id replaces the value.
inline std::unordered_map<std::u16string, text::TextPosition> AnchorPositionMap;

// Clears the page switch, both lists and the map (the importer does this when it opens a book).
inline void ClearNavigationRecords() {
    InsideNavigationPage = false;
    EpubNavEntries.navTargets.clear();
    EpubNavEntries.navTitles.clear();
    AnchorPositionMap.clear();
}

} // namespace compose
