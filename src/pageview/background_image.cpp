/*
 * Loads the background picture named in the settings in two forms: a GDI bitmap stretched to the
 * first page and a Direct2D bitmap in the picture's own size. Both paths join folder and name,
 * pass the same file test and then decode, one with GDI+ and one with WIC. Each view loader drops
 * its old picture before it checks anything, so an unusable file leaves the page without one. No
 * error is reported to the caller.
 */
#include "pageview/background_image.h"

#include <algorithm>

#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "platform/fs/files.h"
#include "platform/gfx/gdiplus.h"
#include "platform/image/image_file.h"
#include "platform/image/wic.h"
#include "settings/app_settings.h"

namespace pageview {

namespace gfx = platform::gfx;

namespace {

// A settings text up to its terminator, never past the array.
template <size_t N> std::u16string_view BoundedText(const char16_t (&text)[N]) {
    // With no terminator std::find returns the end of the array, and the view then covers all N
    // characters.
    return std::u16string_view(text, static_cast<size_t>(std::find(text, text + N, u'\0') - text));
}

} // namespace

std::u16string BackgroundImagePath(std::u16string_view imageFolder, std::u16string_view name) {
    std::u16string path(imageFolder);
    path += name;
    return path;
}

bool IsUsableBackgroundFile(std::u16string_view path) {
    // The rule of every picture a setting names: a regular file, tested on what was opened without
    // waiting, and not too large.
    return platform::image::IsReadableImageFile(platform::NativePath(path),
                                                static_cast<int64_t>(kBackgroundImageMaxBytes));
}

gfx::HBITMAP LoadBackgroundImageGdi(bool enabled, std::u16string_view imageFolder, std::u16string_view name,
                                    gfx::HDC reference, gfx::HDC memoryDc, int width, int height) {
    // A page rectangle without extent is refused here, before a file is opened or a bitmap made
    // for it.
    if (!enabled || name.empty() || width <= 0 || height <= 0) return nullptr;
    const std::u16string path = BackgroundImagePath(imageFolder, name);
    if (!IsUsableBackgroundFile(path)) return nullptr;
    gfx::GpImage* image = nullptr;
    if (gfx::GdipLoadImageFromFile(path.c_str(), &image) != gfx::Ok || !image)
        return nullptr; // not a picture: the page stays plain, silently
    gfx::HBITMAP bitmap = gfx::CreateCompatibleBitmap(reference, width, height);
    if (bitmap) {
        // The bitmap has to be in the memory DC before the graphics object is made: a new memory
        // DC holds just a 1 x 1 monochrome bitmap, and the drawing would go there.
        gfx::SelectObject(memoryDc, bitmap);
        gfx::GpGraphics* graphics = nullptr;
        if (gfx::GdipCreateFromHDC(memoryDc, &graphics) == gfx::Ok && graphics) {
            gfx::GdipDrawImageRectI(graphics, image, 0, 0, width, height);
            gfx::GdipDeleteGraphics(graphics);
        }
    }
    gfx::GdipDisposeImage(image);
    return bitmap;
}

void LoadBackgroundImageGdi(PageView& view, gfx::HDC reference) {
    view.backgroundBitmap.reset();
    if (!view.settings || !view.firstPage || !view.backgroundDc) return;
    const settings::AppSettings& app = *view.settings;
    const settings::SharedSettings& shared = app.sharedSettings;
    const std::u16string_view name = BoundedText(shared.BackgroundImage);
    const std::u16string_view folder = BoundedText(app.imageFolder);
    const PageFrame& first = *view.firstPage;
    // The page edges are inclusive, hence the + 1: left 0 and right 799 make a width of 800.
    view.backgroundBitmap.reset(LoadBackgroundImageGdi(shared.EnableBackground != 0, folder, name, reference,
                                                       view.backgroundDc, first.right - first.left + 1,
                                                       first.bottom - first.top + 1));
}

void LoadBackgroundBitmapD2D(PageView& view) {
    namespace image = platform::image;
    view.backgroundBitmapD2D.Reset();
    if (!view.settings || !view.wicFactory || !view.renderTarget) return;
    const settings::AppSettings& app = *view.settings;
    const settings::SharedSettings& shared = app.sharedSettings;
    const std::u16string_view name = BoundedText(shared.BackgroundImage);
    if (!shared.EnableBackground || name.empty()) return;
    const std::u16string path = BackgroundImagePath(BoundedText(app.imageFolder), name);
    if (!IsUsableBackgroundFile(path)) return;
    platform::ComPtr<image::IWICBitmapDecoder> decoder;
    platform::ComPtr<image::IWICBitmapFrameDecode> frame;
    platform::ComPtr<image::IWICFormatConverter> converter;
    // The chain stops at the first failure, so the decoder and the frame are used only after the
    // call that made them succeeded. Frame 0 is the first picture of a file that holds several.
    // The conversion to 32 bit premultiplied BGRA gives Direct2D a pixel format it accepts,
    // whatever the file uses.
    if (platform::FAILED(view.wicFactory->CreateDecoderFromFilename(
            path.c_str(), nullptr, image::GENERIC_READ, image::WICDecodeMetadataCacheOnLoad, decoder.Put())) ||
        platform::FAILED(decoder->GetFrame(0, frame.Put())) ||
        platform::FAILED(view.wicFactory->CreateFormatConverter(converter.Put())) ||
        platform::FAILED(converter->Initialize(frame.Get(), image::GUID_WICPixelFormat32bppPBGRA,
                                               image::WICBitmapDitherTypeNone, nullptr, 1.0,
                                               image::WICBitmapPaletteTypeMedianCut)))
        return;
    platform::ComPtr<platform::dwrite::ID2D1Bitmap> bitmap;
    // A Direct2D bitmap belongs to the render target that made it, so this has to run again when
    // the target is replaced.
    if (platform::SUCCEEDED(view.renderTarget->CreateBitmapFromWicBitmap(converter.Get(), nullptr, bitmap.Put())))
        view.backgroundBitmapD2D = std::move(bitmap);
}

} // namespace pageview
