// A 64-bit digest (FNV-1a) of a whole output, for tests that pin what a program writes or finds: equal
// outputs give equal digests on every machine, any change in a value or its order another.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/strings.h"

namespace rekta::testing {

class TextDigest {
public:
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Add(std::u16string_view s) {
        Add(static_cast<uint64_t>(s.size()));
        for (char16_t c : s) {
            Byte(static_cast<uint8_t>(c));
            Byte(static_cast<uint8_t>(c >> 8));
        }
    }
    void AddBytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            Byte(p[i]);
    }
    uint64_t value() const { return h_; }

    // The digest of a byte string alone.
    static uint64_t Of(std::string_view bytes) {
        TextDigest d;
        d.AddBytes(bytes.data(), bytes.size());
        return d.value();
    }

private:
    void Byte(uint8_t b) { h_ = (h_ ^ b) * 1099511628211ull; }
    uint64_t h_ = 14695981039346656037ull;
};

// Set when the pinned tables should print their values as they stand (REKTA_PRINT_PINNED=1).
inline bool PrintPinnedValues() {
    const char* v = std::getenv("REKTA_PRINT_PINNED");
    return v && *v && std::string_view(v) != "0";
}

// A UTF-16LE settings file (byte-order mark first) as a digest of its whole text, its count of key lines
// and the text itself in UTF-8 (shown when the digest changed).
struct IniFigures {
    uint64_t digest = 0;
    int keys = 0;
    std::string text;
};
inline IniFigures FiguresOfIni(const std::string& bytes) {
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    IniFigures out;
    TextDigest d;
    d.Add(text);
    out.digest = d.value();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string_view line(text.data() + start, end - start);
        if (!line.empty() && line[0] != u'[' && line.find(u'=') != std::u16string_view::npos) ++out.keys;
        std::u16string shown(line);
        std::erase(shown, u'\r');
        out.text += platform::Utf16ToUtf8(shown);
        out.text += '\n';
        start = end + 1;
    }
    return out;
}

inline std::string DigestText(uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64 "ull", v);
    return buf;
}

} // namespace rekta::testing
