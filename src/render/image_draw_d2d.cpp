/*
 * Draws a picture run on a Direct2D target, trying the cheaper routes first. DrawImageRunD2D
 * places a look-ahead run without drawing, then tries the run's animation slot, then the kept
 * scaled bitmap, and only then decodes the file. A decoded GIF may fill a free slot for later
 * calls, and a still picture may enter the kept store, where DrawKeptImage finds it. Each route
 * gets its rectangle from PlaceImage; they differ in where the source size comes from.
 */
#include "render/image_draw_d2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "compose/inline_image.h"
#include "platform/fs/files.h"
#include "render/kept_pictures.h"

namespace render {

namespace dw = platform::dwrite;
namespace img = platform::image;
using platform::ComPtr;
using platform::HRESULT;

namespace {

// Allocated once and never deleted, so static destruction releases no bitmap at exit. Direct2D
// bitmaps are tied to the resources of the target that made them, so the store must be emptied
// before drawing moves to an unrelated target.
KeptPictures<ComPtr<dw::ID2D1Bitmap>>& Kept() {
    static auto* kept = new KeptPictures<ComPtr<dw::ID2D1Bitmap>>;
    return *kept;
}

// Places are in pixels but the target draws in DIPs: at 1.5 pixels per DIP, an edge at 300 becomes
// 200.
dw::D2D1_RECT_F DipsOf(const platform::Rect& r, float ppd) {
    return {r.left / ppd, r.top / ppd, r.right / ppd, r.bottom / ppd};
}

// The whole picture scaled to the pixels it covers: drawn once onto a bitmap of that size as it would
// be drawn on the page, so that drawing the bitmap one to one gives the same pixels.
ComPtr<dw::ID2D1Bitmap> ScaleToDrawnSize(dw::ID2D1RenderTarget* target, dw::ID2D1Bitmap* whole, int32_t w,
                                         int32_t h, float ppd) {
    const dw::D2D1_SIZE_F dips{w / ppd, h / ppd};
    const dw::D2D1_SIZE_U pixels{static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    ComPtr<dw::ID2D1BitmapRenderTarget> layer;
    // Passing both sizes gives the layer exactly w by h pixels while drawing on it still uses
    // DIPs. On failure the empty result makes DrawStillImage draw the unscaled bitmap.
    if (platform::FAILED(target->CreateCompatibleRenderTarget(
            &dips, &pixels, nullptr, dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, layer.Put())))
        return {};
    layer->BeginDraw();
    layer->Clear(nullptr);
    const dw::D2D1_RECT_F all{0, 0, dips.width, dips.height};
    layer->DrawBitmap(whole, &all, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    ComPtr<dw::ID2D1Bitmap> drawn;
    // Errors from the drawing calls since BeginDraw are reported by EndDraw, so it is checked
    // before the bitmap is taken.
    if (platform::FAILED(layer->EndDraw()) || platform::FAILED(layer->GetBitmap(drawn.Put()))) return {};
    return drawn;
}

// Draws frame 0 of the decoder fitted into the run's place.
bool DrawStillImage(const D2DPictureContext& c, img::IWICBitmapDecoder* decoder, const PictureRun& run,
                    ImagePlace& place, bool keep) {
    ComPtr<img::IWICBitmapFrameDecode> frame;
    ComPtr<img::IWICFormatConverter> converter;
    ComPtr<dw::ID2D1Bitmap> bitmap;
    if (decoder->GetFrame(0, frame.Put()) != platform::S_OK || !frame) return false;
    if (c.imaging->CreateFormatConverter(converter.Put()) != platform::S_OK) return false;
    // Converts whatever pixel format the file decodes to into premultiplied BGRA, which Direct2D
    // accepts.
    if (converter->Initialize(frame.Get(), img::GUID_WICPixelFormat32bppPBGRA, img::WICBitmapDitherTypeNone,
                              nullptr, 1.0, img::WICBitmapPaletteTypeMedianCut) != platform::S_OK)
        return false;
    if (c.target->CreateBitmapFromWicBitmap(converter.Get(), nullptr, bitmap.Put()) != platform::S_OK)
        return false;
    const dw::D2D1_SIZE_F size = bitmap->GetSize();
    const int32_t width = static_cast<int32_t>(size.width), height = static_cast<int32_t>(size.height);
    place = PlaceImage(run.line, width, height, run.extent);
    const float ppd = c.pixelsPerDip > 0 ? c.pixelsPerDip : 1.0f;
    const dw::D2D1_RECT_F dest = DipsOf(place.rect, ppd);
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    // The destination is already in page coordinates, so a transform left on the target would
    // displace it. Identity stays set afterwards.
    c.target->SetTransform(&identity);
    const int32_t w = place.rect.right - place.rect.left, h = place.rect.bottom - place.rect.top;
    PictureStamp stamp;
    if (keep && MayKeepPicture(w, h) && PictureFileStamp(run.path, stamp)) {
        if (ComPtr<dw::ID2D1Bitmap> drawn = ScaleToDrawnSize(c.target, bitmap.Get(), w, h, ppd)) {
            c.target->DrawBitmap(drawn.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                                 nullptr);
            // The bitmap is moved away here, so it has to be drawn first. The source size is
            // stored too, which lets DrawKeptImage redo the layout without decoding.
            Kept().Keep({run.path, stamp, width, height, w, h, std::move(drawn)});
            return true;
        }
    }
    c.target->DrawBitmap(bitmap.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    return true;
}

// Draws the kept picture of the run's file when there is one at the size the run draws it.
bool DrawKeptImage(const D2DPictureContext& c, const PictureRun& run, ImagePlace& place) {
    PictureStamp stamp;
    if (!PictureFileStamp(run.path, stamp)) return false;
    const auto kept = Kept().Find(run.path, stamp);
    if (!kept || !kept->drawn) return false;
    const ImagePlace at = PlaceImage(run.line, kept->width, kept->height, run.extent);
    // A picture kept at 300 by 200 is refused when the layout now gives 150 by 100, and the caller
    // decodes the file again. The place is written only after this test passes.
    if (at.rect.right - at.rect.left != kept->drawnWidth || at.rect.bottom - at.rect.top != kept->drawnHeight)
        return false;
    place = at;
    const float ppd = c.pixelsPerDip > 0 ? c.pixelsPerDip : 1.0f;
    const dw::D2D1_RECT_F dest = DipsOf(place.rect, ppd);
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    c.target->SetTransform(&identity);
    c.target->DrawBitmap(kept->drawn.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    return true;
}

// Whether the GIF may be composed: its logical screen is known and not empty, and all its frames fit
// what the other slots leave of the budget.
bool FitsTheBudget(img::IWICBitmapDecoder* decoder, const AnimationTable& table) {
    uint32_t count = 0;
    if (platform::FAILED(decoder->GetFrameCount(&count))) return false;
    ComPtr<img::IWICMetadataQueryReader> reader;
    if (platform::FAILED(decoder->GetMetadataQueryReader(reader.Put())) || !reader) return false;
    int64_t size[2] = {0, 0};
    const char16_t* names[2] = {u"/logscrdesc/Width", u"/logscrdesc/Height"};
    for (int i = 0; i < 2; ++i) {
        img::PropVariant v;
        // A missing value or one of another type leaves 0, which is refused below.
        if (platform::SUCCEEDED(reader->GetMetadataByName(names[i], &v)) && v.vt == img::VT_UI2)
            size[i] = v.uiVal;
        img::PropVariantClear(&v);
    }
    if (size[0] <= 0 || size[1] <= 0) return false;
    // Four bytes a pixel, with each frame charged at the full logical screen: 500 by 400 with 10
    // frames needs 8,000,000 bytes. A frame count of 0 is charged as one.
    return size[0] * size[1] * 4 * std::max<int64_t>(count, 1) <=
           kAnimationByteBudget - AnimationBytesHeld(table);
}

} // namespace

void ForgetKeptPictures() {
    Kept().Clear();
}

bool IsGifDecoder(img::IWICBitmapDecoder* decoder) {
    platform::Guid format{};
    return decoder && platform::SUCCEEDED(decoder->GetContainerFormat(&format)) &&
           format == img::GUID_ContainerFormatGif;
}

bool DrawImageRunD2D(const D2DPictureContext& c, const PictureRun& run, ImagePlace& place) {
    if (run.path.empty()) return false;
    // Handled before the target check, since placing needs neither a target nor a factory.
    if (run.lookAhead) {
        int w = 0, h = 0;
        compose::ProbeInlineImage(run.path, w, h);
        if (w <= 0 || h <= 0) return false;
        place = PlaceImage(run.line, w, h, run.extent);
        return true;
    }
    if (!c.target || !c.imaging) return false;
    SlotLookup look;
    if (c.animations) look = FindAnimationSlot(*c.animations, run.key);
    if (look.found >= 0) {
        AnimationSlot& slot = c.animations->slots[static_cast<size_t>(look.found)];
        place = PlaceImage(run.line, static_cast<int32_t>(slot.logicalWidth),
                           static_cast<int32_t>(slot.logicalHeight), run.extent);
        return DrawAnimationFrame(slot, place.rect, c.target, c.pixelsPerDip);
    }
    if (DrawKeptImage(c, run, place)) return true;
    ComPtr<img::IWICBitmapDecoder> decoder;
    const std::u16string& path = run.path;
    if (c.imaging->CreateDecoderFromFilename(path.c_str(), nullptr, img::GENERIC_READ,
                                             img::WICDecodeMetadataCacheOnLoad,
                                             decoder.Put()) != platform::S_OK ||
        !decoder)
        return false;
    // A GIF may animate, so it is never kept as a still picture.
    const bool gif = IsGifDecoder(decoder.Get());
    // A GIF that fails one of these conditions is still drawn below as its first frame.
    if (c.animations && look.firstFree >= 0 && run.key >= 0 && gif &&
        FitsTheBudget(decoder.Get(), *c.animations)) {
        // This only fills the slot: the current call goes on to draw frame 0, and later calls with
        // the same key find the slot above. If building fails, nothing is drawn.
        if (!BuildAnimation(look.firstFree, run.key, decoder.Get(), c.imaging, c.target, *c.animations))
            return false;
    }
    // Were a GIF kept, DrawKeptImage would answer for it before this point, and it could not take
    // a slot that became free later.
    return DrawStillImage(c, decoder.Get(), run, place, !gif);
}

} // namespace render
