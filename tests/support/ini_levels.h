// Settings files a loader's pinned table reads: every key at one level of its range (its lowest allowed
// value, its highest, one step beyond either end, garbage, or left out), written as the programs write
// them (UTF-16LE, byte-order mark first), and the text helpers the tables dump a loaded record with.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/strings.h"

namespace rekta::testing {

// Distinct: every key a value inside its range that no neighbour holds, so that a key read into another
// field, or from another section, shows.
enum class IniLevel { Lowest, Highest, BelowLowest, AboveHighest, Garbage, Missing, Distinct };

inline const char* LevelName(IniLevel level) {
    switch (level) {
    case IniLevel::Lowest:
        return "lowest";
    case IniLevel::Highest:
        return "highest";
    case IniLevel::BelowLowest:
        return "below the lowest";
    case IniLevel::AboveHighest:
        return "above the highest";
    case IniLevel::Garbage:
        return "garbage";
    case IniLevel::Missing:
        return "missing";
    case IniLevel::Distinct:
        return "distinct";
    }
    return "?";
}

// Key lines grouped under their sections in the order the sections first come.
class IniText {
public:
    void Add(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        for (auto& s : sections_)
            if (s.first == section) {
                s.second += std::u16string(key) + u"=" + std::u16string(value) + u"\r\n";
                return;
            }
        sections_.emplace_back(std::u16string(section),
                               std::u16string(key) + u"=" + std::u16string(value) + u"\r\n");
    }
    void Add(std::u16string_view section, std::u16string_view key, std::string_view ascii) {
        Add(section, key, platform::AsciiToU16(ascii));
    }
    // The file's bytes: UTF-16LE with its mark.
    std::string Bytes() const {
        std::u16string text;
        for (const auto& s : sections_)
            text += u"[" + s.first + u"]\r\n" + s.second;
        std::string out = "\xFF\xFE";
        for (char16_t c : text) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
        return out;
    }

private:
    std::vector<std::pair<std::u16string, std::u16string>> sections_;
};

// A double as the shortest text that reads back as the same double.
inline std::string Exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The largest length in a unit of cmPerUnit centimetres that still fits maxCm.
inline double LargestFitting(double cmPerUnit, double maxCm) {
    double v = maxCm / cmPerUnit;
    while (v * cmPerUnit > maxCm)
        v = std::nextafter(v, 0.0);
    while (std::nextafter(v, HUGE_VAL) * cmPerUnit <= maxCm)
        v = std::nextafter(v, HUGE_VAL);
    return v;
}
inline double Above(double v) {
    return std::nextafter(v, HUGE_VAL);
}
inline double Below(double v) {
    return std::nextafter(v, -HUGE_VAL);
}

// Garbage for a value, chosen by the key's place so that every kind of key meets every form.
inline std::u16string_view GarbageValue(size_t place) {
    static const char16_t* const kForms[] = {
        u"abc",
        u"",
        u"99999999999999999999",
        u"-99999999999999999999",
        u"12x",
        u"1e999",
        u"--3",
        u"+-1",
        u"0x10",
        u"１２",
        u" 7 ",
        u"-",
        u"1.5.5",
        u"\"\"",
        u"e5",
    };
    return kForms[place % std::size(kForms)];
}

// A text of n units that shows the key it belongs to (a tag, then filling letters).
inline std::u16string TaggedText(std::u16string_view tag, size_t n) {
    std::u16string t(tag);
    static const char16_t kFill[] = u"あいうえおかきくけこ";
    for (size_t i = 0; t.size() < n; ++i)
        t += kFill[i % 10];
    t.resize(n);
    return t;
}

// An integer inside [low, high] that differs from its neighbours' (by place); either end for a range of
// two values.
inline int64_t DistinctInt(size_t place, int64_t low, int64_t high) {
    if (high - low < 2) return low + static_cast<int64_t>(place % 2);
    return low + 1 + static_cast<int64_t>((place * 7919 + 13) % static_cast<uint64_t>(high - low - 1));
}

inline std::string Utf8(std::u16string_view s) {
    return platform::Utf16ToUtf8(s);
}

// Lines of two dumps that differ, for a failure message.
inline std::string DifferentLines(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& s) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < s.size()) {
            size_t end = s.find('\n', start);
            if (end == std::string::npos) end = s.size();
            out.push_back(s.substr(start, end - start));
            start = end + 1;
        }
        return out;
    };
    const auto la = lines(a), lb = lines(b);
    std::string out;
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "", y = i < lb.size() ? lb[i] : "";
        if (x != y) out += "  " + x + "  |  " + y + "\n";
    }
    return out;
}

// The number of lines two dumps share at the same place.
inline int SameLines(const std::string& a, const std::string& b) {
    int same = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        size_t ei = a.find('\n', i), ej = b.find('\n', j);
        if (ei == std::string::npos) ei = a.size();
        if (ej == std::string::npos) ej = b.size();
        if (a.compare(i, ei - i, b, j, ej - j) == 0) ++same;
        i = ei + 1;
        j = ej + 1;
    }
    return same;
}

} // namespace rekta::testing
