/*
 * Reads one file into the caller's text store and derives a display title from its beginning. A
 * loader is constructed once, given the detection settings, and can then be reused for file after
 * file, because a read clears the titles of the one before. The title is built only after a
 * successful read.
 */
#include "grep/engine/grep_text_loader.h"

#include "platform/ui/message_box.h"
#include "text/document_file.h"
#include "text/read_file.h"

namespace grep {

void ConstructGrepTextLoader(GrepTextLoader& l) {
    l.title.clear();
    l.titleOnly.clear();
    l.alternativeTitle.clear();
    l.author.clear();
    l.reader.encoding = text::kEncodingNone;
    l.reader.scores = text::DetectionScores{};
    l.reader.totalUnits = 0;
    l.conversionMutex = platform::NamedMutex::Open(text::kConversionMutexName);
    l.exportContents = 1;
    l.encodingCode = 7;
    l.exportLineEnd = 0;
}

void CopyGrepDetectionSettings(GrepTextLoader& l, const settings::WindowSettings& window) {
    l.reader.detection = text::DetectionSettingsFrom(window);
}

int32_t GrepReadTextFile(GrepTextLoader& l, std::u16string_view path, int32_t* lastError, int16_t sampleKb,
                         const std::function<bool()>& cancel,
                         const text::BytesJudge* mayHoldBytes) {
    if (sampleKb <= 0) sampleKb = kDefaultCheckSizeKb;
    text::ReadFileHooks hooks;
    // The hook keeps a pointer to the caller's function, which lives through this call; an empty
    // function is not hooked, since calling it would throw.
    if (cancel) hooks.cancelRequested = &cancel;
    hooks.mayHoldBytes = mayHoldBytes;
    int32_t result =
        text::ReadTextFile(l.reader, path, lastError, static_cast<size_t>(sampleKb) * 1024, kGrepMaxFileSize,
                           text::ReadMode::Whole, text::DetectionVariant::Grep, hooks, &l.fileSize);
    l.encodingCode = l.reader.encoding;
    // Cleared before the result is tested, so a failed read cannot leave the previous file's title
    // behind.
    l.title.clear();
    l.titleOnly.clear();
    l.alternativeTitle.clear();
    l.author.clear();
    if (l.reader.allocationFailed)
        platform::MessageBox(platform::kNoWindow, u"メモリー割当エラー 012", u"kibGrep",
                             platform::kMbIconInformation);
    if (result != text::kReadOk) return result;
    GrepBuildDocumentTitle(l);
    return text::kReadOk;
}

void GrepBuildDocumentTitle(GrepTextLoader& l) {
    const text::TextStore* store = l.reader.store;
    if (!store || !store->firstBlock || store->firstBlock->lineCount == 0) return;
    std::u16string_view line = text::LineText(*store->firstBlock, 0);
    size_t pos = 0;
    std::u16string title = text::FirstTitleSegment(line, &pos);
    // Steps over the line ends after the title so that the author is sought in the text that
    // follows; pos must not exceed the line's size, or substr throws.
    if (title.size() <= static_cast<size_t>(kGrepTitleUnits))
        while (pos < line.size() && (line[pos] == u'\r' || line[pos] == u'\n'))
            ++pos;
    std::u16string author = text::FirstTitleSegment(line.substr(pos));
    l.titleOnly = title;
    l.title = title;
    if (!author.empty()) {
        // The bracket goes only where it fits; an author cut short loses its closing bracket.
        if (l.title.size() < static_cast<size_t>(kGrepTitleUnits)) l.title += u"（";
        // A title of 60 units takes the opening bracket and 3 author units, reaching 64 with no
        // closing bracket; one of 64 takes nothing.
        for (char16_t c : author) {
            if (l.title.size() >= static_cast<size_t>(kGrepTitleUnits)) break;
            l.title += c;
        }
        if (l.title.size() < static_cast<size_t>(kGrepTitleUnits)) l.title += u"）";
    }
}

} // namespace grep
