// The imaging factory the Direct2D renderer decodes with: decoders made from file names, the container
// format test, frames, metadata query readers and conversion to 32-bit premultiplied BGRA. Built on
// image_decode.h. A GIF decoder hands out its frames as stored (own size, "/imgdesc/Left" and
// "/imgdesc/Top") with their raw metadata ("/grctlext/Delay" in 1/100 s, "/grctlext/Disposal",
// "/grctlext/TransparencyFlag", "/grctlext/TransparentColorIndex") and the logical screen
// ("/logscrdesc/Width", "/logscrdesc/Height"); composition is the caller's. Every failure is an HRESULT.
#pragma once

#include <cstdint>

#include "platform/dwrite/com.h"

struct _cairo_surface;

namespace platform::image {

inline constexpr HRESULT WINCODEC_ERR_PROPERTYNOTFOUND = static_cast<HRESULT>(0x88982F40u);
inline constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT = static_cast<HRESULT>(0x88982F80u);
inline constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50u);
inline constexpr HRESULT WINCODEC_ERR_BADIMAGE = static_cast<HRESULT>(0x88982F60u);
inline constexpr HRESULT WINCODEC_ERR_FRAMEMISSING = static_cast<HRESULT>(0x88982F62u);
inline constexpr HRESULT WINCODEC_ERR_IMAGETOOLARGE = static_cast<HRESULT>(0x88982F90u);
inline constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = static_cast<HRESULT>(0x88982F8Cu);
inline constexpr HRESULT WINCODEC_ERR_WRONGSTATE = static_cast<HRESULT>(0x88982F04u);

// Container formats and pixel formats (our own identifiers).
inline constexpr Guid GUID_ContainerFormatPng = {
    0x7a1c3f01, 0x52e4, 0x4c1b, {0x9a, 0x10, 0x5e, 0x2b, 0x01, 0x00, 0x00, 0x01}};
inline constexpr Guid GUID_ContainerFormatJpeg = {
    0x7a1c3f01, 0x52e4, 0x4c1b, {0x9a, 0x10, 0x5e, 0x2b, 0x01, 0x00, 0x00, 0x02}};
inline constexpr Guid GUID_ContainerFormatBmp = {
    0x7a1c3f01, 0x52e4, 0x4c1b, {0x9a, 0x10, 0x5e, 0x2b, 0x01, 0x00, 0x00, 0x03}};
inline constexpr Guid GUID_ContainerFormatGif = {
    0x7a1c3f01, 0x52e4, 0x4c1b, {0x9a, 0x10, 0x5e, 0x2b, 0x01, 0x00, 0x00, 0x04}};
inline constexpr Guid GUID_WICPixelFormat32bppPBGRA = {
    0x7a1c3f01, 0x52e4, 0x4c1b, {0x9a, 0x10, 0x5e, 0x2b, 0x02, 0x00, 0x00, 0x01}};

inline constexpr uint32_t GENERIC_READ = 0x80000000u;

enum WICDecodeOptions : int32_t { WICDecodeMetadataCacheOnDemand = 0, WICDecodeMetadataCacheOnLoad = 1 };
enum WICBitmapDitherType : int32_t { WICBitmapDitherTypeNone = 0 };
enum WICBitmapPaletteType : int32_t { WICBitmapPaletteTypeCustom = 0, WICBitmapPaletteTypeMedianCut = 1 };

// A tagged value as the metadata readers return it.
inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_BOOL = 11;
inline constexpr uint16_t VT_UI1 = 17;
inline constexpr uint16_t VT_UI2 = 18;
inline constexpr uint16_t VT_UI4 = 19;
struct PropVariant {
    uint16_t vt = VT_EMPTY;
    union {
        uint8_t bVal;
        uint16_t uiVal;
        uint32_t ulVal;
        int16_t boolVal;
    };
    PropVariant() : ulVal(0) {}
};
HRESULT PropVariantClear(PropVariant* value);

struct WICRect {
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
};

struct IWICMetadataQueryReader : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x01}};
    // Returns WINCODEC_ERR_PROPERTYNOTFOUND for a name this reader does not hold.
    virtual HRESULT GetMetadataByName(const char16_t* name, PropVariant* value) = 0;
};

struct IWICBitmapSource : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x02}};
    virtual HRESULT GetSize(uint32_t* width, uint32_t* height) = 0;
    virtual HRESULT GetPixelFormat(Guid* format) = 0;
    // Copies the rectangle (null = all) as premultiplied BGRA rows of stride bytes.
    virtual HRESULT CopyPixels(const WICRect* rect, uint32_t stride, uint32_t bufferSize,
                               uint8_t* buffer) = 0;
    // A Cairo surface over the source's own premultiplied BGRA pixels, all of them, when it holds them
    // (a new reference that nothing may draw on), else null: a bitmap made from it needs no copy.
    virtual _cairo_surface* SharedSurface() { return nullptr; }
};

struct IWICBitmapFrameDecode : IWICBitmapSource {
    using Base = IWICBitmapSource;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x03}};
    virtual HRESULT GetMetadataQueryReader(IWICMetadataQueryReader** reader) = 0;
};

struct IWICFormatConverter : IWICBitmapSource {
    using Base = IWICBitmapSource;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x04}};
    // Only GUID_WICPixelFormat32bppPBGRA is offered as a target.
    virtual HRESULT Initialize(IWICBitmapSource* source, const Guid& dstFormat, WICBitmapDitherType dither,
                               void* palette, double alphaThreshold, WICBitmapPaletteType paletteType) = 0;
};

struct IWICBitmapDecoder : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x05}};
    virtual HRESULT GetContainerFormat(Guid* format) = 0;
    virtual HRESULT GetFrameCount(uint32_t* count) = 0;
    virtual HRESULT GetFrame(uint32_t index, IWICBitmapFrameDecode** frame) = 0;
    // The container's reader: the GIF logical screen ("/logscrdesc/…").
    virtual HRESULT GetMetadataQueryReader(IWICMetadataQueryReader** reader) = 0;
};

struct IWICImagingFactory : IUnknown {
    using Base = IUnknown;
    static constexpr Guid kIid = {0x5f2a7c10, 0x1b2d, 0x4e3f, {0x80, 0x01, 0, 0, 0, 0, 0, 0x06}};
    // Decodes the file (UTF-16 path) at once; E_FILE_NOT_FOUND, WINCODEC_ERR_COMPONENTNOTFOUND (unknown
    // format), WINCODEC_ERR_BADIMAGE (corrupt) or WINCODEC_ERR_IMAGETOOLARGE on failure.
    virtual HRESULT CreateDecoderFromFilename(const char16_t* path, const Guid* vendor, uint32_t access,
                                              WICDecodeOptions options, IWICBitmapDecoder** decoder) = 0;
    virtual HRESULT CreateFormatConverter(IWICFormatConverter** converter) = 0;
};

// Stands in for creating the imaging factory through the component registry.
HRESULT CreateImagingFactory(IWICImagingFactory** factory);
// For tests: the next creation fails (E_OUTOFMEMORY), as a missing imaging component would.
void FailNextImagingFactoryCreation();

} // namespace platform::image
