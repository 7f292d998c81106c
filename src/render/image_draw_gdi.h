// The GDI renderer's picture: loaded through GDI+ (first frame of a GIF), fitted and placed by
// PlaceImage and drawn into its rectangle. A picture that does not load is 0 x 0: nothing shows, and
// the walk still moves by that 0 and keeps the record, so a caption under it is written.
#pragma once

#include "platform/gfx/gdi.h"
#include "render/image_runs.h"

namespace render {

// Always draws what it can and returns the place; a look-ahead run is placed by its header only.
// A picture is kept at the size it was drawn (the most recent within a budget) and drawn from there
// again while its file stays unchanged.
ImagePlace DrawImageRunGdi(platform::gfx::HDC dc, const PictureRun& run);
// Forgets the kept pictures.
void ForgetKeptGdiPictures();

} // namespace render
