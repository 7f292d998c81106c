// An inline picture from outside drawn by both renderers: through GDI+ into a memory bitmap, and by the
// Direct2D image step, which composes a GIF into an animation slot and draws it; then the timer's steps.
// Holds: the place's size is never negative, a slot holds no more frames than the file has and its
// frame count is the frames held, and the timer's step stays inside them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/gfx/gdi.h"
#include "platform/image/image_file.h"
#include "platform/image/wic.h"
#include "render/animation_slots.h"
#include "render/image_draw_d2d.h"
#include "render/image_draw_gdi.h"

namespace {

namespace dw = platform::dwrite;
namespace img = platform::image;

std::string PicturePath() {
    static const std::string path = "/tmp/fuzz_picture_draw_" + std::to_string(::getpid()) + ".img";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string path = PicturePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    img::ForgetKeptImages();
    render::ForgetKeptGdiPictures(); // a rewrite within the clock's tick keeps the file's stamp
    render::ForgetKeptPictures();
    render::PictureRun run;
    run.path = platform::Utf8ToUtf16(path);
    run.key = 7;
    run.extent = size > 0 ? data[0] : 40;
    run.line.vertical = size > 1 && (data[1] & 1);
    run.line.area = {0, 0, 200, 200};
    run.line.zoom = size > 2 ? 0.5 + (data[2] & 7) * 0.5 : 1;

    static platform::gfx::HDC dc = [] {
        platform::gfx::HDC d = platform::gfx::CreateCompatibleDC(nullptr);
        platform::gfx::SelectObject(d, platform::gfx::CreateCompatibleBitmap(d, 200, 200));
        return d;
    }();
    const render::ImagePlace gdi = render::DrawImageRunGdi(dc, run);
    FUZZ_CHECK(gdi.rect.right >= gdi.rect.left && gdi.rect.bottom >= gdi.rect.top && gdi.along >= 0);

    static platform::ComPtr<dw::ID2D1BitmapRenderTarget> target;
    static platform::ComPtr<img::IWICImagingFactory> imaging;
    if (!target) {
        platform::ComPtr<dw::ID2D1Factory> factory;
        dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid,
                              factory.PutVoid());
        dw::D2D1_RENDER_TARGET_PROPERTIES props;
        factory->CreateBitmapRenderTarget(&props, {200, 200}, target.Put());
        img::CreateImagingFactory(imaging.Put());
    }
    render::AnimationTable table;
    run.line.floatModel = true;
    render::ImagePlace place;
    target->BeginDraw();
    for (int paint = 0; paint < 2; ++paint)
        if (render::DrawImageRunD2D({target.Get(), imaging.Get(), 1.0f, &table}, run, place))
            FUZZ_CHECK(place.rect.right >= place.rect.left && place.rect.bottom >= place.rect.top);
    target->EndDraw();
    img::DecodedImage decoded;
    const size_t frames =
        img::DecodeImageMemory(data, size, &decoded) == img::ImageResult::Ok ? decoded.frames.size() : 0;
    for (const render::AnimationSlot& s : table.slots) {
        if (s.key == render::kFreeAnimationSlot) continue;
        FUZZ_CHECK(s.frames.size() <= frames && s.frameCount == s.frames.size());
    }
    for (uint32_t tick = 0; tick < 2000; tick += 250) {
        render::AdvanceAnimationFrames(table, tick);
        for (const render::AnimationSlot& s : table.slots)
            FUZZ_CHECK(s.frames.empty() ? s.currentFrame == 0
                                        : s.currentFrame < static_cast<int32_t>(s.frames.size()));
    }
    render::FreeAllAnimationSlots(table);
    std::remove(path.c_str());
    return 0;
}
