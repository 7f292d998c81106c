// The viewer's settings file with every key of the blocks and of the context at one level of its range,
// and the loaded blocks dumped key by key. The lengths' ends follow their units: the files at the highest
// and above hold every unit at centimetres (a length's end is then 1000 exactly), at inches, or at the
// highest unit codes (inches for the page, characters of the main font, line factors); the others hold
// centimetres.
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

enum class Units { Centimetres, Inches, Wide };

struct ViewerFile {
    IniLevel level;
    Units units = Units::Centimetres;
    // The level of the keys the scrapbook window reads from its own sections (Missing: none written).
    IniLevel scrapLevel = IniLevel::Missing;
    // The main font at the level, one step beyond its end (so read at its default size) or of size 0 (a
    // length in its characters then holds any number of them) while the rest is at the level.
    enum class MainFont { AtLevel, Beyond, Zero } font = MainFont::AtLevel;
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
inline double LoadedFontSize(const ViewerFile& f) {
    if (f.font == ViewerFile::MainFont::Beyond) return 10.5;
    if (f.font == ViewerFile::MainFont::Zero) return 0.0;
    return f.level == IniLevel::Highest ? LargestFontSize() : f.level == IniLevel::Lowest ? 0.0 : 10.5;
}
inline Units UnitsOf(const ViewerFile& f) {
    return f.level == IniLevel::Highest || f.level == IniLevel::AboveHighest ? f.units : Units::Centimetres;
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
    const Units u = UnitsOf(f);
    const double character = LoadedFontSize(f) * kCmPerPoint;
    switch (unit) {
    case Unit::Page:
        return u == Units::Centimetres ? 1.0 : kCmPerInch;
    case Unit::Indent:
    case Unit::Spacing:
    case Unit::Tab:
        return u == Units::Inches ? kCmPerInch : u == Units::Wide ? character : 1.0; // UnitI, UnitG, UnitT
    case Unit::Feed:
        // In UnitG, or a factor of the line with FeedType 2.
        return u == Units::Inches ? kCmPerInch : 1.0;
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

// The unit codes: 0 (centimetres) below the highest; at the highest and above 0, 1 or the highest codes
// as the file's units say, the centimetre file above the highest one beyond them (a code beyond them
// counts as centimetres).
inline std::optional<std::string> UnitCode(const settings::IniKey& k, const ViewerFile& f) {
    const bool page = Is(k, u"PageUnit");
    if (!page && !IsAny(k, {u"UnitI", u"UnitG", u"UnitT", u"FeedType"})) return std::nullopt;
    const int high = page ? 1 : 2;
    const int code = f.units == Units::Inches ? 1 : f.units == Units::Wide ? high : 0;
    switch (f.level) {
    case IniLevel::Lowest:
    case IniLevel::Distinct:
        return "0";
    case IniLevel::BelowLowest:
        return "-1";
    case IniLevel::Highest:
        return std::to_string(code);
    case IniLevel::AboveHighest:
        return std::to_string(f.units == Units::Centimetres ? high + 1 : code);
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
    case IniLevel::Distinct:
        return TaggedText(tag, std::min(capacity - 1, tag.size() + 3));
    default:
        return std::u16string(GarbageValue(place));
    }
}

inline std::string IntAt(IniLevel level, int64_t low, int64_t high, size_t place = 0) {
    switch (level) {
    case IniLevel::Distinct:
        return std::to_string(DistinctInt(place, low, high));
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
    if (Is(k, u"FontSizeMain") && f.font == ViewerFile::MainFont::Beyond)
        return platform::AsciiToU16(Exact(Above(LargestFontSize())));
    if (Is(k, u"FontSizeMain") && f.font == ViewerFile::MainFont::Zero) return u"0";
    if (const Ranged r = RangeOf(k); r.unit != Unit::None) {
        if (CmPerUnit(r.unit, f) == 0)
            return platform::AsciiToU16(Exact(level == IniLevel::Lowest ? -DBL_MAX : DBL_MAX));
        const double end =
            r.unit == Unit::Points ? LargestFontSize() : LargestFitting(CmPerUnit(r.unit, f), kMaxCm);
        const double least = r.unit == Unit::Dpi ? std::nextafter(0.0, 1.0) : 0.0;
        double v = 0;
        switch (level) {
        case IniLevel::Distinct:
            // A share of the end no other key has, every other one negative where the sign may be.
            v = end * static_cast<double>(place % 997 + 1) / 1024.0 * (r.signedLength && place % 2 ? -1 : 1);
            break;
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
    if (Is(k, u"Spacing")) return platform::AsciiToU16(IntAt(level, -(1 << 15), 1 << 15, place));
    if (IsAny(k, {u"WindowPositionX", u"WindowPositionY"}))
        return platform::AsciiToU16(IntAt(level, -(1 << 20), 1 << 20, place));
    if (IsAny(k, {u"WindowSizeX", u"WindowSizeY"}))
        return platform::AsciiToU16(IntAt(level, 0, 1 << 20, place));
    switch (k.kind) {
    case IniKind::Int16:
    case IniKind::IntText:
        return platform::AsciiToU16(IntAt(level, INT16_MIN, INT16_MAX, place));
    case IniKind::Int32:
        return platform::AsciiToU16(IntAt(level, INT32_MIN, INT32_MAX, place));
    case IniKind::Byte:
        return platform::AsciiToU16(IntAt(level, 0, 255, place));
    case IniKind::Switch:
        return platform::AsciiToU16(IntAt(level, 0, 1, place));
    case IniKind::Color:
        return platform::AsciiToU16(IntAt(level, 0, 0xFFFFFF, place));
    case IniKind::Double: {
        const double m = DBL_MAX;
        const char* text[] = {"", "", "-1e309", "1e309"};
        if (level == IniLevel::Distinct)
            return platform::AsciiToU16(Exact(static_cast<double>(place) + 0.25));
        if (level == IniLevel::Lowest) return platform::AsciiToU16(Exact(-m));
        if (level == IniLevel::Highest) return platform::AsciiToU16(Exact(m));
        return platform::AsciiToU16(text[static_cast<int>(level)]);
    }
    case IniKind::Float: {
        // The least double a float cannot hold (it rounds to infinity) and the one below it.
        const double tie = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        if (level == IniLevel::Distinct) return platform::AsciiToU16(Exact(static_cast<double>(place) + 0.5));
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
                                        : platform::AsciiToU16(IntAt(lv, low, high, place)));
        ++place;
    };
    text(u"Setting", u"RegularExpressionScript", settings::kLinkPatternCapacity);
    text(u"OtherSetting", u"EmojiFont", 32);
    for (const std::u16string& key : settings::DialogGeometryKeyNames())
        number(u"Setting", key, INT32_MIN, INT32_MAX);
    number(u"Setting", u"SelectMode", 0, 1);
    if (f.scrapLevel != IniLevel::Missing)
        ini.Add(u"ScrapSetting", u"SelectMode", platform::AsciiToU16(IntAt(f.scrapLevel, 0, 1, place + 1)));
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
