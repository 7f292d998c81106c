// The fixture font "Rekta Fixed Test" (fixed advances: full-width 1 em, half-width 0.5 em; Windows
// ascent 0.8 em and descent 0.2 em; legacy kerning pairs) is made visible to the font lookup of every
// test process, and small helpers give the test a DirectWrite factory and a device context.
#pragma once

#include <string>

#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"

namespace fonts::testing {

inline constexpr const char16_t* kFixedFace = u"Rekta Fixed Test";
inline constexpr const char16_t* kVerticalFixedFace = u"@Rekta Fixed Test";

platform::ComPtr<platform::dwrite::IDWriteFactory> MakeFactory();
// A memory device context at 96 dpi.
platform::gfx::UniqueDC MakeDC();
// A bitmap render target of 400 x 400 pixels at 96 dpi.
platform::ComPtr<platform::dwrite::ID2D1BitmapRenderTarget> MakeRenderTarget();

// Sets REKTA_WINVER for the life of the object.
class ScopedWindowsVersion {
public:
    explicit ScopedWindowsVersion(const char* version);
    ~ScopedWindowsVersion();

private:
    std::string previous_;
    bool hadPrevious_;
};

} // namespace fonts::testing
