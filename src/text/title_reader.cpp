/*
 * Reads the head of a text file and derives a title from its first stored line. InitTitleReader
 * and CopyDetectionSettings prepare the reader, ReadTextFileHead fills the store and the title
 * buffer, and TitleOf and EncodingToCharSelect report the results.
 */
#include "text/title_reader.h"

#include "text/detection_settings.h"
#include "text/read_file.h"

namespace text {

void InitTitleReader(TitleReader& r) {
    // A zero first unit is enough to make a path buffer empty.
    for (PathBuffer& p : r.paths)
        p[0] = 0;
    r.styleKind = 2;
    r.reader.mlangMode = 0;
    r.reader.encoding = kEncodingNone;
    r.reader.scores = DetectionScores{};
    r.conversionMutex = platform::NamedMutex::Open(kConversionMutexName);
}

void CopyDetectionSettings(TitleReader& r, const settings::AppSettings& app) {
    r.reader.detection = DetectionSettingsFrom(app.windowSettings);
}

int32_t ReadTextFileHead(TitleReader& r, std::u16string_view path, int32_t* lastError,
                         settings::AppSettings& app) {
    ReadFileHooks hooks;
    hooks.progress = r.progress;
    hooks.pumpMessages = r.pumpMessages ? &r.pumpMessages : nullptr;
    hooks.closeRequested = &app.closeRequested;
    // Cleared before reading, so a failed read cannot leave the previous file's title behind.
    r.paths[kPathTitle][0] = 0;
    int32_t result = ReadTextFile(r.reader, path, lastError, kChunkBytes, kMaxTitleFileSize, ReadMode::Head,
                                  DetectionVariant::Title, hooks, &r.fileSize);
    if (result != kReadOk) return result;
    TextStore* store = r.reader.store;
    // With no stored line the title stays empty, yet the result is still kReadOk.
    if (store && store->firstBlock && store->firstBlock->lineCount > 0)
        SetPathText(r.paths[kPathTitle], FirstTitleSegment(LineText(*store->firstBlock, 0)));
    return kReadOk;
}

int16_t EncodingToCharSelect(const TitleReader& r) {
    return EncodingToCharSelect(r.reader.encoding);
}

std::u16string_view TitleOf(const TitleReader& r) {
    return PathText(r.paths[kPathTitle]);
}

} // namespace text
