#include "platform/image/image_file.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <utility>

#include "platform/fs/files.h"
#include "platform/ipc/ipc_files.h"

namespace platform::image {
namespace {

using Fd = ipc_detail::UniqueFd;

// A file opened for reading as a picture: only a regular file, tested on what was opened, so a name
// swapped after a test cannot slip a device in.
struct Opened {
    explicit Opened(const std::string& path, int64_t maxBytes) : fd(OpenInputFileNative(path)) {
        if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) return;
        result = st.st_size > maxBytes ? ImageResult::TooLarge : ImageResult::Ok;
    }
    Fd fd;
    ImageResult result = ImageResult::NotFound;
    struct stat st {};
};

bool ReadAt(int fd, uint64_t at, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Bytes of a picture by position, from memory or from a file (read through a window of 4 KB, so that
// a walk over a JPEG's segments costs a few reads).
class Source {
public:
    Source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    Source(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const { return size_; }
    bool Read(uint64_t at, uint8_t* out, size_t n) const {
        if (at > size_ || n > size_ - at) return false;
        if (data_) {
            std::memcpy(out, data_ + at, n);
            return true;
        }
        if (n > sizeof window_) return ReadAt(fd_, at, out, n);
        if (at < windowAt_ || at + n > windowAt_ + windowSize_) {
            windowAt_ = at;
            windowSize_ = static_cast<size_t>(std::min<uint64_t>(sizeof window_, size_ - at));
            if (!ReadAt(fd_, at, window_, windowSize_)) {
                windowSize_ = 0;
                return false;
            }
        }
        std::memcpy(out, window_ + (at - windowAt_), n);
        return true;
    }

private:
    const uint8_t* data_ = nullptr;
    int fd_ = -1;
    uint64_t size_;
    mutable uint8_t window_[4096];
    mutable uint64_t windowAt_ = 0;
    mutable size_t windowSize_ = 0;
};

uint32_t Be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Le16(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8;
}
uint32_t Le32(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The frame header of a JPEG, found as the decoder finds it: markers after the start of image, bytes
// between segments passed over, segments skipped by their lengths, until a frame header; a scan, the
// end of the image or a second start of image before it leaves the picture without a size.
bool JpegSize(const Source& s, int64_t& w, int64_t& h) {
    uint64_t at = 2;
    uint8_t b[8];
    for (;;) {
        // Up to the next 0xFF, then past the fill bytes to the marker code.
        do {
            if (!s.Read(at++, b, 1)) return false;
        } while (b[0] != 0xFF);
        do {
            if (!s.Read(at++, b, 1)) return false;
        } while (b[0] == 0xFF);
        const uint8_t marker = b[0];
        if (marker == 0) continue; // a stuffed byte, not a marker
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
        if (!s.Read(at, b, 2)) return false;
        uint32_t length = Be16(b);
        // The decoder reads a length below 2 of an application, comment or line-count segment as 2
        // (nothing but the length itself) and goes on; in the other segments it is an error.
        const bool skipped = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
        if (length < 2 && skipped) length = 2;
        if (length < 2) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8 || !s.Read(at + 2, b, 5)) return false;
            h = Be16(b + 1);
            w = Be16(b + 3);
            return true;
        }
        at += length;
    }
}

ImageResult SizeFromHeader(const Source& s, int32_t* width, int32_t* height, const DecodeLimits& limits) {
    *width = *height = 0;
    uint8_t head[30] = {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(s.size(), sizeof head));
    if (!s.Read(0, head, n)) return ImageResult::ReadError;
    int64_t w = 0, h = 0;
    switch (SniffImageFormat(head, n)) {
    case ImageFormat::Png:
        if (n < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return ImageResult::Corrupt;
        w = Be32(head + 16);
        h = Be32(head + 20);
        break;
    case ImageFormat::Gif:
        if (n < 10) return ImageResult::Corrupt;
        w = Le16(head + 6);
        h = Le16(head + 8);
        break;
    case ImageFormat::Bmp: {
        // The same reading of the header as the decoder's.
        if (n < 26) return ImageResult::Corrupt;
        const uint32_t headerSize = Le32(head + 14);
        if (headerSize < 12 || 14 + uint64_t{headerSize} > s.size()) return ImageResult::Corrupt;
        if (headerSize == 12) {
            w = Le16(head + 18);
            h = static_cast<int16_t>(Le16(head + 20));
        } else {
            if (headerSize < 40) return ImageResult::Corrupt;
            w = static_cast<int32_t>(Le32(head + 18));
            h = static_cast<int32_t>(Le32(head + 22));
        }
        if (h < 0) h = -h;
        break;
    }
    case ImageFormat::Jpeg:
        if (!JpegSize(s, w, h)) return ImageResult::Corrupt;
        break;
    default:
        return ImageResult::UnknownFormat;
    }
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || w * h > limits.maxPixels) return ImageResult::TooLarge;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return ImageResult::Ok;
}

// ---- kept pictures ------------------------------------------------------------------------------------

constexpr int64_t kKeptPixelBudget = int64_t{1} << 26; // 256 MB of pixels
constexpr size_t kKeptEntries = 32;

struct Kept {
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    int64_t maxPixels;
    int32_t maxFrames;
    int64_t maxTotalPixels;
    bool firstOnly; // holds the first frame only
    int64_t pixels;
    std::shared_ptr<const DecodedImage> image;
};

struct KeptList {
    std::mutex lock;
    std::list<Kept> entries; // most recent first
    int64_t pixels = 0;
};

KeptList& Kepts() {
    static KeptList* list = new KeptList; // lives to the process's end, as the pictures drawn from it
    return *list;
}

bool SameFile(const Kept& k, const std::string& path, const struct stat& st, const DecodeLimits& limits) {
    return k.path == path && k.device == st.st_dev && k.inode == st.st_ino && k.size == st.st_size &&
           k.modified.tv_sec == st.st_mtim.tv_sec && k.modified.tv_nsec == st.st_mtim.tv_nsec &&
           k.maxPixels == limits.maxPixels && k.maxFrames == limits.maxFrames &&
           k.maxTotalPixels == limits.maxTotalPixels;
}

} // namespace

ImageResult ReadImageFile(const std::string& utf8Path, std::vector<uint8_t>* bytes, int64_t maxBytes) {
    const Opened o(utf8Path, maxBytes);
    if (o.result != ImageResult::Ok) return o.result;
    try {
        bytes->resize(static_cast<size_t>(o.st.st_size));
    } catch (const std::bad_alloc&) {
        return ImageResult::OutOfMemory;
    }
    if (!bytes->empty() && !ReadAt(o.fd.Get(), 0, bytes->data(), bytes->size())) {
        bytes->clear();
        return ImageResult::ReadError;
    }
    return ImageResult::Ok;
}

bool IsReadableImageFile(const std::string& utf8Path, int64_t maxBytes) {
    return Opened(utf8Path, maxBytes).result == ImageResult::Ok;
}

ImageResult ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                          const DecodeLimits& limits) {
    static const uint8_t kNothing = 0;
    int32_t w, h;
    const ImageResult r = SizeFromHeader(data ? Source(data, size) : Source(&kNothing, 0), &w, &h, limits);
    if (width) *width = w;
    if (height) *height = h;
    return r;
}

ImageResult ReadImageFileSize(const std::string& utf8Path, int32_t* width, int32_t* height,
                              const DecodeLimits& limits) {
    int32_t w = 0, h = 0;
    const Opened o(utf8Path, kMaxImageFileBytes);
    ImageResult r = o.result;
    if (r == ImageResult::Ok)
        r = SizeFromHeader(Source(o.fd.Get(), static_cast<uint64_t>(o.st.st_size)), &w, &h, limits);
    if (width) *width = w;
    if (height) *height = h;
    return r;
}

std::shared_ptr<const DecodedImage> DecodeImageFileKept(const std::string& utf8Path, ImageResult* result,
                                                        const DecodeLimits& limits, bool firstFrameOnly) {
    ImageResult ignored;
    ImageResult& r = result ? *result : ignored;
    const Opened o(utf8Path, kMaxImageFileBytes);
    r = o.result;
    if (r != ImageResult::Ok) return nullptr;
    KeptList& kept = Kepts();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        for (auto it = kept.entries.begin(); it != kept.entries.end(); ++it) {
            if (!SameFile(*it, utf8Path, o.st, limits) || (it->firstOnly && !firstFrameOnly)) continue;
            kept.entries.splice(kept.entries.begin(), kept.entries, it);
            return it->image;
        }
    }
    // The read fills the buffer whole; zero-filling it first would only touch fresh memory twice.
    const size_t size = static_cast<size_t>(o.st.st_size);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes) {
        r = ImageResult::OutOfMemory;
        return nullptr;
    }
    if (size && !ReadAt(o.fd.Get(), 0, bytes.get(), size)) {
        r = ImageResult::ReadError;
        return nullptr;
    }
    auto image = std::make_shared<DecodedImage>();
    r = firstFrameOnly ? DecodeFirstFrameMemory(bytes.get(), size, image.get(), limits)
                       : DecodeImageMemory(bytes.get(), size, image.get(), limits);
    if (r != ImageResult::Ok) return nullptr;
    int64_t pixels = 0;
    for (const ImageFrame& f : image->frames)
        pixels += static_cast<int64_t>(f.pixels.size());
    std::lock_guard<std::mutex> hold(kept.lock);
    if (pixels <= kKeptPixelBudget) {
        kept.entries.push_front(Kept{utf8Path, o.st.st_dev, o.st.st_ino, o.st.st_size, o.st.st_mtim,
                                     limits.maxPixels, limits.maxFrames, limits.maxTotalPixels, firstFrameOnly,
                                     pixels, image});
        kept.pixels += pixels;
        while (kept.entries.size() > kKeptEntries || kept.pixels > kKeptPixelBudget) {
            kept.pixels -= kept.entries.back().pixels;
            kept.entries.pop_back();
        }
    }
    return image;
}

void ForgetKeptImages() {
    KeptList& kept = Kepts();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.entries.clear();
    kept.pixels = 0;
}

_cairo_surface* SharedFrameSurface(std::shared_ptr<const DecodedImage> image, size_t frame) {
    if (!image || frame >= image->frames.size()) return nullptr;
    const ImageFrame& f = image->frames[frame];
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, f.width);
    if (f.width <= 0 || f.height <= 0 || stride != f.width * 4 ||
        f.pixels.size() < size_t(f.width) * size_t(f.height))
        return nullptr;
    // Cairo only reads a source surface; the holder below keeps the pixels alive as long as it lives.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(f.pixels.data()));
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, f.width, f.height, stride);
    static const cairo_user_data_key_t kHolder{};
    auto* holder = new (std::nothrow) std::shared_ptr<const DecodedImage>(std::move(image));
    if (!holder || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kHolder, holder, [](void* p) {
            delete static_cast<std::shared_ptr<const DecodedImage>*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        delete holder;
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace platform::image
