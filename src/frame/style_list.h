// The style box of the search and catalogue programs: the style files ("*.syl") in the Style folder
// beside the viewer's INI file.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/handles.h"

namespace frame {

// The viewer INI's folder + "Style/*.syl". A folder that leaves no room in 512 units is refused: false
// and an empty mask.
bool GrepBuildStyleFileMask(std::u16string_view viewerIniPath, std::u16string& mask);

// Fills a style box with the style files beside the viewer's INI file (names without extension, in
// listing order) and selects styleName; a name not listed becomes the first listed one, or empty.
void FillStyleComboBox(platform::WindowHandle box, platform::WindowHandle owner,
                       std::u16string_view viewerIniPath, std::u16string& styleName);

} // namespace frame
