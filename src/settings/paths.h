// Path and address helpers the whole viewer shares: the kinds of document paths, folder and name
// splitting, the Style folder, extensions and URL fragments. The separator is '/'.
#pragma once

#include <string>
#include <string_view>

#include "settings/app_settings.h"

namespace settings {

inline constexpr int kPathOther = 0, kPathAddress = 1, kPathHtml = 2, kPathEpub = 3;

// 0 other, 1 address (begins with "http" or holds "//"), 2 HTML (.htm, .html, .xhtml), 3 EPUB.
int ClassifyPath(std::u16string_view text);
// Class 0, at least five units, ending in .zip (any case).
bool IsZipPath(std::u16string_view text);
bool IsTxtPath(std::u16string_view text);
// The INI path up to and including its last '/'; empty without one.
std::u16string GetProgramFolder(const AppSettings& app);
// Folder before the last '/' (without it) and the name after it; no '/' gives an empty folder.
void SplitFolderAndName(std::u16string_view path, std::u16string& folder, std::u16string& name);
// Program folder + "Style", or with the pattern flag the search pattern "Style/*.syl".
std::u16string MakeStyleFolderPath(bool pattern, const AppSettings& app);
// Cuts the path at its last '.'; a path whose only point is its first unit, or without one, stays whole.
std::u16string StripExtension(std::u16string_view path);
// The fragment after the last '#' met before any '.' or '/' (one trailing '/' ignored); false when none
// or longer than 998 units.
bool GetUrlFragment(std::u16string_view address, std::u16string& fragment);
// For an address: cuts at that '#' (and the trailing '/'); false when there is none.
bool StripUrlFragment(std::u16string& address);

} // namespace settings
