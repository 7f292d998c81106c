// StyleSettings: the 2120-byte display-settings record of a style file and of every scrap, a byte image
// of the display part of WindowSettings stamped 2061900. Older stamps get defaults for the fields they
// did not carry yet (ApplyStyleSettings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/color_rgb.h"
#include "settings/window_settings.h"

namespace settings {

struct AppSettings;

struct StyleSettings {
    int32_t versionStamp;
    int16_t PageSizeSel;
    int16_t PageUnit;
    double PageSizeX;
    double PageSizeY;
    double PageMargineLeft;
    double PageMargineTop;
    double PageMargineRight;
    double PageMargineBottom;
    int16_t writingDirection;
    int16_t PageWay;
    int16_t Pattern;
    int16_t PageNumberPosition;
    double IntervalX;
    double IntervalY;
    uint8_t PageNumber;
    uint8_t reserved81;
    char16_t Charset[32];
    char16_t FaceNameMain[32];
    char16_t FaceNameRuler[32];
    char16_t FaceNamePageN[32];
    char16_t FaceNameSub[32];
    char16_t FaceNamePole[32];
    char16_t FaceNameDotmark[32];
    char16_t FaceNameOdorizi[32];
    uint8_t reserved594[6];
    double FontSizeMain;
    double FontSizeRuler;
    double FontSizePageN;
    double FontSizePole;
    double Font2Rate;
    double Font3Rate;
    double Font4Rate;
    double Font5Rate;
    uint8_t FaceMainBold;
    uint8_t FaceSubBold;
    uint8_t FacePoleBold;
    uint8_t FaceDotmarkBold;
    uint8_t FaceOdoriziBold;
    uint8_t Kerning;
    int16_t KerningScope;
    int32_t Spacing;
    int16_t AntiAliasing;
    int16_t AntiAliasingSub;
    int16_t AntiAliasingPole;
    int16_t AntiAliasingOdorizi;
    int16_t UnitI;
    int16_t UnitG;
    double Indent;
    double LPos;
    double RPos;
    double BeforeL;
    double AfterL;
    double Feed;
    double TabWidth;
    int16_t FeedType;
    int16_t StyleRun;
    int16_t UnitT;
    uint8_t RulerTop;
    uint8_t RulerLeft;
    uint8_t Return;
    uint8_t Tab;
    uint8_t PageFrame;
    uint8_t AreaSeparator;
    uint8_t Aozora;
    uint8_t Wordwrap;
    uint8_t KinsokuCheck;
    uint8_t reserved759;
    char16_t KinsokuT[128];
    char16_t KinsokuH[128];
    char16_t KinsokuB[128];
    char16_t Yokofont[128];
    uint8_t Cache;
    uint8_t Separate;
    uint8_t Rubi;
    uint8_t Dotmark;
    uint8_t Linemark;
    uint8_t RubiCentering;
    uint8_t reserved1790[2];
    double RubiAdjust;
    double DotmarkAdjust;
    double LinemarkAdjust;
    double DpiX;
    double DpiY;
    int16_t DpiPreset;
    uint8_t Title;
    uint8_t Picture;
    uint8_t Hashira;
    uint8_t AozoraComment; // since 2020400
    uint8_t IgnoredNote;   // since 2020400
    uint8_t reserved1839;
    double HashiraHoseiX;
    double HashiraHoseiY;
    uint8_t MouseWheel;
    uint8_t VScrollBar;
    uint8_t TPageNumber;
    uint8_t Ligature; // since 2020200
    int16_t PrintMode;
    uint8_t reserved1862[2];
    char16_t FaceNameDash[32];
    uint8_t FaceDashBold;
    uint8_t reserved1929;
    int16_t AntiAliasingDash;
    uint8_t DashReplace;
    uint8_t reserved1933;
    int16_t NumOfPage;
    ColorTable NormalColor; // since 1010100
    uint8_t reserved1990[48];
    uint8_t MargineSwap;
    uint8_t reserved2039;
    double PagenumAdjustX;
    double PagenumAdjustY;
    uint8_t DisableWarichu;
    uint8_t TotalPageNumber;
    uint8_t TeihonOff;
    uint8_t DisableCaption;
    uint8_t AutoAdjustment; // since 1020201
    uint8_t Oikomigumi;     // since 2020100
    int16_t NumOfDigits;    // since 1020201
    int16_t NumOfLines;     // since 1020201
    uint8_t FullScreenMode;
    uint8_t AozoraCover;
    uint8_t DisableHyperlink;
    uint8_t AutoTate;        // since 1030101
    int16_t AutoTateChars;   // since 1030101
    uint8_t HeadingPriority; // since 1030300
    uint8_t TitleFlag;       // since 1030300
    uint8_t DWriteFlag;      // since 2000000
    uint8_t ColorFont;       // since 2010100
    int16_t RenderingMode;   // since 2000000
    uint8_t reserved2078[2];
    float Gamma; // since 2000000, with the two below
    float EnhancedContrast;
    float ClearTypeLevel;
    int16_t PixelGeometry; // since 2000000
    uint8_t PictScaling;   // since 1030400
    uint8_t TateReplace;   // since 1030500
    uint8_t reserved[24];  // WindowSettings::reserved, copied unchanged
};

static_assert(sizeof(StyleSettings) == 2120);
#define REKTA_AT(f, o) static_assert(offsetof(StyleSettings, f) == (o), #f)
REKTA_AT(PageSizeSel, 4);
REKTA_AT(PageSizeX, 8);
REKTA_AT(PageMargineLeft, 24);
REKTA_AT(writingDirection, 56);
REKTA_AT(PageWay, 58);
REKTA_AT(IntervalX, 64);
REKTA_AT(PageNumber, 80);
REKTA_AT(Charset, 82);
REKTA_AT(FaceNameOdorizi, 530);
REKTA_AT(FontSizeMain, 600);
REKTA_AT(Font2Rate, 632);
REKTA_AT(FaceMainBold, 664);
REKTA_AT(KerningScope, 670);
REKTA_AT(Spacing, 672);
REKTA_AT(AntiAliasing, 676);
REKTA_AT(UnitI, 684);
REKTA_AT(UnitG, 686);
REKTA_AT(Indent, 688);
REKTA_AT(BeforeL, 712);
REKTA_AT(Feed, 728);
REKTA_AT(TabWidth, 736);
REKTA_AT(FeedType, 744);
REKTA_AT(UnitT, 748);
REKTA_AT(RulerTop, 750);
REKTA_AT(KinsokuT, 760);
REKTA_AT(Yokofont, 1528);
REKTA_AT(Cache, 1784);
REKTA_AT(RubiCentering, 1789);
REKTA_AT(RubiAdjust, 1792);
REKTA_AT(DpiX, 1816);
REKTA_AT(DpiPreset, 1832);
REKTA_AT(Title, 1834);
REKTA_AT(AozoraComment, 1837);
REKTA_AT(HashiraHoseiX, 1840);
REKTA_AT(MouseWheel, 1856);
REKTA_AT(Ligature, 1859);
REKTA_AT(PrintMode, 1860);
REKTA_AT(FaceNameDash, 1864);
REKTA_AT(FaceDashBold, 1928);
REKTA_AT(AntiAliasingDash, 1930);
REKTA_AT(DashReplace, 1932);
REKTA_AT(NumOfPage, 1934);
REKTA_AT(NormalColor, 1936);
REKTA_AT(MargineSwap, 2038);
REKTA_AT(PagenumAdjustX, 2040);
REKTA_AT(DisableWarichu, 2056);
REKTA_AT(AutoAdjustment, 2060);
REKTA_AT(Oikomigumi, 2061);
REKTA_AT(NumOfDigits, 2062);
REKTA_AT(NumOfLines, 2064);
REKTA_AT(FullScreenMode, 2066);
REKTA_AT(AutoTate, 2069);
REKTA_AT(AutoTateChars, 2070);
REKTA_AT(HeadingPriority, 2072);
REKTA_AT(DWriteFlag, 2074);
REKTA_AT(ColorFont, 2075);
REKTA_AT(RenderingMode, 2076);
REKTA_AT(Gamma, 2080);
REKTA_AT(ClearTypeLevel, 2088);
REKTA_AT(PixelGeometry, 2092);
REKTA_AT(PictScaling, 2094);
REKTA_AT(TateReplace, 2095);
REKTA_AT(reserved, 2096);
#undef REKTA_AT

// Results of ReadStyleFile.
inline constexpr int kStyleFileOpenError = 2102;
inline constexpr int kStyleFileReadError = 2103;

// Fills the record from the block and stamps it 2061900; reserved bytes are zero.
void MakeStyleSettings(const WindowSettings& ws, StyleSettings& style);
// Copies every carried field back into the block, with the defaults for older stamps; the block's own
// stamp and the fields a style does not carry stay as they are.
void ApplyStyleSettings(const StyleSettings& style, WindowSettings& ws);
// Terminates the record's text fields at their capacity.
void TerminateTexts(StyleSettings& style);

// A style name may be joined to the Style folder only when it holds no '/', no backslash and no NUL
// ("a.b" is fine: the extension is appended); at most 64 units.
bool IsValidStyleName(std::u16string_view name);
// The path of a style's file: the Style folder beside the INI file, the name and ".syl".
std::u16string StyleFilePath(const AppSettings& app, std::u16string_view name);
// Reads the named style into the window's WindowSettings: 0, or 2102 (cannot be opened, also for a
// name refused by IsValidStyleName) or 2103 (cannot be read, shorter than a record); lastError gets
// the failing call's code. The block is untouched on failure.
int ReadStyleFile(AppSettings& app, std::u16string_view name, uint32_t& lastError);
// Writes one record as the named style's file (locked, replaced atomically): 0, 2102 when the file
// cannot be written.
int WriteStyleFile(const AppSettings& app, std::u16string_view name, const StyleSettings& style,
                   uint32_t& lastError);

} // namespace settings
