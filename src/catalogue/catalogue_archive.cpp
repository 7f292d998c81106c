#include "catalogue/catalogue_archive.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_progress.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/archive_extract.h"
#include "settings/paths.h"
#include "text/read_file.h"

namespace catalogue {

std::u16string ArchiveFolderName(std::u16string_view archivePath) {
    std::u16string folder, name;
    settings::SplitFolderAndName(archivePath, folder, name);
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    if (name.empty()) name = u"archive";
    return name;
}

int UnzipCatalogueToTemp(std::u16string_view archivePath, std::vector<std::u16string>& csvFiles,
                         std::u16string_view folderName, CatalogueUnpacking* found) {
    if (found) *found = {};
    csvFiles.clear();
    std::u16string work = settings::WorkFolder();
    if (work.empty()) return 0;
    if (!platform::IsDirectory(work)) platform::CreateDirectory(work);
    std::u16string folder, name;
    settings::SplitFolderAndName(archivePath, folder, name);
    std::u16string base = folderName.empty() ? ArchiveFolderName(archivePath) : std::u16string(folderName);
    // Never the books' or the download cache's folder.
    if (platform::EqualsNoCase(base, settings::kBookFolderName) ||
        platform::EqualsNoCase(base, settings::kWebCacheFolderName))
        base += u"~csv";
    std::u16string sub = work + u"/" + base;
    // What the last update unpacked must not pass for this archive's CSV.
    if (platform::PathExists(sub)) settings::DeleteFolderTree(sub);
    if (!platform::CreateDirectory(sub)) return 0;
    int count = 0;
    {
        settings::ZipArchive archive(archivePath);
        if (archive.get()) {
            settings::ExtractionReport report;
            settings::ExtractArchiveEntries(archive.get(), settings::kExtractCsvReplacing, sub, &report);
            settings::FindFilesBySuffix(sub + u"/", u".csv", count, csvFiles);
            if (found) {
                found->opened = true;
                found->damaged = report.damaged;
            }
        }
    }
    if (!folder.empty()) platform::SetCurrentDirectory(folder);
    return count;
}

bool ArchiveHoldsText(std::u16string_view archivePath) {
    settings::ZipArchive archive(archivePath);
    unzFile zip = archive.get();
    if (!zip) return false;
    std::vector<char> buffer(8192);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[257] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string_view n(name);
        if (n.size() < 5 || !platform::EndsWithNoCase(platform::Utf8ToUtf16(n.substr(n.size() - 4)), u".txt"))
            continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
        int read = 0;
        uint64_t total = 0;
        // No more than the viewer's unpacking would write.
        while (total <= settings::kMaxExtractedBytes &&
               (read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            total += static_cast<uint64_t>(read);
        // The close reports a CRC that does not match what was read.
        if (unzCloseCurrentFile(zip) == UNZ_OK && read == 0) return true;
    }
    return false;
}

int UnzipWorkToTemp(std::u16string_view archivePath, std::vector<std::u16string>& textFiles,
                    const settings::FolderInUse& inUse) {
    return settings::UnpackZipToTemp(archivePath, textFiles, inUse);
}

int MakeDirectoryTree(std::u16string_view path) {
    if (path.empty()) return 0;
    std::u16string p(path);
    if (p.size() > 1 && p.back() == u'/') p.pop_back();
    return platform::CreateDirectories(p) || platform::IsDirectory(p) ? 1 : 0;
}

void SetDocumentFilePath(text::DocumentFile& doc, std::u16string_view path) {
    text::SetPathText(doc.paths[text::kPathChosen], path.substr(0, std::min<size_t>(path.size(), 511)));
}

void CopyCatalogueDetectionSettings(text::DocumentFile& doc, const CatalogueContext& c) {
    const CatalogueSettings& s = c.settings;
    text::DetectionSettings& d = doc.reader.detection;
    d.encodeFix = s.encodeFix;
    d.fixedEncode = s.fixedEncode;
    uint8_t* switches[11] = {&d.sjis,    &d.eucjp,   &d.jis,    &d.utf8, &d.utf16le, &d.utf16be,
                             &d.utf7,    &d.cp1252,  &d.uhc,    &d.utf32le, &d.utf32be};
    for (int i = 0; i < 11; ++i)
        *switches[i] = s.detectionSwitches[i];
    d.utf7Rate = s.detectionRates[0];
    d.jisRate = s.detectionRates[1];
    d.eucjpRate = s.detectionRates[2];
    d.uhcRate = s.detectionRates[3];
    d.cp1252Rate = s.detectionRates[4];
}

namespace {

constexpr uint64_t kSplitReadSize = uint64_t{1} << 20;

// A whole UTF-8 text decoded in parts on threads of their own, each part from a line end on (where the
// decoder's state is always its starting one), into stores appended in order: the text is the one a read
// in one piece stores, only its store lines are cut from each part's start.
std::optional<int32_t> ReadUtf8InParts(text::TextReader& r, const std::string& bytes,
                                       const text::ReadFileHooks& hooks) {
    const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < parts; ++i) {
        const size_t lf = bytes.find('\n', std::max(starts.back(), i * bytes.size() / parts));
        if (lf == std::string::npos || lf + 1 >= bytes.size()) break;
        starts.push_back(lf + 1);
    }
    starts.push_back(bytes.size());
    struct Part {
        std::unique_ptr<text::TextReader> reader = std::make_unique<text::TextReader>();
        text::TextStore store;
    };
    std::vector<Part> decoded(starts.size() - 1);
    auto decode = [&](size_t i) {
        text::TextReader& p = *decoded[i].reader;
        p.encoding = r.encoding;
        text::ResetDecodingState(p);
        p.skipMark = i == 0; // a mark only at the text's start
        text::InitTextStore(decoded[i].store);
        p.store = &decoded[i].store;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + starts[i];
        for (size_t at = 0, n = starts[i + 1] - starts[i]; at < n;) {
            const int chunk = static_cast<int>(std::min<size_t>(n - at, size_t{1} << 24));
            text::DecodeChunk(p, data + at, chunk);
            at += static_cast<size_t>(chunk);
        }
        text::FlushOpenLine(p);
    };
    std::vector<std::thread> threads;
    size_t inline_ = 0; // parts decoded on this thread: the first, and any no thread could take
    for (size_t i = 1; i < decoded.size() && inline_ == 0; ++i) {
        try {
            threads.emplace_back(decode, i);
        } catch (const std::system_error&) {
            inline_ = i;
        }
    }
    decode(0);
    for (size_t i = inline_ ? inline_ : decoded.size(); i < decoded.size(); ++i)
        decode(i);
    for (size_t i = 0; i < threads.size(); ++i) {
        threads[i].join();
        // The parts up to this thread's are done.
        if (hooks.pumpMessages && *hooks.pumpMessages) (*hooks.pumpMessages)();
        text::SendProgressPercent(
            hooks.progress, static_cast<int>(starts[i + 2] * 100.0 / static_cast<double>(bytes.size())));
    }
    if (hooks.closeRequested && *hooks.closeRequested) return int32_t{text::kReadCancelled};
    r.bytesProcessed = bytes.size();
    r.totalUnits = 0;
    for (Part& p : decoded) {
        r.totalUnits += p.reader->totalUnits;
        r.allocationFailed = r.allocationFailed || p.reader->allocationFailed;
        text::AppendStoreBlocks(*r.store, p.store);
    }
    if (r.totalUnits == 0) return int32_t{r.bytesProcessed > 0 ? text::kReadNoText : text::kReadEmptyFile};
    return int32_t{text::kReadOk};
}

} // namespace

int32_t ReadCatalogueTextFile(text::DocumentFile& doc, std::u16string_view path, int32_t sampleKb,
                              CatalogueContext& context, CatalogueProgress* progress) {
    text::ReadFileHooks hooks;
    hooks.progress = progress ? &progress->holder : nullptr;
    hooks.pumpMessages = progress && progress->pumpMessages ? &progress->pumpMessages : nullptr;
    hooks.closeRequested = &context.closeRequested;
    std::u16string p(path);
    size_t sampleBytes = static_cast<size_t>(sampleKb > 0 ? sampleKb : 64) * 1024;
    bool large = false;
    std::error_code ec;
    auto bytes = std::filesystem::file_size(platform::NativePath(p), ec);
    if (!ec) large = bytes > kProgressFileSize;
    if (large) EnableCancel(progress, false);
    int32_t lastError = 0;
    std::optional<int32_t> result;
    if (!ec && bytes >= kSplitReadSize && bytes < kCatalogueFileLimit && doc.reader.store) {
        // The encoding as the read decides it, from the head of the file alone.
        text::TextStore* store = doc.reader.store;
        text::TextStore head;
        text::InitTextStore(head);
        doc.reader.store = &head;
        const int32_t headRead =
            text::ReadTextFile(doc.reader, p, &lastError, sampleBytes, kCatalogueFileLimit,
                               text::ReadMode::Head, text::DetectionVariant::Document, {}, &doc.fileSize);
        doc.reader.store = store;
        const bool utf8 =
            doc.reader.encoding == text::kEncodingUtf8 || doc.reader.encoding == text::kEncodingUtf8Bom;
        if (headRead == text::kReadOk && utf8) {
            std::optional<std::string> whole = platform::ReadFileBytes(p, kCatalogueFileLimit);
            if (whole && whole->size() == bytes) {
                text::SendProgressCaption(hooks.progress, u"読み込み中");
                text::ShowProgress(hooks.progress, true);
                result = ReadUtf8InParts(doc.reader, *whole, hooks);
                text::ShowProgress(hooks.progress, false);
            }
        }
    }
    if (!result) {
        text::ResetDecodingState(doc.reader);
        result =
            text::ReadTextFile(doc.reader, p, &lastError, sampleBytes, kCatalogueFileLimit,
                               text::ReadMode::Whole, text::DetectionVariant::Document, hooks, &doc.fileSize);
    }
    if (large) ShowProgressWindow(progress, false);
    return *result;
}

} // namespace catalogue
