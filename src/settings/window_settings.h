// WindowSettings: the per-window settings block (2208 bytes, version stamp 2061900 first). It is a stored
// format: kept whole in the registry's slots and in the access history, converted into StyleSettings for
// style files and scraps. Little-endian, every byte not named is zero. Fields carry their INI key names;
// the INI loading and writing are in ini_settings.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/color_rgb.h"

namespace settings {

// Style records are stamped with the same number, and a smaller stamp there marks fields that need
// defaults, so blocks and styles share one version scale.
inline constexpr int32_t kVersionStamp = 2061900;

// Paper choices of PageSizeSel.
inline constexpr int16_t kPaperA3 = 0, kPaperB4 = 1, kPaperA4 = 2, kPaperB5 = 3, kPaperA5 = 4;
inline constexpr int16_t kPaperSpread = 5, kPaperScreen = 6, kPaperCustom = 7;

// Member order and widths are the stored format, so nothing may be moved, widened or inserted. The
// gap members name the bytes that alignment would otherwise leave as unnamed padding, which lets
// them be zeroed and copied like any field. Offsets agree with StyleSettings through DpiPreset at
// 1832; from FaceNameDash on, a field lies 88 bytes further here, for example NumOfPage at 2022
// against 1934.
struct WindowSettings {
    int32_t versionStamp; // 2061900, set by the loader
    int16_t PageSizeSel;
    int16_t PageUnit; // 0 centimetres, 1 inches
    double PageSizeX;
    double PageSizeY;
    double PageMargineLeft;
    double PageMargineTop;
    double PageMargineRight;
    double PageMargineBottom;
    int16_t writingDirection; // 1 vertical (FaceNameMain begins with '@'), 0 horizontal
    int16_t PageWay;          // 0 portrait, 1 landscape
    int16_t Pattern;
    int16_t PageNumberPosition;
    double IntervalX;
    double IntervalY;
    uint8_t PageNumber;
    uint8_t gap81;
    // Each 32-unit text takes 64 bytes, so Charset at 82 puts FaceNameMain at 146. A terminated
    // text has room for 31 units.
    char16_t Charset[32];
    char16_t FaceNameMain[32];
    char16_t FaceNameRuler[32];
    char16_t FaceNamePageN[32];
    char16_t FaceNameSub[32];
    char16_t FaceNamePole[32];
    char16_t FaceNameDotmark[32];
    char16_t FaceNameOdorizi[32];
    // Eight names of 64 bytes run from 82 up to 594; six more bytes bring the first double to 600,
    // a multiple of 8.
    uint8_t gap594[6];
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
    double LPos; // also written "Lpos": INI keys compare without case
    double RPos;
    double BeforeL;
    double AfterL;
    double Feed;
    double TabWidth;
    int16_t FeedType;
    int16_t StyleRun;
    int16_t UnitT;
    // Nine single-byte fields fill 750 to 758, and the gap byte at 759 lets the 16-bit texts start
    // on an even offset, 760.
    uint8_t RulerTop;
    uint8_t RulerLeft;
    uint8_t Return;
    uint8_t Tab;
    uint8_t PageFrame;
    uint8_t AreaSeparator;
    uint8_t Aozora;
    uint8_t Wordwrap;
    uint8_t KinsokuCheck;
    uint8_t gap759;
    // 128 units are 256 bytes, so the four texts begin at 760, 1016, 1272 and 1528 and end at
    // 1784; a terminated text has room for 127 units.
    char16_t KinsokuT[128];
    char16_t KinsokuH[128];
    char16_t KinsokuB[128];
    char16_t Yokofont[128];
    uint8_t Cache;
    uint8_t Separate;
    uint8_t Rubi;
    uint8_t Dotmark;
    uint8_t Linemark;
    uint8_t RubiCentering; // kept whole, not a switch
    uint8_t gap1790[2];
    double RubiAdjust;
    double DotmarkAdjust;
    double LinemarkAdjust;
    double DpiX;
    double DpiY;
    int16_t DpiPreset;
    // The fields from here through AutoClose have no place in StyleSettings, where Title follows
    // DpiPreset directly at 1834 instead of 1918, so applying a style leaves them alone.
    // ToggleFullScreen reads WindowMax to decide how a window returns from full screen.
    uint8_t WindowMax;
    uint8_t gap1835;
    // Position and size are handed to SetWindowPos unchanged when full-screen mode ends and
    // WindowMax is 0.
    int32_t WindowPositionX;
    int32_t WindowPositionY;
    int32_t WindowSizeX;
    int32_t WindowSizeY;
    uint8_t EncodeFix;
    uint8_t gap1853;
    int16_t FixedEncode;
    uint8_t SJIS;
    uint8_t EUCJP;
    uint8_t JIS;
    uint8_t UTF8;
    uint8_t UTF16LE;
    uint8_t UTF16BE;
    uint8_t UTF7;
    uint8_t CP1252;
    uint8_t UHC;
    uint8_t UTF32LE;
    uint8_t UTF32BE;
    // Eleven flags from 1856 end at 1866, and five bytes fill up to the double at 1872.
    uint8_t gap1867[5];
    double UTF7_Rate;
    double JIS_Rate;
    double EUCJP_Rate;
    double UHC_Rate;
    double CP1252_Rate;
    int16_t CheckSize;
    uint8_t WordUnit;
    uint8_t Uppercase;
    uint8_t RegularExpression;
    uint8_t AutoClose;
    uint8_t Title;
    uint8_t Picture;
    uint8_t Hashira;
    uint8_t AozoraComment;
    uint8_t IgnoredNote;
    uint8_t gap1923[5];
    double HashiraHoseiX;
    double HashiraHoseiY;
    // Not carried by styles. Its two bytes put MouseWheel 90 bytes further than in StyleSettings
    // (1946 against 1856); the style's two reserved bytes after PrintMode bring the distance back
    // to 88.
    int16_t LogSequence;
    uint8_t MouseWheel;
    uint8_t VScrollBar;
    uint8_t TPageNumber;
    uint8_t Ligature;
    int16_t PrintMode;
    char16_t FaceNameDash[32];
    uint8_t FaceDashBold;
    uint8_t gap2017;
    int16_t AntiAliasingDash;
    uint8_t DashReplace;
    uint8_t gap2021;
    int16_t NumOfPage;
    ColorTable NormalColor; // [NormalColor] (ScrapColor in the scrapbook window)
    // Sixteen colours of three bytes fill 2078 to 2125. A style keeps these 48 bytes reserved and
    // zero, so the palette is not taken from a style.
    ColorRgb Palette[16];   // Palette00 .. Palette15
    uint8_t MargineSwap;
    uint8_t gap2127;
    double PagenumAdjustX;
    double PagenumAdjustY;
    uint8_t DisableWarichu;
    uint8_t TotalPageNumber;
    uint8_t TeihonOff;
    uint8_t DisableCaption;
    uint8_t AutoAdjustment;
    uint8_t Oikomigumi;
    int16_t NumOfDigits;
    int16_t NumOfLines;
    // Nonzero when full screen is wanted; AppSettings::fullScreenFlag tells whether the window is
    // in it. A style carries this field, so applying one can make the two differ until
    // ToggleFullScreen runs with SettingsReplaced.
    uint8_t FullScreenMode;
    uint8_t AozoraCover;
    uint8_t DisableHyperlink;
    uint8_t AutoTate;
    int16_t AutoTateChars;
    uint8_t HeadingPriority;
    uint8_t TitleFlag;
    uint8_t DWriteFlag;
    uint8_t ColorFont;
    int16_t RenderingMode;
    uint8_t gap2166[2];
    float Gamma;
    float EnhancedContrast;
    float ClearTypeLevel;
    int16_t PixelGeometry;
    uint8_t PictScaling;
    uint8_t TateReplace;
    // Ends at 2208, a multiple of 8, so no tail padding follows and the struct has no unnamed
    // bytes at its end.
    uint8_t reserved[24]; // three 8-byte values, zeroed by the loader, carried by styles
};

// The size alone would not notice two equal-sized neighbours trading places, for example PageWay
// and Pattern; the offset checks below do.
static_assert(sizeof(WindowSettings) == 2208);
// style_settings.h includes this header and defines a macro of the same name for its own record,
// so this one must be undefined after the last check.
#define REKTA_AT(f, o) static_assert(offsetof(WindowSettings, f) == (o), #f)
REKTA_AT(PageSizeSel, 4);
REKTA_AT(PageUnit, 6);
REKTA_AT(PageSizeX, 8);
REKTA_AT(PageSizeY, 16);
REKTA_AT(PageMargineLeft, 24);
REKTA_AT(PageMargineBottom, 48);
REKTA_AT(writingDirection, 56);
REKTA_AT(PageWay, 58);
REKTA_AT(Pattern, 60);
REKTA_AT(PageNumberPosition, 62);
REKTA_AT(IntervalX, 64);
REKTA_AT(IntervalY, 72);
REKTA_AT(PageNumber, 80);
REKTA_AT(Charset, 82);
REKTA_AT(FaceNameMain, 146);
REKTA_AT(FaceNameRuler, 210);
REKTA_AT(FaceNamePageN, 274);
REKTA_AT(FaceNameSub, 338);
REKTA_AT(FaceNamePole, 402);
REKTA_AT(FaceNameDotmark, 466);
REKTA_AT(FaceNameOdorizi, 530);
REKTA_AT(FontSizeMain, 600);
REKTA_AT(FontSizeRuler, 608);
REKTA_AT(FontSizePageN, 616);
REKTA_AT(FontSizePole, 624);
REKTA_AT(Font2Rate, 632);
REKTA_AT(Font5Rate, 656);
REKTA_AT(FaceMainBold, 664);
REKTA_AT(FaceOdoriziBold, 668);
REKTA_AT(Kerning, 669);
REKTA_AT(KerningScope, 670);
REKTA_AT(Spacing, 672);
REKTA_AT(AntiAliasing, 676);
REKTA_AT(AntiAliasingSub, 678);
REKTA_AT(AntiAliasingPole, 680);
REKTA_AT(AntiAliasingOdorizi, 682);
REKTA_AT(UnitI, 684);
REKTA_AT(UnitG, 686);
REKTA_AT(Indent, 688);
REKTA_AT(LPos, 696);
REKTA_AT(RPos, 704);
REKTA_AT(BeforeL, 712);
REKTA_AT(AfterL, 720);
REKTA_AT(Feed, 728);
REKTA_AT(TabWidth, 736);
REKTA_AT(FeedType, 744);
REKTA_AT(StyleRun, 746);
REKTA_AT(UnitT, 748);
REKTA_AT(RulerTop, 750);
REKTA_AT(KinsokuCheck, 758);
REKTA_AT(KinsokuT, 760);
REKTA_AT(KinsokuH, 1016);
REKTA_AT(KinsokuB, 1272);
REKTA_AT(Yokofont, 1528);
REKTA_AT(Cache, 1784);
REKTA_AT(RubiCentering, 1789);
REKTA_AT(RubiAdjust, 1792);
REKTA_AT(DotmarkAdjust, 1800);
REKTA_AT(LinemarkAdjust, 1808);
REKTA_AT(DpiX, 1816);
REKTA_AT(DpiY, 1824);
REKTA_AT(DpiPreset, 1832);
REKTA_AT(WindowMax, 1834);
REKTA_AT(WindowPositionX, 1836);
REKTA_AT(WindowPositionY, 1840);
REKTA_AT(WindowSizeX, 1844);
REKTA_AT(WindowSizeY, 1848);
REKTA_AT(EncodeFix, 1852);
REKTA_AT(FixedEncode, 1854);
REKTA_AT(SJIS, 1856);
REKTA_AT(UTF32BE, 1866);
REKTA_AT(UTF7_Rate, 1872);
REKTA_AT(JIS_Rate, 1880);
REKTA_AT(EUCJP_Rate, 1888);
REKTA_AT(UHC_Rate, 1896);
REKTA_AT(CP1252_Rate, 1904);
REKTA_AT(CheckSize, 1912);
REKTA_AT(WordUnit, 1914);
REKTA_AT(AutoClose, 1917);
REKTA_AT(Title, 1918);
REKTA_AT(IgnoredNote, 1922);
REKTA_AT(HashiraHoseiX, 1928);
REKTA_AT(HashiraHoseiY, 1936);
REKTA_AT(LogSequence, 1944);
REKTA_AT(MouseWheel, 1946);
REKTA_AT(VScrollBar, 1947);
REKTA_AT(TPageNumber, 1948);
REKTA_AT(Ligature, 1949);
REKTA_AT(PrintMode, 1950);
REKTA_AT(FaceNameDash, 1952);
REKTA_AT(FaceDashBold, 2016);
REKTA_AT(AntiAliasingDash, 2018);
REKTA_AT(DashReplace, 2020);
REKTA_AT(NumOfPage, 2022);
REKTA_AT(NormalColor, 2024);
REKTA_AT(NormalColor.Rule, 2036);
REKTA_AT(NormalColor.Hyperlink, 2075);
REKTA_AT(Palette, 2078);
REKTA_AT(MargineSwap, 2126);
REKTA_AT(PagenumAdjustX, 2128);
REKTA_AT(PagenumAdjustY, 2136);
REKTA_AT(DisableWarichu, 2144);
REKTA_AT(TotalPageNumber, 2145);
REKTA_AT(TeihonOff, 2146);
REKTA_AT(DisableCaption, 2147);
REKTA_AT(AutoAdjustment, 2148);
REKTA_AT(Oikomigumi, 2149);
REKTA_AT(NumOfDigits, 2150);
REKTA_AT(NumOfLines, 2152);
REKTA_AT(FullScreenMode, 2154);
REKTA_AT(AozoraCover, 2155);
REKTA_AT(DisableHyperlink, 2156);
REKTA_AT(AutoTate, 2157);
REKTA_AT(AutoTateChars, 2158);
REKTA_AT(HeadingPriority, 2160);
REKTA_AT(TitleFlag, 2161);
REKTA_AT(DWriteFlag, 2162);
REKTA_AT(ColorFont, 2163);
REKTA_AT(RenderingMode, 2164);
REKTA_AT(Gamma, 2168);
REKTA_AT(EnhancedContrast, 2172);
REKTA_AT(ClearTypeLevel, 2176);
REKTA_AT(PixelGeometry, 2180);
REKTA_AT(PictScaling, 2182);
REKTA_AT(TateReplace, 2183);
REKTA_AT(reserved, 2184);
#undef REKTA_AT

// Terminates every text field at its capacity, for blocks read from files or shared memory.
void TerminateTexts(WindowSettings& ws);

} // namespace settings
