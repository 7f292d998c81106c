// The image file an image note names ("［＃…（name.png…）入る］"), and where it may be read from: a
// plain text's images lie inside its own folder; an imported document's images lie inside the
// importer's work folder. The renderers draw the picture from the same name, so they resolve it here too.
#pragma once

#include <string>
#include <string_view>

#include "compose/display_line.h"

namespace compose {

inline constexpr size_t kMaxImageNameUnits = 255;

struct InlineImageName {
    std::u16string name;  // as written, with "\" turned into "/"
    bool tooLong = false; // over kMaxImageNameUnits units: refused
    // The size the note writes after the name ("横320×縦240"), 0 when it writes none: the room a
    // picture that cannot be read still takes, so that its caption has the width the author meant.
    int32_t noteWidth = 0, noteHeight = 0;
};

// Finds the file name of the note from s ("［") to e ("］"); false when the note names no image.
bool FindInlineImageName(const WorkBuffer& buffer, int s, int e, InlineImageName& out);

// The path the image is read from, or false when the name may not be read (too long, absolute or
// leading out of the document's folder in a plain text; outside the importer's folders in an imported
// document; or the document's own path is not absolute).
bool ResolveInlineImagePath(std::u16string_view documentPath, const InlineImageName& name,
                            std::u16string& path, int (*classifyDocumentPath)(std::u16string_view) = nullptr);

// The image's size in pixels; 0 × 0 when the file cannot be read.
void ProbeInlineImage(const std::u16string& path, int& width, int& height);

// The size an image note lays out with: the picture's own, or the note's when the picture cannot be read
// (a missing or refused file), 0 x 0 when neither is known.
void InlineImageLayoutSize(const InlineImageName& name, const std::u16string* path, int& width, int& height);

} // namespace compose
