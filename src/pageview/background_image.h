// The picture behind the text of screen pages: a file in the image folder, stretched once to the first
// page's size for the GDI painter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/gdi.h"

namespace pageview {

struct PageView;

// Pictures larger than this are not opened.
inline constexpr uintmax_t kBackgroundImageMaxBytes = uintmax_t{64} << 20;

// The image folder path followed directly by the name (the folder path ends with its separator).
std::u16string BackgroundImagePath(std::u16string_view imageFolder, std::u16string_view name);

// Whether the path names a regular file no larger than the cap.
bool IsUsableBackgroundFile(std::u16string_view path);

// Draws the picture stretched to width x height into a new bitmap compatible with reference, selected
// into memoryDc; returns it, or null when the switch is off, the name empty, the file missing, too large
// or not an image. The caller deletes the returned bitmap after selecting another one.
platform::gfx::HBITMAP LoadBackgroundImageGdi(bool enabled, std::u16string_view imageFolder,
                                              std::u16string_view name, platform::gfx::HDC reference,
                                              platform::gfx::HDC memoryDc, int width, int height);

// The view's picture: replaces backgroundBitmap (selected into backgroundDc) by the picture stretched to
// the first page's size, from the settings' switch and name in the image folder, or by nothing.
void LoadBackgroundImageGdi(PageView& view, platform::gfx::HDC reference);

// The Direct2D picture: replaces backgroundBitmapD2D by the picture at its own size, decoded with the
// view's imaging factory onto its render target, or by nothing (switch off, no file, any failure).
void LoadBackgroundBitmapD2D(PageView& view);

} // namespace pageview
