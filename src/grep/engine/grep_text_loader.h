// GrepTextLoader: the search program's whole-file reader. One per worker slot of a run: it reads a file
// into the TextStore it is given with the search program's detection (an aligned NUL pair refuses UTF-16
// without a mark; a chosen encoding must pass its validity score), shows no progress and pumps nothing,
// and builds the title from the start of the text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ipc/named_mutex.h"
#include "text/decoders.h"
#include "text/read_file.h"
#include "text/detection_settings.h"
#include "text/text_store.h"

namespace grep {

inline constexpr uint64_t kGrepMaxFileSize = uint64_t(1) << 31; // files of 2 GiB or more are refused
inline constexpr int16_t kDefaultCheckSizeKb = 4;
inline constexpr int kGrepTitleUnits = 64;

struct GrepTextLoader {
    std::unique_ptr<platform::NamedMutex> conversionMutex; // the scrapbook's mutex, held open
    text::TextReader reader;                               // its store is set by the caller before a read
    int16_t encodingCode = 7;                              // the export dialog starts from 7
    std::u16string title;                                  // title（author）, at most 64 units
    std::u16string titleOnly;                              // the title alone, at most 64 units
    std::u16string alternativeTitle, author;               // emptied by every read
    uint64_t fileSize = 0;
    // Export choices (the export dialog reads and writes them).
    uint8_t exportContents = 1;
    int16_t exportLineEnd = 0;
    uint8_t exportBom = 0;
    int16_t exportEncoding = 0;
};

void ConstructGrepTextLoader(GrepTextLoader& loader);
// Copies the detection switches and thresholds of the run's settings.
void CopyGrepDetectionSettings(GrepTextLoader& loader, const settings::WindowSettings& window);

// Reads the whole file into loader.reader.store. sampleKb is [Setting] CheckSize (0 or less: 4). The read
// stops with 9999 before the next 4096-byte chunk once cancel (may be empty) returns true. Results: 0, 1
// empty, 2 no text or refused encoding, 3002 open, 3003 size (2 GiB or more; error 0), 3004 read, 9999.
// mayHoldBytes (may be null or empty) is shown the file's bytes before they are decoded (see
// text::ReadFileHooks): a file it turns down is read as one of no text.
int32_t GrepReadTextFile(GrepTextLoader& loader, std::u16string_view path, int32_t* lastError,
                         int16_t sampleKb, const std::function<bool()>& cancel,
                         const text::BytesJudge* mayHoldBytes = nullptr);

// Fills both title buffers from the first stored line; an empty store changes nothing.
void GrepBuildDocumentTitle(GrepTextLoader& loader);

} // namespace grep
