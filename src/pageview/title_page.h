// Roles of the lines of a library title page: which of the recorded title lines names the author.
#pragma once

#include <string>

namespace pageview {

inline constexpr int kNotATitlePage = -2;

// The 0-based index of the author line among count title lines, or kNotATitlePage when the lines do not
// have the shape of a title page. Lines naming a translator, editor or reviser are passed over.
int ParseTitlePageRoles(const std::u16string* lines, int count);

} // namespace pageview
