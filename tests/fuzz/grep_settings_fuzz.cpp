// The search program's settings: the bytes are its own INI file (and, when the first byte is odd, the
// viewer's INI file too), loaded as the program starts. Holds: every text field ends inside its array,
// the viewer blocks hold finite lengths, and what the writers store reads back unchanged after one
// round (the first round may round a number to its stored digits).
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "fuzz_check.h"
#include "grep/grep_settings.h"
#include "platform/base/strings.h"
#include "support/scratch_folder.h"
#include "support/settings_values.h"

namespace {

template <size_t N>
bool Terminated(const char16_t (&field)[N]) {
    return std::char_traits<char16_t>::find(field, N, u'\0') != nullptr;
}

bool SameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool SameStored(const grep::GrepOwnSettings& a, const grep::GrepOwnSettings& b) {
    return std::memcmp(a.Pos, b.Pos, sizeof a.Pos) == 0 && SameNumber(a.FontSizeMain, b.FontSizeMain) &&
           SameNumber(a.Second, b.Second) && a.CheckSize == b.CheckSize && a.FaceMainBold == b.FaceMainBold &&
           a.Ligature == b.Ligature && a.MultiThread == b.MultiThread &&
           std::u16string_view(a.FaceNameMain) == std::u16string_view(b.FaceNameMain) &&
           std::u16string_view(a.StyleName) == std::u16string_view(b.StyleName) && a.Standard == b.Standard &&
           a.Header == b.Header && a.HeaderBorder == b.HeaderBorder && a.FooterBorder == b.FooterBorder &&
           a.Highlight == b.Highlight && a.Border == b.Border && a.Palette == b.Palette &&
           a.ZipFileS == b.ZipFileS && a.ZipFileC == b.ZipFileC && a.SubfolderS == b.SubfolderS &&
           a.SubfolderC == b.SubfolderC && a.AozoraS == b.AozoraS && a.AozoraC == b.AozoraC &&
           a.GaijiS == b.GaijiS && a.GaijiC == b.GaijiC && a.AccentS == b.AccentS && a.AccentC == b.AccentC &&
           a.IgnoredNoteS == b.IgnoredNoteS && a.IgnoredNoteC == b.IgnoredNoteC && a.EncodeS == b.EncodeS &&
           a.EncodeC == b.EncodeC && a.FileNameS == b.FileNameS && a.FileNameC == b.FileNameC;
}

// A settings record whose files live in folder (made on first use) under the scratch folder.
std::unique_ptr<grep::GrepSettings> At(const std::string& folder) {
    auto s = std::make_unique<grep::GrepSettings>();
    const std::string dir = fuzz::ScratchFolder() + "/" + folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    grep::SetUpGrepPaths(u"\"" + platform::Utf8ToUtf16(dir + "/kibGrep") + u"\"", *s);
    return s;
}

void Remove(const char16_t* path) {
    std::remove(platform::Utf16ToUtf8(path).c_str());
}

// Writes every stored group of from's own block into a new own file of to and loads it.
void SaveInto(const grep::GrepSettings& from, grep::GrepSettings& to) {
    Remove(to.grepIniPath);
    grep::GrepSettings& s = to;
    s.own = from.own;
    grep::SaveFileSearchOptions(s, 0);
    grep::SaveColumnSearchOptions(s, 0);
    grep::SaveResultColumnPositions(s, 0);
    grep::SaveGrepDisplaySettings(s, 0);
    grep::SaveGrepStyleName(s, 0);
    grep::SaveGrepPalette(s, 0);
    grep::LoadGrepSettings(s, 96);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    auto loaded = At("in");
    Remove(loaded->viewerIniPath);
    fuzz::WriteScratchFile("in/kibGrep.ini", data, size);
    if (size > 0 && (data[0] & 1)) fuzz::WriteScratchFile("in/RektaViewer.ini", data, size);
    grep::LoadGrepSettings(*loaded, 96);
    const grep::GrepOwnSettings& o = loaded->own;
    FUZZ_CHECK(Terminated(o.Charset) && Terminated(o.FaceNameMain) && Terminated(o.StyleName));
    fuzz::CheckLoadedValues(loaded->windowSettings);

    auto once = At("once");
    auto twice = At("twice");
    SaveInto(*loaded, *once);
    SaveInto(*once, *twice);
    FUZZ_CHECK(SameStored(once->own, twice->own));
    // The column positions are written whole.
    FUZZ_CHECK(std::memcmp(once->own.Pos, o.Pos, sizeof o.Pos) == 0);
    return 0;
}
