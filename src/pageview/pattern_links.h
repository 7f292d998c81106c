// Links found by the link pattern after a layout: every match in the laid-out text becomes a link of
// kind 2 on each display line it covers, across line, area and page breaks.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace pageview {

struct PageView;

struct PatternLinkCount {
    int32_t links = 0;  // matches of which at least one piece was added
    int32_t pieces = 0; // pieces added
};

// Forgets the current search hit, then marks every match of pattern. A pattern that does not compile
// marks nothing, and so does an empty one
// (it would make every character a link). closeRequested (may be empty) is asked after every page and ends
// the walk.
PatternLinkCount MarkPatternLinks(PageView& view, std::u16string_view pattern,
                                  const std::function<bool()>& closeRequested);

// Takes every link MarkPatternLinks made off the lines again (a layout still running draws its first
// pages with their links before it marks the whole document).
void RemovePatternLinks(PageView& view);

} // namespace pageview
