#include "render/image_draw_d2d.h"

#include <algorithm>
#include <cmath>

#include "compose/inline_image.h"

namespace render {

namespace dw = platform::dwrite;
namespace img = platform::image;
using platform::ComPtr;
using platform::HRESULT;

namespace {

// Draws frame 0 of the decoder fitted into the run's place.
bool DrawStillImage(const D2DPictureContext& c, img::IWICBitmapDecoder* decoder, const PictureRun& run,
                    ImagePlace& place) {
    ComPtr<img::IWICBitmapFrameDecode> frame;
    ComPtr<img::IWICFormatConverter> converter;
    ComPtr<dw::ID2D1Bitmap> bitmap;
    if (decoder->GetFrame(0, frame.Put()) != platform::S_OK || !frame) return false;
    if (c.imaging->CreateFormatConverter(converter.Put()) != platform::S_OK) return false;
    if (converter->Initialize(frame.Get(), img::GUID_WICPixelFormat32bppPBGRA, img::WICBitmapDitherTypeNone,
                              nullptr, 1.0, img::WICBitmapPaletteTypeMedianCut) != platform::S_OK)
        return false;
    if (c.target->CreateBitmapFromWicBitmap(converter.Get(), nullptr, bitmap.Put()) != platform::S_OK)
        return false;
    const dw::D2D1_SIZE_F size = bitmap->GetSize();
    place =
        PlaceImage(run.line, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height), run.extent);
    const float ppd = c.pixelsPerDip > 0 ? c.pixelsPerDip : 1.0f;
    const dw::D2D1_RECT_F dest{place.rect.left / ppd, place.rect.top / ppd, place.rect.right / ppd,
                               place.rect.bottom / ppd};
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    c.target->SetTransform(&identity);
    c.target->DrawBitmap(bitmap.Get(), &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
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
        if (platform::SUCCEEDED(reader->GetMetadataByName(names[i], &v)) && v.vt == img::VT_UI2)
            size[i] = v.uiVal;
        img::PropVariantClear(&v);
    }
    if (size[0] <= 0 || size[1] <= 0) return false;
    return size[0] * size[1] * 4 * std::max<int64_t>(count, 1) <=
           kAnimationByteBudget - AnimationBytesHeld(table);
}

} // namespace

bool IsGifDecoder(img::IWICBitmapDecoder* decoder) {
    platform::Guid format{};
    return decoder && platform::SUCCEEDED(decoder->GetContainerFormat(&format)) &&
           format == img::GUID_ContainerFormatGif;
}

bool DrawImageRunD2D(const D2DPictureContext& c, const PictureRun& run, ImagePlace& place) {
    if (run.path.empty()) return false;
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
    ComPtr<img::IWICBitmapDecoder> decoder;
    const std::u16string& path = run.path;
    if (c.imaging->CreateDecoderFromFilename(path.c_str(), nullptr, img::GENERIC_READ,
                                             img::WICDecodeMetadataCacheOnLoad,
                                             decoder.Put()) != platform::S_OK ||
        !decoder)
        return false;
    if (c.animations && look.firstFree >= 0 && run.key >= 0 && IsGifDecoder(decoder.Get()) &&
        FitsTheBudget(decoder.Get(), *c.animations)) {
        if (!BuildAnimation(look.firstFree, run.key, decoder.Get(), c.imaging, c.target, *c.animations))
            return false;
    }
    return DrawStillImage(c, decoder.Get(), run, place);
}

} // namespace render
