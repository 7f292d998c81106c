// INI profile files: UTF-16LE text with a byte-order mark (a file without one is read as UTF-8).
// Sections and keys compare without case; reading trims blanks around keys and values and removes one
// pair of surrounding double quotes; lines starting with ';' never match; of duplicate keys the first
// wins. A write replaces the value of the first matching key in place, or appends the key (and its
// section), and leaves every other line as it was. Each write takes an exclusive flock on a lock file of the
// file in the per-user runtime folder around read, modify and replace, and replaces the file by a complete
// temporary file, so a crash never leaves half a file and writers of different keys never lose each other's
// values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    // A snapshot of the file; a missing or unreadable file gives an empty one.
    static IniFile Load(std::u16string_view path);
    static IniFile Parse(std::string_view bytes);

    // The value of the first matching key of the first matching section.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
    std::u16string GetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view def) const;
    // The leading integer of a present key (0 when it has none), else the default.
    int32_t GetInt(std::u16string_view section, std::u16string_view key, int32_t def) const;

    // Sets a key (nullopt removes it) in this snapshot, keeping every other line.
    void Set(std::u16string_view section, std::u16string_view key, std::optional<std::u16string_view> value);
    // The file's bytes (in the encoding it was read in; UTF-16LE with BOM for a new file).
    std::string Serialize() const;

private:
    struct Line {
        std::u16string text; // without the line end
        std::u16string end;  // "\r\n", "\n", "\r" or "" for the last line
    };
    std::vector<Line> lines_;
    bool utf16_ = true;
};

struct IniWrite {
    std::u16string section;
    std::u16string key;
    std::optional<std::u16string> value; // nullopt removes the key
};

// Creates the file holding only the byte-order mark when it is missing; false (last error set) when it
// can neither be found nor created.
bool EnsureIniFile(std::u16string_view path);
// Applies the writes in one locked read-modify-replace; a missing file is created. Values are cut at
// their first line break so that no value can add lines. False with the last error set on failure.
bool WriteIniValues(std::u16string_view path, std::span<const IniWrite> writes);

// The profile calls in their single forms.
std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def, std::u16string_view path);
int32_t GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int32_t def,
                             std::u16string_view path);
bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::optional<std::u16string_view> value, std::u16string_view path);

// Replaces a file's whole content under the same lock and atomic replacement (used for style files):
// false with the last error set on failure.
bool ReplaceFileLocked(std::u16string_view path, std::string_view bytes);

} // namespace platform
