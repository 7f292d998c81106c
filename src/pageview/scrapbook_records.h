// The fixed records of a scrap in the scrapbook file: the 1232-byte page-format record and the 680-byte
// font record, laid out byte for byte as they are stored (little-endian, reserved bytes written as zero).
// The paragraph-format record is the paragraph format's own 768-byte image (compose/paragraph_format.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/log_font.h"

namespace fonts {
struct FontSet;
struct FontSetOptions;
} // namespace fonts

namespace pageview {

struct PageFormat;

struct ScrapPageFormatRecord {
    int16_t PageSizeSel;
    int16_t verticalFace; // the format's writing direction: 1 vertical
    int16_t PageWay;
    uint8_t MargineSwap;
    uint8_t reserved7;
    double PageSizeX, PageSizeY;
    double screenPageWidth, screenPageHeight; // the page of paper choice 6
    int16_t PageUnit;
    int16_t PrintMode;
    int16_t NumOfPage;
    uint8_t reserved46[2];
    double PageMargineLeft, PageMargineTop, PageMargineRight, PageMargineBottom;
    double PagenumAdjustX, PagenumAdjustY;
    double reserved1, reserved2; // carried as stored
    int16_t Pattern;
    uint8_t AutoAdjustment;
    uint8_t reserved115;
    uint16_t NumOfDigits;
    uint16_t NumOfLines;
    double IntervalX, IntervalY;
    double textAreaWidth, textAreaHeight;
    uint8_t PageNumber;
    uint8_t reserved153;
    int16_t PageNumberPosition;
    uint8_t TotalPageNumber;
    uint8_t reserved157[3];
    double dpiX, dpiY;
    char16_t title[512]; // the format's running head: the scrap's title
    uint8_t Aozora;
    uint8_t reserved1201[7];
    double RubiAdjust, DotmarkAdjust, LinemarkAdjust;
};
static_assert(sizeof(ScrapPageFormatRecord) == 1232);
static_assert(offsetof(ScrapPageFormatRecord, PageSizeSel) == 0);
static_assert(offsetof(ScrapPageFormatRecord, verticalFace) == 2);
static_assert(offsetof(ScrapPageFormatRecord, PageWay) == 4);
static_assert(offsetof(ScrapPageFormatRecord, MargineSwap) == 6);
static_assert(offsetof(ScrapPageFormatRecord, PageSizeX) == 8);
static_assert(offsetof(ScrapPageFormatRecord, PageSizeY) == 16);
static_assert(offsetof(ScrapPageFormatRecord, screenPageWidth) == 24);
static_assert(offsetof(ScrapPageFormatRecord, screenPageHeight) == 32);
static_assert(offsetof(ScrapPageFormatRecord, PageUnit) == 40);
static_assert(offsetof(ScrapPageFormatRecord, PrintMode) == 42);
static_assert(offsetof(ScrapPageFormatRecord, NumOfPage) == 44);
static_assert(offsetof(ScrapPageFormatRecord, PageMargineLeft) == 48);
static_assert(offsetof(ScrapPageFormatRecord, PageMargineTop) == 56);
static_assert(offsetof(ScrapPageFormatRecord, PageMargineRight) == 64);
static_assert(offsetof(ScrapPageFormatRecord, PageMargineBottom) == 72);
static_assert(offsetof(ScrapPageFormatRecord, PagenumAdjustX) == 80);
static_assert(offsetof(ScrapPageFormatRecord, PagenumAdjustY) == 88);
static_assert(offsetof(ScrapPageFormatRecord, reserved1) == 96);
static_assert(offsetof(ScrapPageFormatRecord, reserved2) == 104);
static_assert(offsetof(ScrapPageFormatRecord, Pattern) == 112);
static_assert(offsetof(ScrapPageFormatRecord, AutoAdjustment) == 114);
static_assert(offsetof(ScrapPageFormatRecord, NumOfDigits) == 116);
static_assert(offsetof(ScrapPageFormatRecord, NumOfLines) == 118);
static_assert(offsetof(ScrapPageFormatRecord, IntervalX) == 120);
static_assert(offsetof(ScrapPageFormatRecord, IntervalY) == 128);
static_assert(offsetof(ScrapPageFormatRecord, textAreaWidth) == 136);
static_assert(offsetof(ScrapPageFormatRecord, textAreaHeight) == 144);
static_assert(offsetof(ScrapPageFormatRecord, PageNumber) == 152);
static_assert(offsetof(ScrapPageFormatRecord, PageNumberPosition) == 154);
static_assert(offsetof(ScrapPageFormatRecord, TotalPageNumber) == 156);
static_assert(offsetof(ScrapPageFormatRecord, dpiX) == 160);
static_assert(offsetof(ScrapPageFormatRecord, dpiY) == 168);
static_assert(offsetof(ScrapPageFormatRecord, title) == 176);
static_assert(offsetof(ScrapPageFormatRecord, Aozora) == 1200);
static_assert(offsetof(ScrapPageFormatRecord, RubiAdjust) == 1208);
static_assert(offsetof(ScrapPageFormatRecord, DotmarkAdjust) == 1216);
static_assert(offsetof(ScrapPageFormatRecord, LinemarkAdjust) == 1224);

inline constexpr int32_t kScrapFontStamp = 2061900;

struct ScrapFontRecord {
    int32_t versionStamp;
    char16_t Charset[32];
    platform::LogFontW logFont; // its face is FaceNameMain
    char16_t FaceNameSub[32];
    int16_t AntiAliasingSub;
    char16_t FaceNameDotmark[32];
    char16_t FaceNameOdorizi[32];
    int16_t AntiAliasingOdorizi;
    int16_t metricUnit; // 0 centimetres, 1 inches
    uint8_t Kerning;
    uint8_t reserved359;
    int16_t KerningScope;
    uint8_t reserved362[2];
    int32_t Spacing;
    int16_t AntiAliasing;
    uint8_t reserved370[6];
    double FontSizeMain;
    double Font2Rate, Font3Rate, Font4Rate, Font5Rate;
    uint8_t FaceMainBold, FaceSubBold, FaceDotmarkBold, FaceOdoriziBold;
    uint8_t reserved420[4];
    char16_t FaceNameDash[32];
    uint8_t FaceDashBold;
    uint8_t Ligature;
    int16_t AntiAliasingDash;
    int16_t writingMode; // 64 vertical, 42 horizontal
    uint8_t DWriteFlag;
    uint8_t ColorFont;
    uint8_t reserved496[184];
};
static_assert(sizeof(ScrapFontRecord) == 680);
static_assert(offsetof(ScrapFontRecord, versionStamp) == 0);
static_assert(offsetof(ScrapFontRecord, Charset) == 4);
static_assert(offsetof(ScrapFontRecord, logFont) == 68);
static_assert(offsetof(ScrapFontRecord, FaceNameSub) == 160);
static_assert(offsetof(ScrapFontRecord, AntiAliasingSub) == 224);
static_assert(offsetof(ScrapFontRecord, FaceNameDotmark) == 226);
static_assert(offsetof(ScrapFontRecord, FaceNameOdorizi) == 290);
static_assert(offsetof(ScrapFontRecord, AntiAliasingOdorizi) == 354);
static_assert(offsetof(ScrapFontRecord, metricUnit) == 356);
static_assert(offsetof(ScrapFontRecord, Kerning) == 358);
static_assert(offsetof(ScrapFontRecord, KerningScope) == 360);
static_assert(offsetof(ScrapFontRecord, Spacing) == 364);
static_assert(offsetof(ScrapFontRecord, AntiAliasing) == 368);
static_assert(offsetof(ScrapFontRecord, FontSizeMain) == 376);
static_assert(offsetof(ScrapFontRecord, Font2Rate) == 384);
static_assert(offsetof(ScrapFontRecord, Font5Rate) == 408);
static_assert(offsetof(ScrapFontRecord, FaceMainBold) == 416);
static_assert(offsetof(ScrapFontRecord, FaceOdoriziBold) == 419);
static_assert(offsetof(ScrapFontRecord, FaceNameDash) == 424);
static_assert(offsetof(ScrapFontRecord, FaceDashBold) == 488);
static_assert(offsetof(ScrapFontRecord, Ligature) == 489);
static_assert(offsetof(ScrapFontRecord, AntiAliasingDash) == 490);
static_assert(offsetof(ScrapFontRecord, writingMode) == 492);
static_assert(offsetof(ScrapFontRecord, DWriteFlag) == 494);
static_assert(offsetof(ScrapFontRecord, ColorFont) == 495);
static_assert(offsetof(ScrapFontRecord, reserved496) == 496);

// The stored fields of a page format (reserved bytes zero).
void MakeScrapPageFormatRecord(const PageFormat& format, ScrapPageFormatRecord& record);
// The record's fields into a format, values out of range replaced (PrintMode above 3, NumOfPage above
// 10, MargineSwap, TotalPageNumber and AutoAdjustment above 1 become 0; NumOfDigits and NumOfLines above
// 4096 become 33 and 16). PageNumber is the caller's, not the record's. The title gets a terminator.
void ReadScrapPageFormatRecord(const ScrapPageFormatRecord& record, uint8_t pageNumber, PageFormat& format);
// A stored record's lengths, rates and resolutions checked as the INI file's are: each one out of its
// range (not finite, negative where a size is meant, larger than a page) becomes the INI default.
void CheckScrapPageFormatRecord(ScrapPageFormatRecord& record);

// A font set's stored settings, stamped 2061900, the tail zero.
void MakeScrapFontRecord(const fonts::FontSet& set, ScrapFontRecord& record);
// Makes a read record sound: terminators at the capacity of every face and of Charset; for stamps below
// 2000000 ColorFont 0 and the writing mode from the face's "@"; an empty dash face takes the main face
// with its anti-aliasing and bold flag; before Windows 8.1 DWriteFlag and ColorFont 0, from it DWriteFlag 1.
void NormalizeScrapFontRecord(ScrapFontRecord& record, bool windows81);
// The options AddFontSet takes from a record (factory and pixels per DIP are the caller's).
fonts::FontSetOptions ScrapFontOptions(const ScrapFontRecord& record);
// The set was built from the same values as the record (faces, height, size, options, rates, bold flags,
// measuring resolution, DWriteFlag, ColorFont, Ligature).
bool FontSetMatchesRecord(const fonts::FontSet& set, const ScrapFontRecord& record, double dpiX, double dpiY);

} // namespace pageview
