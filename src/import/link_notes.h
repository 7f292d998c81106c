// Links, anchors, labels and pictures: ids become label notes, A elements link and anchor notes, IMG
// elements picture notes or gaiji characters. A label of a book's element is its document's file name,
// "$" and the id ("chap01.xhtml$note3"); the web walk writes the id alone.
//
// Notes: "［＃a href=0#" target "］" a link inside the book or page, "［＃a href=1" address "］" another page
// of the same web work, "［＃a href=2" address "］" any other link, each closed by "［＃a href終わり］";
// "［＃a name=" name "］" … "［＃a name終わり］" an anchor; "［＃（" path "）入る］" a picture. A picture is
// written only when its file is in the download cache or, in a book, is a local file; an id, name or
// target holding a note bracket writes no note (its text is still written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/html/html_node.h"

namespace import {

struct WalkContext;

enum AnchorKind : int { kAnchorNone = 0, kAnchorLink = 1, kAnchorName = 2 };

std::u16string FormatFileLabel(int n);
// Compares a book document's path with a file address after its "file://": escapes count as what they
// stand for; true when the path ends where the address ends or reaches a "#".
bool MatchAnchorName(std::u16string_view entry, std::u16string_view url);
// Whether the link leads to another page of the same web work: it shares the host and every path
// segment but the last with the document (site 3 deeper than 3 shared "/", site 5 than 4, site 4 not
// ending in "/").
bool IsSameWorkLink(std::u16string_view documentUrl, std::u16string_view linkUrl, int32_t siteCode);
// The download cache's file of an address; false (out empty) when it has none or its name is too long.
bool GetCachedUrlFile(std::u16string_view url, std::u16string& out, uint32_t& lastError);
bool StartsWithText(std::u16string_view text, std::u16string_view prefix);

// The A element's opening; false when a site rule drops it (no children, no closing).
bool OpenLink(WalkContext& w, const platform::html::HtmlNode& a, int& anchorKind);
void CloseLink(WalkContext& w, int anchorKind);
// The IMG element, at its closing: a gaiji character or note, or a picture note.
void WriteImage(WalkContext& w, const platform::html::HtmlNode& img);

} // namespace import
