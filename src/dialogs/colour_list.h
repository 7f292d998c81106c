// The owner-drawn colour list of the colour settings dialogs (the viewer's and the search program's):
// items measured once with "メイリオ" 20 units high (units of 1/144 inch, through the dialog's
// device-to-base ratios), each drawn on white with a square swatch of its colour and its name.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_types.h"

namespace dialogs {

class ColourList {
public:
    ColourList() = default;
    ColourList(const ColourList&) = delete;
    ColourList& operator=(const ColourList&) = delete;
    ~ColourList() { Release(); }
    // WM_MEASUREITEM: makes the list font and sizes the items for the widest name.
    void Measure(platform::WindowHandle dialog, double scaleX, double scaleY, std::u16string_view widest,
                 platform::ui::MeasureItemStruct& m);
    // WM_DRAWITEM of one item.
    void Draw(const platform::ui::DrawItemStruct& d, uint32_t colorRef, std::u16string_view name) const;
    void Release();

private:
    platform::gfx::HFONT font_ = nullptr;
    double scaleX_ = 1, scaleY_ = 1;
};

} // namespace dialogs
