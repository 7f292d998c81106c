// rekta-bench gif FILE.gif...: decodes each GIF and composes its frames into an animation slot as the
// Direct2D renderer does at an image's first paint (on a bitmap render target), five times, and prints
// file= frames= logical= delays_ms= compose_ms= (the median) kb= (the frames the slot holds).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/image/image_file.h"
#include "platform/image/wic.h"
#include "render/animation_slots.h"

namespace {

namespace dw = platform::dwrite;
namespace img = platform::image;
using platform::ComPtr;

int Gif(const std::vector<std::string>& files) {
    if (files.empty()) return 2;
    ComPtr<dw::ID2D1Factory> factory;
    ComPtr<dw::ID2D1BitmapRenderTarget> target;
    ComPtr<img::IWICImagingFactory> imaging;
    dw::D2D1CreateFactory(dw::D2D1_FACTORY_TYPE_SINGLE_THREADED, dw::ID2D1Factory::kIid, factory.PutVoid());
    dw::D2D1_RENDER_TARGET_PROPERTIES props;
    if (factory) factory->CreateBitmapRenderTarget(&props, {64, 64}, target.Put());
    img::CreateImagingFactory(imaging.Put());
    if (!target || !imaging) return 1;
    int failures = 0;
    for (const std::string& file : files) {
        std::vector<double> times;
        render::AnimationTable table;
        bool ok = true;
        for (int run = 0; run < 5 && ok; ++run) {
            // Each run reads the file anew, as a slot built after the last was freed does.
            img::ForgetKeptImages();
            render::FreeAllAnimationSlots(table);
            const double start = bench::NowMs();
            ComPtr<img::IWICBitmapDecoder> decoder;
            ok = imaging->CreateDecoderFromFilename(platform::Utf8ToUtf16(file).c_str(), nullptr,
                                                    img::GENERIC_READ, img::WICDecodeMetadataCacheOnLoad,
                                                    decoder.Put()) == platform::S_OK &&
                 render::BuildAnimation(0, 0, decoder.Get(), imaging.Get(), target.Get(), table);
            times.push_back(bench::NowMs() - start);
        }
        if (!ok) {
            std::fprintf(stderr, "file=%s error=not composed\n", file.c_str());
            ++failures;
            continue;
        }
        std::sort(times.begin(), times.end());
        const render::AnimationSlot& slot = table.slots[0];
        std::string delays;
        for (const render::GifFrame& f : slot.frames)
            delays += (delays.empty() ? "" : ",") + std::to_string(f.delay);
        std::printf("file=%s frames=%zu logical=%gx%g delays_ms=%s compose_ms=%.2f kb=%lld\n", file.c_str(),
                    slot.frames.size(), slot.logicalWidth, slot.logicalHeight, delays.c_str(),
                    times[times.size() / 2],
                    static_cast<long long>(render::AnimationBytesHeld(table) / 1024));
        std::fflush(stdout);
    }
    return failures ? 3 : 0;
}

bench::BenchCommand kGif("gif", "FILE.gif...", Gif);

} // namespace
