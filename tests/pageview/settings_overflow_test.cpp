// Lengths and numbers a settings file may hold but no page can: each is replaced by its default when the
// settings are loaded, the file keeps what it holds, and a page is laid out and drawn with the result
// without an overflow (the sanitizers stop the test at the first one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "settings/numbers.h"
#include "support/drawn_layout.h"
#include "support/test_folder.h"

namespace pageview {
namespace {

// Binary mode keeps CR LF pairs as they stand, so two reads compare byte for byte. A file that
// cannot be opened reads as an empty string, which is why the fixture's text is asserted to be
// non-empty before use.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the settings loader over the parsed file through a lookup callback. The loader fills two
// blocks; the shared one is dropped on return, so a key kept there cannot be checked through the
// result.
std::unique_ptr<settings::WindowSettings> Load(const platform::IniFile& file) {
    auto ws = std::make_unique<settings::WindowSettings>();
    auto ss = std::make_unique<settings::SharedSettings>();
    settings::LoadBlocks([&](std::u16string_view s, std::u16string_view k) { return file.Find(s, k); }, false,
                         *ws, *ss);
    return ws;
}

// The bytes of the key's default.
std::string DefaultBytes(const settings::IniKey& k) {
    // A Double key keeps its default as text, which is parsed here into the eight bytes a field
    // would hold; the other kinds are treated as 32-bit integers. The explicit length keeps zero
    // bytes, so an integer default of 0 gives four bytes and not an empty string.
    if (k.kind == settings::IniKind::Double) {
        const double v = settings::ParseDecimal(k.textDefault);
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    const int32_t v = k.intDefault;
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The field's bytes in a block.
std::string FieldBytes(const settings::WindowSettings& ws, const settings::IniKey& k) {
    // The widths must agree with those of DefaultBytes, or the two strings differ in length and
    // cannot compare equal. The offset counts bytes from the start of the block, hence the cast
    // before adding.
    const size_t size = k.kind == settings::IniKind::Double ? 8 : 4;
    return std::string(reinterpret_cast<const char*>(&ws) + k.offset, size);
}

TEST(SettingsOverflow, OutOfRangeValuesGetTheirDefaultsAndThePageDraws) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Page", "PageSizeX", "1e308"},

        {"Page", "PageMargineLeft", "1e308"},
        {"Page", "PageMargineTop", "-1e9"},
        {"Page", "PageMargineRight", "1e9"},
        {"Page", "PageMargineBottom", "-1e308"},
        {"Page", "IntervalX", "1e9"},
        {"Page", "IntervalY", "-1e308"},
        {"Page", "PagenumAdjustX", "1e308"},
        {"Page", "PagenumAdjustY", "-1e9"},
        {"Font", "FontSizeMain", "1e308"},
        {"Font", "FontSizeMain", "-1e9"},
        {"Font", "FontSizePageN", "1e9"},
        {"Font", "FontSizeRuler", "-1e308"},
        {"Font", "FontSizePole", "1e9"},
        {"Font", "Spacing", "2147483647"},
        {"Font", "Spacing", "-2147483648"},
        {"Section", "Indent", "1e9"},
        {"Section", "LPos", "-1e308"},
        {"Section", "RPos", "1e308"},
        {"Section", "BeforeL", "1e308"},
        {"Section", "AfterL", "-1e9"},
        {"Section", "Feed", "1e9"},
        {"Section", "TabWidth", "1e308"},
        {"Setting", "HashiraHoseiX", "1e308"},
        {"Setting", "HashiraHoseiY", "-1e9"},
        {"Setting", "WindowPositionX", "2147483600"},
        {"Setting", "WindowPositionY", "-2147483600"},
        {"Setting", "WindowSizeX", "2147483647"},
        {"Setting", "WindowSizeY", "-5"},
        {"Setting", "Font2Rate", "1e308"},
        {"Setting", "Font3Rate", "-1"},
        {"Setting", "RubiAdjust", "-1e308"},
        {"Setting", "DpiX", "0"},
    };
    const std::string base = ReadAll(REKTA_FIXTURES "/pageview/overflow_base.ini");
    ASSERT_FALSE(base.empty());
    const std::filesystem::path folder = rekta_test::FreshTestFolder("overflow");
    const std::filesystem::path ini = folder / "overflow.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The key goes first into its section (of duplicate keys the first counts).
        std::string bytes = base;
        // The header is matched with its CR LF, so the insertion lands at the start of the next
        // line: for [Page] that is 8 bytes past the match. A section the fixture lacks is appended
        // at the end with its one key.
        const std::string header = std::string("[") + c.section + "]\r\n";
        const std::string line = std::string(c.key) + "=" + c.value + "\r\n";
        const size_t at = bytes.find(header);
        if (at == std::string::npos)
            bytes += header + line;
        else
            bytes.insert(at + header.size(), line);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded below. Truncation drops the previous case's bytes.
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << bytes;
        const platform::IniFile file = platform::IniFile::Load(platform::Utf8ToUtf16(ini.string()));
        const auto ws = Load(file);
        const settings::IniKey* key =
            settings::FindIniKey(platform::Utf8ToUtf16(c.section), platform::Utf8ToUtf16(c.key));
        // The key supplies the offset, kind and default that the next comparison reads through the
        // pointer, so a name missing from the key table must stop the test here.
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(FieldBytes(*ws, *key), DefaultBytes(*key));
        const testing::DrawnLayout drawn = testing::LayOutAndDrawFirstPage(*ws);
        EXPECT_GE(drawn.pages, 1);
        EXPECT_TRUE(drawn.textKept);
        EXPECT_EQ(ReadAll(ini), bytes); // loading never rewrites the file
    }
    std::filesystem::remove_all(folder);
}

// Values a page can hold stay as they are, the edges included.
TEST(SettingsOverflow, SaneValuesStay) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        double expected;
    } cases[] = {
        {"Page", "PageMargineLeft", "1000", 1000}, {"Page", "PagenumAdjustX", "-3.5", -3.5},
        {"Font", "FontSizeMain", "72", 72},        {"Section", "Indent", "-2", -2},
        {"Section", "TabWidth", "0", 0},           {"Setting", "HashiraHoseiX", "-999", -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string bytes = std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n";
        const platform::IniFile file = platform::IniFile::Parse(bytes);
        const auto ws = Load(file);
        const settings::IniKey* key =
            settings::FindIniKey(platform::Utf8ToUtf16(c.section), platform::Utf8ToUtf16(c.key));
        ASSERT_NE(key, nullptr);
        double v;
        // Eight bytes are read whatever the key's kind, so a row added to this table must name a
        // Double key; a 32-bit field would bring its neighbour's bytes along.
        std::memcpy(&v, reinterpret_cast<const char*>(ws.get()) + key->offset, sizeof v);
        // Exact equality works because the expected numbers, -3.5 among them, have exact binary
        // forms.
        EXPECT_EQ(v, c.expected);
    }
}

} // namespace
} // namespace pageview
