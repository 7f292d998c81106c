/*
 * Sizes and paints the rows of an owner-drawn colour list. Measure comes first: it creates the
 * font and stores the scales that Draw then uses for each row. The caller supplies colour and name
 * with every Draw call, so the class owns nothing but the font, which Release deletes.
 */
#include "dialogs/colour_list.h"

#include "dialogs/color_dialog.h"
#include "platform/ui/paint.h"

namespace dialogs {
namespace ui = platform::ui;
namespace gfx = platform::gfx;

void ColourList::Release() {
    if (font_) gfx::DeleteObject(font_);
    font_ = nullptr;
}

void ColourList::Measure(platform::WindowHandle dialog, double scaleX, double scaleY,
                         std::u16string_view widest, ui::MeasureItemStruct& m) {
    // Measuring again replaces the earlier font instead of leaking it.
    Release();
    scaleX_ = scaleX > 0 ? scaleX : 1;
    scaleY_ = scaleY > 0 ? scaleY : 1;
    platform::LogFontW lf{};
    // A negative height asks for character height without internal leading; at scale 1 this is
    // -13.
    lf.lfHeight = -DesignUnits(scaleY_, 20);
    lf.lfWeight = gfx::FW_NORMAL;
    lf.lfCharSet = 128; // Shift-JIS
    const std::u16string_view face = u"メイリオ";
    // copy adds no terminator; the zero-initialised structure provides it.
    face.copy(lf.lfFaceName, face.size());
    font_ = gfx::CreateFontIndirectW(&lf);
    gfx::HDC dc = ui::GetDC(dialog);
    if (!dc) return;
    gfx::HGDIOBJ old = gfx::SelectObject(dc, font_);
    platform::Size size{};
    gfx::GetTextExtentPoint32W(dc, widest.data(), static_cast<int>(widest.size()), &size);
    gfx::SelectObject(dc, old);
    ui::ReleaseDC(dialog, dc);
    // The 35 units match the text offset in Draw, so change both together.
    m.itemWidth = static_cast<uint32_t>(size.cx + DesignUnits(scaleX_, 35));
    m.itemHeight = static_cast<uint32_t>(size.cy + DesignUnits(scaleY_, 4));
}

void ColourList::Draw(const ui::DrawItemStruct& d, uint32_t colorRef, std::u16string_view name) const {
    auto dc = static_cast<gfx::HDC>(d.hDC);
    gfx::SetTextColor(dc, gfx::RGB(0, 0, 0));
    gfx::HBRUSH white = gfx::CreateSolidBrush(gfx::RGB(255, 255, 255));
    gfx::FillRect(dc, &d.rcItem, white);
    gfx::DeleteObject(white);
    // The swatch is the row height less 3 units above and below. At scale 1.5 a 34-pixel row gives
    // a 28-pixel square from x 3 to 31, clear of the text at 35.
    const int32_t top = d.rcItem.top + DesignUnits(scaleY_, 3),
                  bottom = d.rcItem.bottom - DesignUnits(scaleY_, 3);
    const int32_t left = d.rcItem.left + DesignUnits(scaleX_, 3);
    const platform::Rect swatch{left, top, left + (bottom - top), bottom};
    // A thin grey frame, so that a white swatch still shows on the white item.
    gfx::HBRUSH fill = gfx::CreateSolidBrush(colorRef);
    gfx::HPEN frame = gfx::CreatePen(gfx::PS_SOLID, 1, gfx::RGB(128, 128, 128));
    gfx::HGDIOBJ oldPen = gfx::SelectObject(dc, frame), oldBrush = gfx::SelectObject(dc, fill);
    gfx::Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
    // Pen and brush are deselected before being deleted.
    gfx::SelectObject(dc, oldBrush);
    gfx::SelectObject(dc, oldPen);
    gfx::DeleteObject(frame);
    gfx::DeleteObject(fill);
    // Without a font the text is drawn in the one already selected, and nothing needs restoring.
    gfx::HGDIOBJ old = font_ ? gfx::SelectObject(dc, font_) : nullptr;
    gfx::SetBkMode(dc, gfx::TRANSPARENT);
    gfx::TextOutW(dc, d.rcItem.left + DesignUnits(scaleX_, 35), d.rcItem.top + DesignUnits(scaleY_, 3),
                  name.data(), static_cast<int>(name.size()));
    if (old) gfx::SelectObject(dc, old);
}

} // namespace dialogs
