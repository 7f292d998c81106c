// Hand-off between the window's settings block and the live page and paragraph formats.
#pragma once

namespace settings {
struct WindowSettings;
}
namespace compose {
struct ParagraphFormat;
}

namespace pageview {

struct PageFormat;

// Settings into the format: the paper (the format's own view sizes for the screen and spread choices),
// the margins, pattern, page numbers and print options; then the text area is recomputed.
void ApplyPageFormat(const settings::WindowSettings& ws, PageFormat& format);
// The format back into the settings; a margin pair that leaves no room is stored as 0.5.
void StorePageFormat(settings::WindowSettings& ws, const PageFormat& format);

void ApplyParagraphSettings(const settings::WindowSettings& ws, compose::ParagraphFormat& paragraph);
void StoreParagraphSettings(settings::WindowSettings& ws, const compose::ParagraphFormat& paragraph);

} // namespace pageview
