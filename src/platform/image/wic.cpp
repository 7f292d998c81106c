#include "platform/image/wic.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/strings.h"
#include "platform/image/image_decode.h"
#include "platform/image/image_file.h"

namespace platform::image {
namespace {

using Props = std::vector<std::pair<std::u16string, PropVariant>>;

PropVariant Ui2(uint16_t v) {
    PropVariant p;
    p.vt = VT_UI2;
    p.uiVal = v;
    return p;
}
PropVariant Ui1(uint8_t v) {
    PropVariant p;
    p.vt = VT_UI1;
    p.bVal = v;
    return p;
}
PropVariant Bool(bool v) {
    PropVariant p;
    p.vt = VT_BOOL;
    p.boolVal = v ? -1 : 0;
    return p;
}

class QueryReader final : public RefCounted<IWICMetadataQueryReader> {
public:
    explicit QueryReader(Props props) : props_(std::move(props)) {}
    HRESULT GetMetadataByName(const char16_t* name, PropVariant* value) override {
        if (!name || !value) return E_INVALIDARG;
        for (auto& [n, v] : props_)
            if (EqualsNoCase(n, name)) {
                *value = v;
                return S_OK;
            }
        value->vt = VT_EMPTY;
        return WINCODEC_ERR_PROPERTYNOTFOUND;
    }

private:
    Props props_;
};

HRESULT CopyRect(const ImageFrame& f, const WICRect* rect, uint32_t stride, uint32_t bufferSize,
                 uint8_t* buffer) {
    WICRect r = rect ? *rect : WICRect{0, 0, f.width, f.height};
    if (!buffer || r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || r.X > f.width - r.Width ||
        r.Y > f.height - r.Height)
        return E_INVALIDARG;
    if (r.Width == 0 || r.Height == 0) return S_OK;
    uint64_t rowBytes = uint64_t(r.Width) * 4;
    if (stride < rowBytes || uint64_t(stride) * (r.Height - 1) + rowBytes > bufferSize) return E_INVALIDARG;
    for (int y = 0; y < r.Height; ++y)
        std::memcpy(buffer + size_t(y) * stride, f.pixels.data() + size_t(r.Y + y) * f.width + r.X, rowBytes);
    return S_OK;
}

class Frame final : public RefCounted<IWICBitmapFrameDecode> {
public:
    Frame(std::shared_ptr<const DecodedImage> image, size_t index)
        : image_(std::move(image)), index_(index) {}
    const ImageFrame& frame() const { return image_->frames[index_]; }
    HRESULT GetSize(uint32_t* w, uint32_t* h) override {
        if (!w || !h) return E_INVALIDARG;
        *w = static_cast<uint32_t>(frame().width);
        *h = static_cast<uint32_t>(frame().height);
        return S_OK;
    }
    HRESULT GetPixelFormat(Guid* format) override {
        if (!format) return E_INVALIDARG;
        *format = GUID_WICPixelFormat32bppPBGRA;
        return S_OK;
    }
    HRESULT CopyPixels(const WICRect* rect, uint32_t stride, uint32_t size, uint8_t* buffer) override {
        return CopyRect(frame(), rect, stride, size, buffer);
    }
    _cairo_surface* SharedSurface() override { return SharedFrameSurface(image_, index_); }
    HRESULT GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        if (!reader) return E_INVALIDARG;
        Props props;
        const ImageFrame& f = frame();
        if (image_->format == ImageFormat::Gif) {
            props.emplace_back(u"/imgdesc/Left", Ui2(static_cast<uint16_t>(f.left)));
            props.emplace_back(u"/imgdesc/Top", Ui2(static_cast<uint16_t>(f.top)));
            props.emplace_back(u"/imgdesc/Width", Ui2(static_cast<uint16_t>(f.width)));
            props.emplace_back(u"/imgdesc/Height", Ui2(static_cast<uint16_t>(f.height)));
            if (f.hasControl) {
                props.emplace_back(u"/grctlext/Delay", Ui2(f.delay));
                props.emplace_back(u"/grctlext/Disposal", Ui1(f.disposal));
                props.emplace_back(u"/grctlext/TransparencyFlag", Bool(f.transparent));
                props.emplace_back(u"/grctlext/TransparentColorIndex", Ui1(f.transparentIndex));
            }
        }
        *reader = MakeCom<QueryReader>(std::move(props));
        return *reader ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const DecodedImage> image_;
    size_t index_;
};

class Decoder final : public RefCounted<IWICBitmapDecoder> {
public:
    explicit Decoder(std::shared_ptr<const DecodedImage> image) : image_(std::move(image)) {}
    HRESULT GetContainerFormat(Guid* format) override {
        if (!format) return E_INVALIDARG;
        switch (image_->format) {
        case ImageFormat::Png:
            *format = GUID_ContainerFormatPng;
            break;
        case ImageFormat::Jpeg:
            *format = GUID_ContainerFormatJpeg;
            break;
        case ImageFormat::Bmp:
            *format = GUID_ContainerFormatBmp;
            break;
        case ImageFormat::Gif:
            *format = GUID_ContainerFormatGif;
            break;
        default:
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT GetFrameCount(uint32_t* count) override {
        if (!count) return E_INVALIDARG;
        *count = static_cast<uint32_t>(image_->frames.size());
        return S_OK;
    }
    HRESULT GetFrame(uint32_t index, IWICBitmapFrameDecode** frame) override {
        if (!frame) return E_INVALIDARG;
        *frame = nullptr;
        if (index >= image_->frames.size()) return WINCODEC_ERR_FRAMEMISSING;
        *frame = MakeCom<Frame>(image_, index);
        return *frame ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        if (!reader) return E_INVALIDARG;
        Props props;
        if (image_->format == ImageFormat::Gif) {
            props.emplace_back(u"/logscrdesc/Width", Ui2(static_cast<uint16_t>(image_->logicalWidth)));
            props.emplace_back(u"/logscrdesc/Height", Ui2(static_cast<uint16_t>(image_->logicalHeight)));
            props.emplace_back(u"/logscrdesc/BackgroundColorIndex", Ui1(image_->backgroundIndex));
        }
        *reader = MakeCom<QueryReader>(std::move(props));
        return *reader ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const DecodedImage> image_;
};

class Converter final : public RefCounted<IWICFormatConverter> {
public:
    HRESULT Initialize(IWICBitmapSource* source, const Guid& dst, WICBitmapDitherType, void*, double,
                       WICBitmapPaletteType) override {
        if (!source) return E_INVALIDARG;
        if (source_) return WINCODEC_ERR_WRONGSTATE;
        Guid fmt;
        if (!(dst == GUID_WICPixelFormat32bppPBGRA) || FAILED(source->GetPixelFormat(&fmt)) ||
            !(fmt == GUID_WICPixelFormat32bppPBGRA))
            return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
        source_ = ComPtr<IWICBitmapSource>(source, true);
        return S_OK;
    }
    HRESULT GetSize(uint32_t* w, uint32_t* h) override {
        return source_ ? source_->GetSize(w, h) : WINCODEC_ERR_NOTINITIALIZED;
    }
    HRESULT GetPixelFormat(Guid* format) override {
        return source_ ? source_->GetPixelFormat(format) : WINCODEC_ERR_NOTINITIALIZED;
    }
    HRESULT CopyPixels(const WICRect* rect, uint32_t stride, uint32_t size, uint8_t* buffer) override {
        return source_ ? source_->CopyPixels(rect, stride, size, buffer) : WINCODEC_ERR_NOTINITIALIZED;
    }
    // The conversion is to the pixels' own format.
    _cairo_surface* SharedSurface() override { return source_ ? source_->SharedSurface() : nullptr; }

private:
    ComPtr<IWICBitmapSource> source_;
};

class ImagingFactory final : public RefCounted<IWICImagingFactory> {
public:
    HRESULT CreateDecoderFromFilename(const char16_t* path, const Guid*, uint32_t access, WICDecodeOptions,
                                      IWICBitmapDecoder** decoder) override {
        if (!decoder) return E_INVALIDARG;
        *decoder = nullptr;
        if (!path || !(access & GENERIC_READ)) return E_INVALIDARG;
        ImageResult result;
        std::shared_ptr<const DecodedImage> image = DecodeImageFileKept(Utf16ToUtf8(path), &result);
        switch (result) {
        case ImageResult::Ok:
            break;
        case ImageResult::NotFound:
        case ImageResult::ReadError:
            return E_FILE_NOT_FOUND;
        case ImageResult::UnknownFormat:
            return WINCODEC_ERR_COMPONENTNOTFOUND;
        case ImageResult::TooLarge:
            return WINCODEC_ERR_IMAGETOOLARGE;
        case ImageResult::OutOfMemory:
            return E_OUTOFMEMORY;
        case ImageResult::Corrupt:
            return WINCODEC_ERR_BADIMAGE;
        }
        *decoder = MakeCom<Decoder>(std::move(image));
        return *decoder ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateFormatConverter(IWICFormatConverter** converter) override {
        if (!converter) return E_INVALIDARG;
        *converter = MakeCom<Converter>();
        return *converter ? S_OK : E_OUTOFMEMORY;
    }
};

} // namespace

HRESULT PropVariantClear(PropVariant* value) {
    if (value) *value = PropVariant{};
    return S_OK;
}

namespace {
std::atomic<bool> g_failNextFactory{false};
} // namespace

void FailNextImagingFactoryCreation() {
    g_failNextFactory = true;
}

HRESULT CreateImagingFactory(IWICImagingFactory** factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    if (g_failNextFactory.exchange(false)) return E_OUTOFMEMORY;
    *factory = MakeCom<ImagingFactory>();
    return *factory ? S_OK : E_OUTOFMEMORY;
}

} // namespace platform::image
