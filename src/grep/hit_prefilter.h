// HitPrefilter: tells from a file's decoded text alone that a plain-text search cannot find anything in
// it, or in a display line, so that the file need not be laid out nor the line's text be copied. The
// laid-out text a search reads is the decoded text less ruby, bars and notes, plus what gaiji notes
// resolve to (with the gaiji option) and the letters an accent section combines (with the accent
// option); so a hit needs every unit of the search text in the decoded text or in what a note resolves
// to. Regular expressions and column searches are never filtered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "text/decoders.h"
#include "text/text_store.h"

namespace compose {
struct DisplayLine;
}

namespace grep {

struct SearchDialogState;

class HitPrefilter {
public:
    static constexpr int kMostUnits = 16; // distinct units of the search text tested (any subset is sound)

    HitPrefilter(std::u16string_view needle, bool caseSensitive, bool gaiji, bool accent);

    // Null (every file is laid out) for regular expressions, column searches and an empty text.
    static std::unique_ptr<HitPrefilter> ForRun(const SearchDialogState& state, bool gaiji, bool accent);

    struct FileVerdict {
        bool mayHold = true;
        // The distinct unit of the search text a display line's source must hold (or a gaiji marker)
        // for the line to be read: the one rarest in the file; -1 reads every line.
        int lineUnit = -1;
    };
    FileVerdict Check(const text::TextStore& store) const;

    // From a file's bytes, before they are decoded, piece after piece (seen keeps what the pieces before
    // held; a piece repeats the last byte of the one before): true once its text may hold every unit of
    // the search text or a note or accent section that may make one; false to the last piece, the file
    // cannot hold a hit. Only Shift_JIS bytes are judged.
    bool BytesMayHold(text::EncodingCode encoding, const uint8_t* bytes, size_t size, uint64_t& seen) const;

    bool LineMayHold(const compose::DisplayLine& line, int lineUnit) const;
    // Whether source units hold the line unit (markup and gaiji markers are the caller's to judge).
    bool UnitsHold(std::u16string_view units, int lineUnit) const;
    bool IsLineUnit(char16_t c, int lineUnit) const { return lineUnit < 0 || unitOf_[c] == lineUnit + 1; }
    bool IsSearchUnit(char16_t c) const { return unitOf_[c] != 0; }
    // The search text's first units as a sequence a line's units are run through: Step gives the
    // matches of its start that end at c, Whole tells one of the whole sequence. None (HasSequence false)
    // for a single unit or a text with a line end, tab or surrogate.
    bool HasSequence() const { return length_ > 0; }
    uint32_t Step(uint32_t partial, char16_t c) const { return ((partial << 1) | 1) & places_[unitOf_[c]]; }
    bool Whole(uint32_t partial) const { return length_ > 0 && (partial >> (length_ - 1)) & 1; }
    // Different for every filter made in the process (an address may be taken again).
    uint64_t Id() const { return id_; }
    // The search text holds a line end: a hit may take units of two source lines.
    bool SpansLines() const { return spansLines_; }
    // The run's expansion options.
    bool Gaiji() const { return gaiji_; }
    bool Accent() const { return accent_; }

private:
    bool NotesMake(const text::TextStore& store) const;
    struct BytePatterns {
        static constexpr size_t kMost = 16; // more and the units are taken to stand in every file
        std::vector<uint8_t> singles;
        std::vector<std::array<uint8_t, 2>> pairs;
        bool everywhere = false;
    };
    void MakeBytePatterns();
    static bool Stands(const BytePatterns& patterns, const uint8_t* bytes, size_t size);
    bool CaptionHides(const text::TextStore& store) const;
    bool AccentMayMake(int unit) const;

    // Per UTF-16 unit: 1 + the distinct unit of the search text it matches, or 0.
    std::vector<uint8_t> unitOf_;
    // A bit per unit that is none of the search text's and that the scan of a file looks at no further.
    std::vector<uint64_t> passed_;
    int count_ = 0;
    uint32_t all_ = 0;
    // The search text's first units as a bit-parallel pattern: for each distinct unit, the places it
    // takes. Length 0 when the text is a single unit or holds a line end, a tab or a surrogate.
    std::array<uint32_t, kMostUnits + 1> places_{};
    int length_ = 0;
    bool gaiji_ = false, accent_ = false, spansLines_ = false;
    uint64_t id_ = 0;
    // Shift_JIS: the bytes that give each distinct unit, the note mark, the accent brackets and the start
    // of a code point's name. No unit's bytes when none are judged.
    std::vector<BytePatterns> unitBytes_;
    BytePatterns noteBytes_, accentBytes_, codePointBytes_;
    bool accentMakes_ = false; // with the accent option, a unit of the search text is an accented letter
    bool tableMakes_ = false;  // a unit of the search text is named in the gaiji tables
};

} // namespace grep
