// The Direct2D renderer's pictures: decoded through the imaging factory (over the one picture reader),
// drawn as bitmaps of the render target. A GIF, while a slot is free and its frames fit the slots'
// budget, is composed once into an animation slot and drawn from it until the page painter frees the
// slot; the file is not opened again while the slot lives. A picture that does not decode draws nothing
// and the walk moves nothing for it.
#pragma once

#include "platform/dwrite/d2d.h"
#include "platform/image/wic.h"
#include "render/animation_slots.h"
#include "render/image_runs.h"

namespace render {

struct D2DPictureContext {
    platform::dwrite::ID2D1RenderTarget* target = nullptr;
    platform::image::IWICImagingFactory* imaging = nullptr;
    float pixelsPerDip = 1;
    AnimationTable* animations = nullptr; // null: nothing animates
};

// Whether the decoder is of a GIF file.
bool IsGifDecoder(platform::image::IWICBitmapDecoder* decoder);

// Draws the run's picture and gives its place; false when nothing was drawn. A look-ahead run is placed
// by its header, decoded never, and takes no slot. A still picture is kept at the size it was drawn
// (the most recent within a budget) and drawn from there again while its file stays unchanged.
bool DrawImageRunD2D(const D2DPictureContext& context, const PictureRun& run, ImagePlace& place);
// Forgets the kept still pictures.
void ForgetKeptPictures();

} // namespace render
