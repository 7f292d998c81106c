#include "settings/setting_ranges.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "settings/ini_keys.h"
#include "settings/numbers.h"

namespace settings {
namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kCmPerPoint = 2.54 / 72.0;

// How a field's unit is known.
enum class UnitOf : uint8_t {
    Page,    // PageUnit: 0 centimetres, 1 inches
    Indent,  // UnitI: 0 centimetres, 1 inches, 2 characters
    Spacing, // UnitG, or a plain factor when FeedType is 2 (Feed only)
    Tab,     // UnitT
    Points,  // font sizes
    Cm,      // always centimetres
    Percent, // of the body size or of a line: at most kMaxPercent
    Dpi,     // a resolution: above 0, at most kMaxDpi
};

constexpr double kMaxPercent = 1000.0;
constexpr double kMaxDpi = 100000.0;

enum class Sign : uint8_t { Size, Signed }; // a size may not be negative

struct Range {
    size_t offset;
    UnitOf unit;
    Sign sign;
};

constexpr Range kLengths[] = {
    {offsetof(WindowSettings, PageSizeX), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PageSizeY), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PageMargineLeft), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PageMargineTop), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PageMargineRight), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PageMargineBottom), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, IntervalX), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, IntervalY), UnitOf::Page, Sign::Size},
    {offsetof(WindowSettings, PagenumAdjustX), UnitOf::Page, Sign::Signed},
    {offsetof(WindowSettings, PagenumAdjustY), UnitOf::Page, Sign::Signed},
    {offsetof(WindowSettings, FontSizeMain), UnitOf::Points, Sign::Size},
    {offsetof(WindowSettings, FontSizeRuler), UnitOf::Points, Sign::Size},
    {offsetof(WindowSettings, FontSizePageN), UnitOf::Points, Sign::Size},
    {offsetof(WindowSettings, FontSizePole), UnitOf::Points, Sign::Size},
    {offsetof(WindowSettings, Indent), UnitOf::Indent, Sign::Signed},
    {offsetof(WindowSettings, LPos), UnitOf::Indent, Sign::Signed},
    {offsetof(WindowSettings, RPos), UnitOf::Indent, Sign::Signed},
    {offsetof(WindowSettings, BeforeL), UnitOf::Spacing, Sign::Size},
    {offsetof(WindowSettings, AfterL), UnitOf::Spacing, Sign::Size},
    {offsetof(WindowSettings, Feed), UnitOf::Spacing, Sign::Size},
    {offsetof(WindowSettings, TabWidth), UnitOf::Tab, Sign::Size},
    {offsetof(WindowSettings, HashiraHoseiX), UnitOf::Cm, Sign::Signed},
    {offsetof(WindowSettings, HashiraHoseiY), UnitOf::Cm, Sign::Signed},
    {offsetof(WindowSettings, Font2Rate), UnitOf::Percent, Sign::Size},
    {offsetof(WindowSettings, Font3Rate), UnitOf::Percent, Sign::Size},
    {offsetof(WindowSettings, Font4Rate), UnitOf::Percent, Sign::Size},
    {offsetof(WindowSettings, Font5Rate), UnitOf::Percent, Sign::Size},
    {offsetof(WindowSettings, RubiAdjust), UnitOf::Percent, Sign::Signed},
    {offsetof(WindowSettings, DotmarkAdjust), UnitOf::Percent, Sign::Signed},
    {offsetof(WindowSettings, LinemarkAdjust), UnitOf::Percent, Sign::Signed},
    {offsetof(WindowSettings, DpiX), UnitOf::Dpi, Sign::Size},
    {offsetof(WindowSettings, DpiY), UnitOf::Dpi, Sign::Size},
};

double Get(const WindowSettings& ws, size_t offset) {
    double v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&ws) + offset, sizeof v);
    return v;
}
void Set(WindowSettings& ws, size_t offset, double v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&ws) + offset, &v, sizeof v);
}

// The default the INI table gives the field.
const IniKey* KeyOf(size_t offset) {
    for (const IniKey& k : AllIniKeys())
        if (k.block == IniBlock::Window && k.offset == offset) return &k;
    return nullptr;
}
double DefaultOf(size_t offset) {
    const IniKey* k = KeyOf(offset);
    return k && k->textDefault ? ParseDecimal(k->textDefault) : 0;
}

// Centimetres per unit of a length field; characters count at the main font's size.
double CmPerUnit(const WindowSettings& ws, UnitOf unit, size_t offset) {
    auto byCode = [&](int16_t code) {
        return code == 1 ? kCmPerInch : code == 2 ? ws.FontSizeMain * kCmPerPoint : 1.0;
    };
    switch (unit) {
    case UnitOf::Page:
        return ws.PageUnit == 1 ? kCmPerInch : 1.0;
    case UnitOf::Indent:
        return byCode(ws.UnitI);
    case UnitOf::Spacing:
        // A factor of line spacing is held to the same number.
        return offset == offsetof(WindowSettings, Feed) && ws.FeedType == 2 ? 1.0 : byCode(ws.UnitG);
    case UnitOf::Tab:
        return byCode(ws.UnitT);
    case UnitOf::Points:
        return kCmPerPoint;
    case UnitOf::Percent:
        return kMaxLengthCm / kMaxPercent;
    case UnitOf::Dpi:
        return kMaxLengthCm / kMaxDpi;
    case UnitOf::Cm:
        break;
    }
    return 1.0;
}

bool Sane(double v, double cmPerUnit, Sign sign, UnitOf unit) {
    if (!std::isfinite(v) || (sign == Sign::Size && v < 0)) return false;
    if (unit == UnitOf::Dpi && v <= 0) return false;
    // A unit of no size (a character of a font of size 0) holds any number of them.
    return cmPerUnit <= 0 || std::fabs(v) * cmPerUnit <= kMaxLengthCm;
}

bool SaneInt(int32_t v, int32_t limit, Sign sign) {
    return (sign == Sign::Signed || v >= 0) && v >= -limit && v <= limit;
}

} // namespace

int SanitizeWindowSettings(WindowSettings& ws) {
    int replaced = 0;
    // Font sizes first: the other lengths in characters are measured with the main font.
    for (const bool fontsPass : {true, false}) {
        for (const Range& r : kLengths) {
            if ((r.unit == UnitOf::Points) != fontsPass) continue;
            if (Sane(Get(ws, r.offset), CmPerUnit(ws, r.unit, r.offset), r.sign, r.unit)) continue;
            Set(ws, r.offset, DefaultOf(r.offset));
            ++replaced;
        }
    }
    struct IntRange {
        size_t offset;
        int32_t limit;
        Sign sign;
    };
    constexpr IntRange kInts[] = {
        {offsetof(WindowSettings, Spacing), kMaxLetterSpacing, Sign::Signed},
        {offsetof(WindowSettings, WindowPositionX), kMaxWindowPixels, Sign::Signed},
        {offsetof(WindowSettings, WindowPositionY), kMaxWindowPixels, Sign::Signed},
        {offsetof(WindowSettings, WindowSizeX), kMaxWindowPixels, Sign::Size},
        {offsetof(WindowSettings, WindowSizeY), kMaxWindowPixels, Sign::Size},
    };
    for (const IntRange& r : kInts) {
        auto* field = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(&ws) + r.offset);
        if (SaneInt(*field, r.limit, r.sign)) continue;
        const IniKey* k = KeyOf(r.offset);
        *field = k ? k->intDefault : 0;
        ++replaced;
    }
    // Every other number of the block (detection rates, rendering parameters) at least finite: a stored
    // image may hold any bytes there.
    for (const IniKey& k : AllIniKeys()) {
        if (k.block != IniBlock::Window) continue;
        uint8_t* at = reinterpret_cast<uint8_t*>(&ws) + k.offset;
        if (k.kind == IniKind::Double) {
            double v;
            std::memcpy(&v, at, sizeof v);
            if (std::isfinite(v)) continue;
            v = k.textDefault ? ParseDecimal(k.textDefault) : 0;
            std::memcpy(at, &v, sizeof v);
            ++replaced;
        } else if (k.kind == IniKind::Float) {
            float v;
            std::memcpy(&v, at, sizeof v);
            if (std::isfinite(v)) continue;
            v = static_cast<float>(k.textDefault ? ParseDecimal(k.textDefault) : 0);
            std::memcpy(at, &v, sizeof v);
            ++replaced;
        }
    }
    return replaced;
}

} // namespace settings
