// Picture files named by a text or a setting, read safely: only a regular file is read (tested on the
// opened descriptor, and the open itself never waits, so a FIFO, a device or a folder is "no picture" at
// once), and only up to kMaxImageFileBytes. The size of a picture comes from its header (PNG IHDR, GIF
// logical screen, JPEG frame header, BMP header) without decoding it; decoded pictures are kept for the
// pages that draw them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/image_decode.h"

struct _cairo_surface;

namespace platform::image {

inline constexpr int64_t kMaxImageFileBytes = int64_t{64} << 20;

// The whole file: NotFound when it cannot be opened or is not a regular file, TooLarge above maxBytes.
ImageResult ReadImageFile(const std::string& utf8Path, std::vector<uint8_t>* bytes,
                          int64_t maxBytes = kMaxImageFileBytes);
// Whether the file may be read as a picture (it opens as a regular file of at most maxBytes).
bool IsReadableImageFile(const std::string& utf8Path, int64_t maxBytes = kMaxImageFileBytes);

// The picture's size from its header, with the decoder's limits: Ok, UnknownFormat, Corrupt (the header
// is cut or invalid) or TooLarge. A GIF gives its logical screen.
ImageResult ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                          const DecodeLimits& limits = {});
// The same for a file, reading only the header (for JPEG the segments up to the frame header).
ImageResult ReadImageFileSize(const std::string& utf8Path, int32_t* width, int32_t* height,
                              const DecodeLimits& limits = {});

// Decodes the file, or returns the picture decoded before from the same unchanged file (same device,
// inode, size and modification time). The most recent pictures are kept up to a pixel budget. With
// firstFrameOnly the other frames of a GIF need not be read (a picture kept whole serves as well).
std::shared_ptr<const DecodedImage> DecodeImageFileKept(const std::string& utf8Path, ImageResult* result,
                                                        const DecodeLimits& limits = {},
                                                        bool firstFrameOnly = false);
// Forgets every kept picture.
void ForgetKeptImages();

// A Cairo ARGB32 surface over the pixels of one frame, without copying them; the surface holds the
// picture until it is destroyed (a new reference; null when it cannot be made). Nothing may draw on it.
_cairo_surface* SharedFrameSurface(std::shared_ptr<const DecodedImage> image, size_t frame);

} // namespace platform::image
