/*
 * Turns the window's stored encoding settings into the form detection reads. They are copied by
 * value and loading does not copy them again, so CopyDocumentDetectionSettings must run before a
 * read that should follow changed settings.
 */
#include "text/detection_settings.h"

namespace text {

DetectionSettings DetectionSettingsFrom(const settings::WindowSettings& w) {
    DetectionSettings d;
    // A switch is on for exactly 1; any other stored number counts as off.
    d.encodeFix = w.EncodeFix == 1;
    d.fixedEncode = w.FixedEncode;
    d.sjis = w.SJIS == 1;
    d.eucjp = w.EUCJP == 1;
    d.jis = w.JIS == 1;
    d.utf8 = w.UTF8 == 1;
    d.utf16le = w.UTF16LE == 1;
    d.utf16be = w.UTF16BE == 1;
    d.utf7 = w.UTF7 == 1;
    d.cp1252 = w.CP1252 == 1;
    d.uhc = w.UHC == 1;
    d.utf32le = w.UTF32LE == 1;
    d.utf32be = w.UTF32BE == 1;
    d.utf7Rate = w.UTF7_Rate;
    d.jisRate = w.JIS_Rate;
    d.eucjpRate = w.EUCJP_Rate;
    d.uhcRate = w.UHC_Rate;
    d.cp1252Rate = w.CP1252_Rate;
    return d;
}

void CopyDocumentDetectionSettings(DocumentFile& doc, const settings::AppSettings& app) {
    doc.reader.detection = DetectionSettingsFrom(app.windowSettings);
}

int32_t LoadDocumentText(DocumentFile& doc, std::u16string_view path, int32_t* lastError, int16_t sampleKb,
                         settings::AppSettings& app) {
    // Passed by address, so app must outlive the read.
    return LoadDocumentText(doc, path, lastError, sampleKb, &app.closeRequested);
}

} // namespace text
