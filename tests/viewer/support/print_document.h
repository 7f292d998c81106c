// A document of some twenty A4 pages (vertical writing, large type) for the page setup and print tests.
#pragma once

#include <string>

namespace testviewer {

// UTF-8 with BOM: a title, an author, ten chapters with headings, 120 numbered paragraphs.
std::string TwentyPageDocument();

} // namespace testviewer
