// Damaged and oversized archives: a damaged entry leaves no file and is reported, the size cap refuses
// what would not fit, and an unpacked archive lists only entries that came out whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "settings/archive_extract.h"
#include "settings/work_folder.h"
#include "support/settings_fixture.h"
#include "support/zip_maker.h"

namespace fs = std::filesystem;

namespace {

using testsettings::ProgramFolder;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

uint32_t Le(const std::string& bytes, size_t at, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
    return v;
}
void PutLe32(std::string& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<char>(v >> (8 * k));
}

// Offsets of the entry's headers in an archive the tests made (names never hold the signatures).
std::vector<size_t> Find(const std::string& bytes, const char* signature) {
    std::vector<size_t> at;
    for (size_t p = bytes.find(signature, 0, 4); p != std::string::npos; p = bytes.find(signature, p + 1, 4))
        at.push_back(p);
    return at;
}

// What the tests do to the first entry of an archive.
enum class Damage {
    None,
    Crc,         // the stored CRC (both headers) does not match the data
    MidStream,   // the compressed data is broken in the middle
    HugeSize,    // both headers declare 3 GiB
    SmallerSize, // both headers declare less than the entry holds
};

std::string Damaged(std::string zip, Damage damage) {
    const size_t local = Find(zip, "PK\x03\x04").front();
    const size_t central = Find(zip, "PK\x01\x02").front();
    switch (damage) {
    case Damage::None:
        break;
    case Damage::Crc:
        PutLe32(zip, local + 14, 0x12345678);
        PutLe32(zip, central + 16, 0x12345678);
        break;
    case Damage::MidStream: {
        const uint32_t compressed = Le(zip, local + 18, 4);
        const size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
        for (size_t k = data + compressed / 2; k < data + compressed / 2 + 16; ++k)
            zip[k] = static_cast<char>(0xFF);
        break;
    }
    case Damage::HugeSize:
        PutLe32(zip, local + 22, 0xC0000000u);
        PutLe32(zip, central + 24, 0xC0000000u);
        break;
    case Damage::SmallerSize:
        PutLe32(zip, local + 22, 100);
        PutLe32(zip, central + 24, 100);
        break;
    }
    return zip;
}

// Text that does not compress to nothing, so that a broken stream fails after some output.
std::string Prose(size_t n) {
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('a' + (x >> 16) % 26);
        if ((x >> 8) % 7 == 0) s += ' ';
    }
    return s;
}

TEST(ExtractArchiveEntries, DamagedEntriesLeaveNothingAndAreReported) {
    struct Case {
        const char* what;
        Damage damage;
        bool written;
        int damaged, refused;
    } cases[] = {
        {"sound", Damage::None, true, 0, 0},
        {"CRC mismatch", Damage::Crc, false, 1, 0},
        {"stream broken after some output", Damage::MidStream, false, 1, 0},
        {"declares 3 GiB", Damage::HugeSize, false, 0, 1},
        {"declares less than it holds", Damage::SmallerSize, false, 1, 0},
    };
    const std::string body = Prose(200000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder dir;
        const fs::path zip = dir.path() / "a.zip";
        ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"first.txt", body}, {"second.txt", "after"}}));
        WriteBytes(zip, Damaged(ReadBytes(zip), c.damage));
        const fs::path out = dir.path() / "out";
        fs::create_directories(out);
        settings::ExtractionReport report;
        {
            settings::ZipArchive archive(platform::Utf8ToUtf16(zip.string()));
            ASSERT_TRUE(archive.get());
            EXPECT_EQ(settings::ExtractArchiveEntries(archive.get(), 0, platform::Utf8ToUtf16(out.string()),
                                                      &report),
                      0);
        }
        EXPECT_EQ(fs::exists(out / "first.txt"), c.written);
        if (c.written) { EXPECT_EQ(ReadBytes(out / "first.txt"), body); }
        // The walk stops at a failing entry, as before.
        EXPECT_EQ(fs::exists(out / "second.txt"), c.written);
        EXPECT_EQ(report.damaged, c.damaged);
        EXPECT_EQ(report.refused, c.refused);
        if (c.damaged) { EXPECT_NE(report.lastCode, 0); }
    }
}

TEST(ExtractArchiveEntries, TheTotalCapStopsTheWalk) {
    ProgramFolder dir;
    const fs::path zip = dir.path() / "a.zip";
    const std::string piece(600 * 1024, 'x');
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"1.txt", piece}, {"2.txt", piece}, {"3.txt", "small"}}));
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    settings::ExtractionReport report;
    report.limit = 1024 * 1024; // a cap below the machine's, for the test
    settings::ZipArchive archive(platform::Utf8ToUtf16(zip.string()));
    settings::ExtractArchiveEntries(archive.get(), 0, platform::Utf8ToUtf16(out.string()), &report);
    EXPECT_TRUE(fs::exists(out / "1.txt"));
    EXPECT_FALSE(fs::exists(out / "2.txt"));
    EXPECT_FALSE(fs::exists(out / "3.txt"));
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(report.written, piece.size());
    EXPECT_LE(report.limit, settings::kMaxExtractedBytes);
    EXPECT_LE(settings::ExtractionLimit(platform::Utf8ToUtf16(out.string())), settings::kMaxExtractedBytes);
}

TEST(UnpackZipToTemp, ADamagedTextIsNeitherListedNorKept) {
    ProgramFolder dir;
    const fs::path zip = dir.path() / "book.zip";
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"story.txt", Prose(50000)}}));
    WriteBytes(zip, Damaged(ReadBytes(zip), Damage::Crc));
    std::vector<std::u16string> files;
    settings::ExtractionReport report;
    EXPECT_EQ(settings::UnpackZipToTemp(platform::Utf8ToUtf16(zip.string()), files, {}, &report), 0);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(report.damaged, 1);
    EXPECT_FALSE(fs::exists(fs::path(platform::Utf16ToUtf8(settings::WorkFolder())) / "book" / "story.txt"));
}

} // namespace
