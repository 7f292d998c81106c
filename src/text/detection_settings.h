// The window's [Encode] settings as a reader uses them, and the reads driven by the application context.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/app_settings.h"
#include "text/document_file.h"
#include "text/encoding_detect.h"

namespace text {

DetectionSettings DetectionSettingsFrom(const settings::WindowSettings& window);
// Copies EncodeFix, FixedEncode, the eleven switches and the five thresholds into the document reader.
void CopyDocumentDetectionSettings(DocumentFile& doc, const settings::AppSettings& app);
// LoadDocumentText with the context's close-requested flag ending the read.
int32_t LoadDocumentText(DocumentFile& doc, std::u16string_view path, int32_t* lastError, int16_t sampleKb,
                         settings::AppSettings& app);

} // namespace text
