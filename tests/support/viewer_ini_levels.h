// The viewer's settings file with every key of the blocks and of the context at one level of its range,
// and the loaded blocks dumped key by key. The lengths' ends follow their units: "centimetre" files hold
// every unit at centimetres (a length's end is then 1000 exactly), "wide" files the highest unit codes
// (inches for the page, characters of the main font, line factors).
#pragma once

#include <cfloat>
#include <cstring>
#include <string>

#include "ini_levels.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/color_rgb.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"

namespace rekta::testing {

struct ViewerFile {
    IniLevel level;
    bool wideUnits;
    // The level of the keys the scrapbook window reads from its own sections (Missing: none written).
    IniLevel scrapLevel = IniLevel::Missing;
};

namespace viewer_levels {

inline bool Is(const settings::IniKey& k, const char16_t* name) {
    return platform::EqualsNoCase(k.key, name);
}
inline bool IsAny(const settings::IniKey& k, std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names)
        if (Is(k, n)) return true;
    return false;
}

constexpr double kMaxCm = 1000.0;
constexpr double kCmPerInch = 2.54;
constexpr double kCmPerPoint = 2.54 / 72.0;

// Font sizes reach 1000 cm in points.
inline double LargestFontSize() {
    return LargestFitting(kCmPerPoint, kMaxCm);
}
// The main font's size as the block holds it once read: out of range takes its default, 10.5.
inline double LoadedFontSize(IniLevel level) {
    return level == IniLevel::Highest ? LargestFontSize() : level == IniLevel::Lowest ? 0.0 : 10.5;
}

enum class Unit { None, Page, Indent, Spacing, Feed, Tab, Points, Cm, Percent, Dpi };
struct Ranged {
    Unit unit = Unit::None;
    bool signedLength = false;
};
inline Ranged RangeOf(const settings::IniKey& k) {
    if (k.block != settings::IniBlock::Window || k.kind != settings::IniKind::Double) return {};
    if (IsAny(k, {u"PageSizeX", u"PageSizeY", u"PageMargineLeft", u"PageMargineTop", u"PageMargineRight",
                  u"PageMargineBottom", u"IntervalX", u"IntervalY"}))
        return {Unit::Page, false};
    if (IsAny(k, {u"PagenumAdjustX", u"PagenumAdjustY"})) return {Unit::Page, true};
    if (IsAny(k, {u"FontSizeMain", u"FontSizeRuler", u"FontSizePageN", u"FontSizePole"}))
        return {Unit::Points, false};
    if (IsAny(k, {u"Indent", u"LPos", u"RPos"})) return {Unit::Indent, true};
    if (IsAny(k, {u"BeforeL", u"AfterL"})) return {Unit::Spacing, false};
    if (Is(k, u"Feed")) return {Unit::Feed, false};
    if (Is(k, u"TabWidth")) return {Unit::Tab, false};
    if (IsAny(k, {u"HashiraHoseiX", u"HashiraHoseiY"})) return {Unit::Cm, true};
    if (IsAny(k, {u"Font2Rate", u"Font3Rate", u"Font4Rate", u"Font5Rate"})) return {Unit::Percent, false};
    if (IsAny(k, {u"RubiAdjust", u"DotmarkAdjust", u"LinemarkAdjust"})) return {Unit::Percent, true};
    if (IsAny(k, {u"DpiX", u"DpiY"})) return {Unit::Dpi, false};
    return {};
}

// Centimetres per unit of a length in a file of the level and units.
inline double CmPerUnit(Unit unit, const ViewerFile& f) {
    const bool wide = f.wideUnits && (f.level == IniLevel::Highest || f.level == IniLevel::AboveHighest);
    const double character = LoadedFontSize(f.level) * kCmPerPoint;
    switch (unit) {
    case Unit::Page:
        return wide ? kCmPerInch : 1.0;
    case Unit::Indent:
    case Unit::Spacing:
    case Unit::Tab:
        return wide ? character : 1.0; // UnitI, UnitG, UnitT 2
    case Unit::Feed:
        return 1.0; // centimetres, or a factor with FeedType 2
    case Unit::Points:
        return kCmPerPoint;
    case Unit::Percent:
        return 1.0;
    case Unit::Dpi:
        return kMaxCm / 100000.0;
    case Unit::Cm:
    case Unit::None:
        break;
    }
    return 1.0;
}

// The unit codes: centimetres in every file but the wide ones; the wide file above the highest keeps the
// highest codes (a code beyond them counts as centimetres), the centimetre one goes beyond them.
inline std::optional<std::string> UnitCode(const settings::IniKey& k, const ViewerFile& f) {
    const bool page = Is(k, u"PageUnit");
    if (!page && !IsAny(k, {u"UnitI", u"UnitG", u"UnitT", u"FeedType"})) return std::nullopt;
    const int high = page ? 1 : 2;
    switch (f.level) {
    case IniLevel::Lowest:
        return "0";
    case IniLevel::BelowLowest:
        return "-1";
    case IniLevel::Highest:
        return std::to_string(f.wideUnits ? high : 0);
    case IniLevel::AboveHighest:
        return std::to_string(f.wideUnits ? high : high + 1);
    default:
        return std::nullopt;
    }
}

inline std::u16string TextAt(IniLevel level, size_t place, size_t capacity) {
    const std::u16string tag = u"@" + platform::ToU16(static_cast<int64_t>(place)) + u":";
    switch (level) {
    case IniLevel::Lowest:
        return u"";
    case IniLevel::BelowLowest:
        return u"\"\"";
    case IniLevel::Highest:
        return TaggedText(tag, capacity - 1);
    case IniLevel::AboveHighest:
        return TaggedText(tag, capacity);
    default:
        return std::u16string(GarbageValue(place));
    }
}

inline std::string IntAt(IniLevel level, int64_t low, int64_t high) {
    switch (level) {
    case IniLevel::Lowest:
        return std::to_string(low);
    case IniLevel::Highest:
        return std::to_string(high);
    case IniLevel::BelowLowest:
        return std::to_string(low - 1);
    case IniLevel::AboveHighest:
        return std::to_string(high + 1);
    default:
        return "";
    }
}

// The value of a key of the blocks in the file, nullopt to leave it out.
inline std::optional<std::u16string> BlockValue(const settings::IniKey& k, size_t place, const ViewerFile& f,
                                                IniLevel level) {
    using settings::IniKind;
    if (level == IniLevel::Missing) return std::nullopt;
    if (level == IniLevel::Garbage) return std::u16string(GarbageValue(place));
    if (auto code = UnitCode(k, f)) return platform::AsciiToU16(*code);
    // A custom paper keeps the sizes read (the selections are a table of their own).
    if (Is(k, u"PageSizeSel")) return u"7";
    if (const Ranged r = RangeOf(k); r.unit != Unit::None) {
        const double end =
            r.unit == Unit::Points ? LargestFontSize() : LargestFitting(CmPerUnit(r.unit, f), kMaxCm);
        const double least = r.unit == Unit::Dpi ? std::nextafter(0.0, 1.0) : 0.0;
        double v = 0;
        switch (level) {
        case IniLevel::Lowest:
            v = r.signedLength ? -end : least;
            break;
        case IniLevel::Highest:
            v = end;
            break;
        case IniLevel::BelowLowest:
            v = r.signedLength ? -Above(end) : r.unit == Unit::Dpi ? 0.0 : Below(0.0);
            break;
        default:
            v = Above(end);
            break;
        }
        return platform::AsciiToU16(Exact(v));
    }
    if (Is(k, u"Spacing")) return platform::AsciiToU16(IntAt(level, -(1 << 15), 1 << 15));
    if (IsAny(k, {u"WindowPositionX", u"WindowPositionY"}))
        return platform::AsciiToU16(IntAt(level, -(1 << 20), 1 << 20));
    if (IsAny(k, {u"WindowSizeX", u"WindowSizeY"})) return platform::AsciiToU16(IntAt(level, 0, 1 << 20));
    switch (k.kind) {
    case IniKind::Int16:
    case IniKind::IntText:
        return platform::AsciiToU16(IntAt(level, INT16_MIN, INT16_MAX));
    case IniKind::Int32:
        return platform::AsciiToU16(IntAt(level, INT32_MIN, INT32_MAX));
    case IniKind::Byte:
        return platform::AsciiToU16(IntAt(level, 0, 255));
    case IniKind::Switch:
        return platform::AsciiToU16(IntAt(level, 0, 1));
    case IniKind::Color:
        return platform::AsciiToU16(IntAt(level, 0, 0xFFFFFF));
    case IniKind::Double: {
        const double m = DBL_MAX;
        const char* text[] = {"", "", "-1e309", "1e309"};
        if (level == IniLevel::Lowest) return platform::AsciiToU16(Exact(-m));
        if (level == IniLevel::Highest) return platform::AsciiToU16(Exact(m));
        return platform::AsciiToU16(text[static_cast<int>(level)]);
    }
    case IniKind::Float: {
        // The least double a float cannot hold (it rounds to infinity) and the one below it.
        const double tie = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        const double v = level == IniLevel::Lowest        ? -Below(tie)
                         : level == IniLevel::Highest     ? Below(tie)
                         : level == IniLevel::BelowLowest ? -tie
                                                          : tie;
        return platform::AsciiToU16(Exact(v));
    }
    case IniKind::Text:
        return TextAt(level, place, k.capacity);
    }
    return std::nullopt;
}

} // namespace viewer_levels

// The viewer's settings file of the level: every key of the blocks and the context's own keys.
inline std::string ViewerIniFile(const ViewerFile& f) {
    using namespace viewer_levels;
    IniText ini;
    const auto keys = settings::AllIniKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const settings::IniKey& k = keys[i];
        if (auto v = BlockValue(k, i, f, f.level)) ini.Add(k.section, k.key, *v);
        if (k.scrapSection)
            if (auto v = BlockValue(k, i + 1000, f, f.scrapLevel)) ini.Add(k.scrapSection, k.key, *v);
    }
    const IniLevel lv = f.level;
    if (lv == IniLevel::Missing) return ini.Bytes();
    size_t place = 2000;
    auto text = [&](const char16_t* section, std::u16string_view key, size_t capacity) {
        ini.Add(section, key, TextAt(lv, place, capacity));
        ++place;
    };
    auto number = [&](const char16_t* section, std::u16string_view key, int64_t low, int64_t high) {
        ini.Add(section, key,
                lv == IniLevel::Garbage ? std::u16string(GarbageValue(place))
                                        : platform::AsciiToU16(IntAt(lv, low, high)));
        ++place;
    };
    text(u"Setting", u"RegularExpressionScript", settings::kLinkPatternCapacity);
    text(u"OtherSetting", u"EmojiFont", 32);
    for (const std::u16string& key : settings::DialogGeometryKeyNames())
        number(u"Setting", key, INT32_MIN, INT32_MAX);
    number(u"Setting", u"SelectMode", 0, 1);
    if (f.scrapLevel != IniLevel::Missing)
        ini.Add(u"ScrapSetting", u"SelectMode", platform::AsciiToU16(IntAt(f.scrapLevel, 0, 1)));
    for (const char16_t* key : {u"GroupId", u"GroupId2", u"DisplaySeq"})
        number(u"Favorite", key, INT32_MIN, INT32_MAX);
    for (const char16_t* key : {u"Group2Id", u"Group2Id2", u"Display2Seq"})
        number(u"Folder", key, INT32_MIN, INT32_MAX);
    for (const char16_t* key : {u"NarouNext", u"NarouPrev", u"KakuyomuNext", u"KakuyomuPrev", u"HamelnNext",
                                u"HamelnPrev", u"AlphapolisNext", u"AlphapolisPrev"})
        text(u"OtherSetting", key, settings::kLinkTextCapacity);
    for (const char16_t* key : {u"SiteHost1", u"SiteHost2", u"SiteHost3", u"SiteHost4", u"SiteHost5"})
        text(u"OtherSetting", key, settings::kSiteHostCapacity);
    return ini.Bytes();
}

// The blocks as read, one line per key (and the fields the loader derives).
inline std::string DumpBlocks(const settings::WindowSettings& ws, const settings::SharedSettings& ss) {
    using settings::IniKind;
    std::string out;
    char buf[64];
    for (const settings::IniKey& k : settings::AllIniKeys()) {
        const uint8_t* at = (k.block == settings::IniBlock::Window ? reinterpret_cast<const uint8_t*>(&ws)
                                                                   : reinterpret_cast<const uint8_t*>(&ss)) +
                            k.offset;
        out += Utf8(k.section) + "/" + Utf8(k.key) + "=";
        switch (k.kind) {
        case IniKind::Int16:
        case IniKind::IntText: {
            int16_t v;
            std::memcpy(&v, at, sizeof v);
            out += std::to_string(v);
            break;
        }
        case IniKind::Int32: {
            int32_t v;
            std::memcpy(&v, at, sizeof v);
            out += std::to_string(v);
            break;
        }
        case IniKind::Byte:
        case IniKind::Switch:
            out += std::to_string(*at);
            break;
        case IniKind::Double: {
            double v;
            std::memcpy(&v, at, sizeof v);
            out += Exact(v);
            break;
        }
        case IniKind::Float: {
            float v;
            std::memcpy(&v, at, sizeof v);
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
            out += buf;
            break;
        }
        case IniKind::Color:
            std::snprintf(buf, sizeof buf, "%u,%u,%u", at[0], at[1], at[2]);
            out += buf;
            break;
        case IniKind::Text: {
            const auto* field = reinterpret_cast<const char16_t*>(at);
            size_t n = 0;
            while (n < k.capacity && field[n])
                ++n;
            out += Utf8(std::u16string_view(field, n));
            break;
        }
        }
        out += "\n";
    }
    out += "versionStamp=" + std::to_string(ws.versionStamp) + "\n";
    out += "writingDirection=" + std::to_string(ws.writingDirection) + "\n";
    return out;
}

} // namespace rekta::testing
