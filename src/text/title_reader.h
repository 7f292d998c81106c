// The title reader of the serial-file folder manager: reads only the head of a file into a store of its
// own and takes the title (without author) from the first text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/app_settings.h"
#include "text/decoders.h"
#include "text/document_file.h"

namespace text {

struct TitleReader {
    std::unique_ptr<platform::NamedMutex> conversionMutex; // its own handle of the scrapbook mutex
    TextReader reader;                                     // its store belongs to the folder manager
    std::array<PathBuffer, 8> paths{};                     // buffer 6 is the title
    int16_t styleKind = 2;
    uint64_t fileSize = 0;
    ProgressHolder* progress = nullptr;
    std::function<void()> pumpMessages;
};

void InitTitleReader(TitleReader& reader);
void CopyDetectionSettings(TitleReader& reader, const settings::AppSettings& app);
// Reads the first 4096-byte chunks until a line is stored, then makes the title. 0, 1 (empty), 2 (no
// text), 3002, 3003 (2 GiB or larger: last error 0), 3004 or 9999.
int32_t ReadTextFileHead(TitleReader& reader, std::u16string_view path, int32_t* lastError,
                         settings::AppSettings& app);
int16_t EncodingToCharSelect(const TitleReader& reader);
std::u16string_view TitleOf(const TitleReader& reader);

} // namespace text
