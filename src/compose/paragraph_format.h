// ParagraphFormat: the paragraph settings of a document view (alignment, indents, line spacing, tab
// stops), kept in the page view's ParagraphFormatList; every DisplayLine points at the record it was
// composed with. Other names of the fields: `StyleRun` (alignment), `UnitI` (indentUnit), `Indent`
// (firstLineIndent), `Lpos` (followingIndent), `Rpos` (endIndent), `UnitG` (spacingUnit), `BeforeL`
// (spaceBefore), `AfterL` (spaceAfter), `FeedType` (spacingMode), `Feed` (spacingValue), `UnitT`
// (tabUnit), `TabWidth` (tabWidth).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace compose {

enum ParagraphAlignment : int16_t { AlignStart = 0, AlignCentre = 1, AlignEnd = 2, AlignJustify = 3 };
enum ParagraphUnit : int16_t { UnitCentimetres = 0, UnitInches = 1, UnitCharacters = 2 };
// The width of the default tab stops a new format has: four characters.
inline constexpr double kDefaultTabWidth = 4.0;
inline constexpr int16_t kDefaultTabUnit = UnitCharacters;
enum LineSpacingMode : int16_t { SpacingMinimumPlus = 0, SpacingFixed = 1, SpacingMultiple = 2 };

inline constexpr int kMaxTabStops = 64;
inline constexpr size_t kParagraphFormatImageSize = 768;

struct ParagraphFormat {
    ParagraphFormat* next = nullptr;
    ParagraphFormat* prev = nullptr;
    int16_t alignment = 0;
    int16_t indentUnit = 0;
    double firstLineIndent = 0;
    double followingIndent = 0;
    double endIndent = 0;
    int16_t spacingUnit = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    int16_t spacingMode = 0;
    double spacingValue = 0;
    int16_t tabUnit = 0;
    int16_t tabStopCount = 0;
    std::array<uint8_t, kMaxTabStops> tabStopKind{};
    std::array<uint8_t, kMaxTabStops> tabStopExtra{};
    std::array<double, kMaxTabStops> tabStopPosition{};
    double tabWidth = 0;
    // Converted into the unit of the line being composed, rewritten at every composition.
    double lineFirstLineIndent = 0;
    double lineFollowingIndent = 0;
    double lineEndIndent = 0;
    double lineTabWidth = 0;
};

// Owns its records: emptying the list or destroying it frees every record.
struct ParagraphFormatList {
    ParagraphFormat* first = nullptr;
    ParagraphFormat* last = nullptr;
    ParagraphFormat* current = nullptr;

    ParagraphFormatList() = default;
    ParagraphFormatList(const ParagraphFormatList&) = delete;
    ParagraphFormatList& operator=(const ParagraphFormatList&) = delete;
    ~ParagraphFormatList() { Clear(); }
    void Clear();
};

// Sets every field but the links to its initial value.
ParagraphFormat& InitParagraphFormat(ParagraphFormat& format);

// Inserts a fresh record after the current one and makes it current.
ParagraphFormat& AppendParagraphFormat(ParagraphFormatList& list);

// The shares of the line pitch for metrics given in unit (0 centimetres, 1 inches). An unknown mode, and
// fixed spacing over metrics that sum to 0, leave the results as they are.
void ComputeLineSpacing(const ParagraphFormat& format, int16_t unit, double ascent, double descent,
                        double gap, double& ascentShare, double& descentShare, double& gapShare,
                        double& addedSpace);

// Makes the record give pitch as a multiple of the natural height.
void ResetLineSpacing(ParagraphFormat& format, double pitch, double naturalHeight);

// The stored 768-byte image (the record without its links, little-endian). Reading clamps the tab-stop
// count to 0..64 and reads a length that is not finite or beyond 1000 (of any unit) as 0.
void WriteParagraphFormatImage(const ParagraphFormat& format, uint8_t (&image)[kParagraphFormatImageSize]);
void ReadParagraphFormatImage(const uint8_t (&image)[kParagraphFormatImageSize], ParagraphFormat& format);

} // namespace compose
