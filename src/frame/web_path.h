// The web-path test of the search layout, also used by the catalogue's bookshelf.
#pragma once

#include <string_view>

namespace frame {

inline constexpr int kGrepPathPlain = 0, kGrepPathAddress = 1, kGrepPathHtml = 2;
// 1 when the text begins "http" or holds "//", 2 when it ends ".htm" or ".html" (lower case only),
// else 0; texts of 3 units or fewer are 0.
int GrepClassifyWebPath(std::u16string_view text);

} // namespace frame
