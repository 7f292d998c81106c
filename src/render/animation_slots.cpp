/*
 * Composes an animated GIF into full-screen bitmaps ahead of time, so that painting is one bitmap
 * draw and stepping only changes an index. A slot of the table is looked up by key, filled by
 * BuildAnimation, painted by DrawAnimationFrame and moved on by AdvanceAnimationFrames with a tick
 * count. The slots and the timer flag live in the caller's AnimationTable; nothing is kept here
 * between calls. The bitmaps are created from the render target given to BuildAnimation, so the
 * slots have to be freed and built again when that target is replaced.
 */
#include "render/animation_slots.h"

#include <algorithm>

#include "platform/ui/message_loop.h"

namespace render {

namespace dw = platform::dwrite;
namespace img = platform::image;
using platform::ComPtr;
using platform::HRESULT;

namespace {

// Bytes of one composed frame of a w x h logical screen.
int64_t FrameBytes(float w, float h) {
    // Each side is cut to whole pixels and widened before multiplying, so a large screen does not
    // overflow 32 bits. At 4 bytes a pixel, 640 x 480 gives 1,228,800.
    return static_cast<int64_t>(w) * static_cast<int64_t>(h) * 4;
}

// Writes out only when the entry exists and has exactly the 16-bit type; otherwise the caller's
// default stays in place.
bool ReadUi2(img::IWICMetadataQueryReader* reader, const char16_t* name, uint16_t& out) {
    img::PropVariant v;
    const bool ok = platform::SUCCEEDED(reader->GetMetadataByName(name, &v)) && v.vt == img::VT_UI2;
    if (ok) out = v.uiVal;
    // Cleared on the failing path too, because a value of an unexpected type may own memory.
    img::PropVariantClear(&v);
    return ok;
}

// The 8-bit counterpart of ReadUi2, with the same rule that out is untouched on failure.
bool ReadUi1(img::IWICMetadataQueryReader* reader, const char16_t* name, uint8_t& out) {
    img::PropVariant v;
    const bool ok = platform::SUCCEEDED(reader->GetMetadataByName(name, &v)) && v.vt == img::VT_UI1;
    if (ok) out = v.bVal;
    img::PropVariantClear(&v);
    return ok;
}

// The initial values are what a frame without readable metadata gets: the default delay, no
// disposal step and a place at the top left corner.
struct FrameMetadata {
    int32_t delay = kDefaultFrameDelayMs;
    uint8_t disposal = 0;
    uint16_t left = 0, top = 0;
};

FrameMetadata ReadFrameMetadata(img::IWICBitmapFrameDecode* frame) {
    FrameMetadata m;
    ComPtr<img::IWICMetadataQueryReader> reader;
    if (platform::FAILED(frame->GetMetadataQueryReader(reader.Put())) || !reader) return m;
    uint16_t delay = 0;
    // GIF counts delays in hundredths of a second, so 7 becomes 70 ms. A stored 0 keeps the
    // default instead of making the frame due at every tick.
    if (ReadUi2(reader.Get(), u"/grctlext/Delay", delay) && delay != 0) m.delay = int32_t{delay} * 10;
    ReadUi1(reader.Get(), u"/grctlext/Disposal", m.disposal);
    ReadUi2(reader.Get(), u"/imgdesc/Left", m.left);
    ReadUi2(reader.Get(), u"/imgdesc/Top", m.top);
    return m;
}

// At 96 DPI one drawing unit is one pixel. Copying from a render target converts no pixel formats,
// so this format has to match that of the canvas.
dw::D2D1_BITMAP_PROPERTIES FrameBitmapProperties() {
    return {{dw::DXGI_FORMAT_B8G8R8A8_UNORM, dw::D2D1_ALPHA_MODE_PREMULTIPLIED}, 96.0f, 96.0f};
}

// A bitmap holding what the composition target shows now.
HRESULT Snapshot(dw::ID2D1RenderTarget* target, dw::ID2D1BitmapRenderTarget* canvas,
                 ComPtr<dw::ID2D1Bitmap>& out) {
    const dw::D2D1_BITMAP_PROPERTIES props = FrameBitmapProperties();
    HRESULT hr = target->CreateBitmap(canvas->GetPixelSize(), nullptr, 0, &props, out.Put());
    if (platform::FAILED(hr)) return hr;
    const dw::D2D1_POINT_2U origin{0, 0};
    hr = out->CopyFromRenderTarget(&origin, canvas, nullptr);
    // A bitmap whose copy failed has no usable content, so it is dropped and callers can test the
    // pointer alone.
    if (platform::FAILED(hr)) out.Reset();
    return hr;
}

// Converts one frame into a bitmap of the render target.
HRESULT FrameBitmap(img::IWICImagingFactory* factory, img::IWICBitmapFrameDecode* frame,
                    dw::ID2D1RenderTarget* target, ComPtr<dw::ID2D1Bitmap>& out) {
    ComPtr<img::IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.Put());
    // GIF frames are palettised, which Direct2D bitmaps cannot hold, so the frame passes through a
    // premultiplied BGRA conversion first. The first failing step decides the result.
    if (platform::SUCCEEDED(hr))
        hr = converter->Initialize(frame, img::GUID_WICPixelFormat32bppPBGRA, img::WICBitmapDitherTypeNone,
                                   nullptr, 1.0, img::WICBitmapPaletteTypeMedianCut);
    if (platform::SUCCEEDED(hr)) hr = target->CreateBitmapFromWicBitmap(converter.Get(), nullptr, out.Put());
    return hr;
}

} // namespace

// One pass answers both questions, whether the key is held and where a new image could go. The
// free key is tested first, so a search for -1 never reports a found slot.
SlotLookup FindAnimationSlot(const AnimationTable& table, int64_t key) {
    SlotLookup out;
    for (int i = 0; i < kAnimationSlotCount; ++i) {
        const int64_t k = table.slots[static_cast<size_t>(i)].key;
        if (k == kFreeAnimationSlot) {
            if (out.firstFree < 0) out.firstFree = i;
        } else if (k == key && out.found < 0) {
            out.found = i;
        }
    }
    return out;
}

// Counts the frames really held, at the size of the logical screen rather than of the partial GIF
// frame: ten frames of 100 x 50 count as 200,000 bytes.
int64_t AnimationBytesHeld(const AnimationTable& table) {
    int64_t bytes = 0;
    for (const AnimationSlot& s : table.slots)
        if (s.key != kFreeAnimationSlot)
            bytes += FrameBytes(s.logicalWidth, s.logicalHeight) * static_cast<int64_t>(s.frames.size());
    return bytes;
}

bool BuildAnimation(int index, int64_t key, img::IWICBitmapDecoder* decoder, img::IWICImagingFactory* imaging,
                    dw::ID2D1RenderTarget* target, AnimationTable& table) {
    if (index < 0 || index >= kAnimationSlotCount || !decoder || !imaging || !target) return false;
    AnimationSlot& slot = table.slots[static_cast<size_t>(index)];
    FreeAnimationSlot(slot);
    // The key stays even when no frame can be composed, so later lookups find the slot taken
    // instead of free.
    slot.key = key;
    uint32_t count = 0;
    if (platform::FAILED(decoder->GetFrameCount(&count))) count = 0;
    {
        ComPtr<img::IWICMetadataQueryReader> reader;
        if (platform::SUCCEEDED(decoder->GetMetadataQueryReader(reader.Put())) && reader) {
            uint16_t v = 0;
            if (ReadUi2(reader.Get(), u"/logscrdesc/Width", v)) slot.logicalWidth = v;
            if (ReadUi2(reader.Get(), u"/logscrdesc/Height", v)) slot.logicalHeight = v;
        }
    }
    HRESULT last = platform::E_FAIL;
    ComPtr<dw::ID2D1BitmapRenderTarget> canvas;
    // Size and pixel size carry the same numbers, so GIF offsets, which are in pixels, serve
    // directly as canvas coordinates.
    const dw::D2D1_SIZE_F size{slot.logicalWidth, slot.logicalHeight};
    const dw::D2D1_SIZE_U pixels{static_cast<uint32_t>(slot.logicalWidth),
                                 static_cast<uint32_t>(slot.logicalHeight)};
    // A screen with a zero side gets no canvas: last stays E_FAIL, the slot ends without frames
    // and the call returns false.
    if (pixels.width > 0 && pixels.height > 0)
        last = target->CreateCompatibleRenderTarget(
            &size, &pixels, nullptr, dw::D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, canvas.Put());
    if (platform::SUCCEEDED(last) && canvas) {
        // The canvas starts fully transparent, since the first frame may cover only part of the
        // logical screen.
        const dw::D2D1_COLOR_F clear{0, 0, 0, 0};
        canvas->BeginDraw();
        canvas->Clear(&clear);
        last = canvas->EndDraw();
        ComPtr<dw::ID2D1Bitmap> saved;
        for (uint32_t i = 0; i < count; ++i) {
            ComPtr<img::IWICBitmapFrameDecode> frame;
            last = decoder->GetFrame(i, frame.Put());
            // A frame that cannot be read is skipped and the following ones are still composed
            // over what the canvas holds.
            if (platform::FAILED(last) || !frame) continue;
            const FrameMetadata m = ReadFrameMetadata(frame.Get());
            // The canvas is saved before the frame is drawn, because disposal 3 goes back to
            // exactly this state. If saving fails, saved is empty and that step is left out.
            saved.Reset();
            if (platform::FAILED(Snapshot(target, canvas.Get(), saved))) saved.Reset();
            ComPtr<dw::ID2D1Bitmap> bitmap;
            last = FrameBitmap(imaging, frame.Get(), target, bitmap);
            if (platform::FAILED(last)) continue;
            const dw::D2D1_SIZE_F fs = bitmap->GetSize();
            // A 50 x 40 frame at offset 10, 20 covers 10, 20 to 60, 60; the rest of the canvas
            // keeps the earlier frames.
            const dw::D2D1_RECT_F at{float(m.left), float(m.top), m.left + fs.width, m.top + fs.height};
            canvas->BeginDraw();
            canvas->DrawBitmap(bitmap.Get(), &at, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
            last = canvas->EndDraw();
            ComPtr<dw::ID2D1Bitmap> shot;
            // Taken before the disposal below, which prepares the canvas for the next frame and
            // must not show in this one.
            last = Snapshot(target, canvas.Get(), shot);
            if (platform::SUCCEEDED(last)) slot.frames.push_back(GifFrame{std::move(shot), m.delay});
            // Disposal 2 empties only the frame's own rectangle. Clear fills the whole target
            // unless a clip is pushed, hence the clip around it.
            if (m.disposal == 2) {
                canvas->BeginDraw();
                canvas->PushAxisAlignedClip(&at, dw::D2D1_ANTIALIAS_MODE_ALIASED);
                canvas->Clear(&clear);
                canvas->PopAxisAlignedClip();
                canvas->EndDraw();
            } else if (m.disposal == 3 && saved) {
                const dw::D2D1_RECT_F whole{0, 0, slot.logicalWidth, slot.logicalHeight};
                canvas->BeginDraw();
                // DrawBitmap blends over what is there, so without this clear the disposed frame
                // would show through the transparent parts of the saved picture.
                canvas->Clear(&clear);
                canvas->DrawBitmap(saved.Get(), &whole, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                                   nullptr);
                canvas->EndDraw();
            }
        }
    }
    // The count is of the frames held, so the timer's step and the drawing stay inside them.
    slot.frameCount = static_cast<uint32_t>(slot.frames.size());
    // One timer serves all slots. The flag keeps a second GIF from setting it again until
    // FreeAllAnimationSlots clears it.
    if (!table.timerStarted) {
        if (table.window) platform::ui::SetTimer(table.window, kAnimationTimerId, kAnimationTimerMs);
        table.timerStarted = 1;
    }
    slot.currentFrame = 0;
    slot.drawn = 1;
    return platform::SUCCEEDED(last);
}

bool DrawAnimationFrame(AnimationSlot& slot, const platform::Rect& rect, dw::ID2D1RenderTarget* target,
                        float pixelsPerDip) {
    // Set before the checks, so a slot that has nothing to draw is marked as well.
    slot.drawn = 1;
    if (slot.frames.empty() || !target) return false;
    const size_t i =
        static_cast<size_t>(std::clamp<int64_t>(slot.currentFrame, 0, int64_t(slot.frames.size()) - 1));
    dw::ID2D1Bitmap* bitmap = slot.frames[i].bitmap.Get();
    if (!bitmap || slot.logicalWidth <= 0 || slot.logicalHeight <= 0) return false;
    const dw::D2D1_SIZE_U size = bitmap->GetPixelSize();
    const float W = static_cast<float>(rect.right - rect.left),
                H = static_cast<float>(rect.bottom - rect.top);
    const float ppd = pixelsPerDip > 0 ? pixelsPerDip : 1.0f;
    // The rectangle is in view pixels and Direct2D wants DIPs. With a screen 100 wide, a rectangle
    // from 40 to 240 and 2 pixels per DIP, the image runs from 20 to (40 + 100 * 2) / 2 = 120.
    const dw::D2D1_RECT_F dest{rect.left / ppd, rect.top / ppd,
                               (rect.left + size.width * (W / slot.logicalWidth)) / ppd,
                               (rect.top + size.height * (H / slot.logicalHeight)) / ppd};
    // The destination is already absolute, so a transform left by earlier drawing would move it.
    // The identity stays set on the target afterwards.
    const dw::D2D1_MATRIX_3X2_F identity = dw::IdentityMatrix();
    target->SetTransform(&identity);
    target->DrawBitmap(bitmap, &dest, 1.0f, dw::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    return true;
}

bool AdvanceAnimationFrames(AnimationTable& table, uint32_t tick) {
    bool changed = false;
    for (AnimationSlot& slot : table.slots) {
        // Skipping empty slots also keeps the modulo below from dividing by zero.
        if (slot.key == kFreeAnimationSlot || slot.frames.empty()) continue;
        const size_t n = slot.frames.size();
        const size_t i = static_cast<size_t>(std::clamp<int64_t>(slot.currentFrame, 0, int64_t(n) - 1));
        // Unsigned: the difference is right across the count's wrap.
        if (tick - slot.lastChange < static_cast<uint32_t>(std::max(slot.frames[i].delay, 0))) continue;
        // Moves one frame at most per call, and from the last back to the first. The new delay
        // counts from this tick, so a late timer slows the animation rather than skipping frames:
        // 250 ms after a change, a 100 ms frame still moves on by one.
        slot.currentFrame = static_cast<int32_t>((i + 1) % n);
        slot.lastChange = tick;
        changed = true;
    }
    return changed;
}

void FreeAllAnimationSlots(AnimationTable& table) {
    for (AnimationSlot& slot : table.slots)
        if (slot.key != kFreeAnimationSlot) FreeAnimationSlot(slot);
    // Clearing the flag lets the next BuildAnimation set the timer again.
    if (table.timerStarted) {
        if (table.window) platform::ui::KillTimer(table.window, kAnimationTimerId);
        table.timerStarted = 0;
    }
}

} // namespace render
