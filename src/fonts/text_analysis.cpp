/*
 * Serves DirectWrite's text analyzer as both the source of the text and the sink for its results,
 * and turns those into runs of uniform attributes. RunAnalyses starts with one run over the whole
 * text; the Set callbacks split runs where an attribute begins or ends. The runs sit in a vector
 * in order of creation and are chained in text order through next, where 0 ends the chain.
 * currentRun_ remembers the last position used and is shared by the callbacks. Finally
 * AssignFontSlots splits runs further wherever the font changes.
 */
#include "fonts/text_analysis.h"

#include <algorithm>
#include <cstring>

namespace fonts {

using platform::S_OK;

uint8_t OrientationCodeOfAngle(dw::DWRITE_GLYPH_ORIENTATION_ANGLE angle) {
    // Indexed by the enum value, so 90 degrees (value 1) gives 6; the remainder keeps the index
    // inside the table.
    static constexpr uint8_t kCodes[4] = {0, 6, 3, 5};
    return kCodes[static_cast<uint32_t>(angle) % 4];
}

// The text and the locale name are kept as pointers, not copied, so both must outlive the
// analysis.
TextAnalysis::TextAnalysis(const char16_t* text, uint32_t textLength, const char16_t* localeName,
                           dw::IDWriteNumberSubstitution* numberSubstitution, uint32_t readingDirection,
                           uint32_t verticalOrientationMode)
    : textLength_(textLength), text_(text), localeName_(localeName), numberSubstitution_(numberSubstitution),
      readingDirection_(readingDirection), verticalOrientationMode_(verticalOrientationMode) {}

HRESULT TextAnalysis::GetTextAtPosition(uint32_t position, const char16_t** text, uint32_t* length) {
    // Position 4 of 10 units returns the 6 that follow. At or past the end the answer is null and
    // 0 but still S_OK, which tells the analyzer that the text is over.
    if (position < textLength_) {
        *text = text_ + position;
        *length = textLength_ - position;
    } else {
        *text = nullptr;
        *length = 0;
    }
    return S_OK;
}

HRESULT TextAnalysis::GetTextBeforePosition(uint32_t position, const char16_t** text, uint32_t* length) {
    // The end of the text is a valid position here and 0 is not, the reverse of GetTextAtPosition.
    // The block returned starts at the first unit and ends just before position.
    if (position > 0 && position <= textLength_) {
        *text = text_;
        *length = position;
    } else {
        *text = nullptr;
        *length = 0;
    }
    return S_OK;
}

dw::DWRITE_READING_DIRECTION TextAnalysis::GetParagraphReadingDirection() {
    // Only the lowest bit says left-to-right or right-to-left; RunAnalyses tests another bit of
    // the same value.
    return static_cast<dw::DWRITE_READING_DIRECTION>(readingDirection_ & 1);
}

HRESULT TextAnalysis::GetLocaleName(uint32_t position, uint32_t* length, const char16_t** localeName) {
    *localeName = localeName_;
    *length = position < textLength_ ? textLength_ - position : 0;
    return S_OK;
}

HRESULT TextAnalysis::GetNumberSubstitution(uint32_t position, uint32_t* length,
                                            dw::IDWriteNumberSubstitution** substitution) {
    // The analyzer receives a reference of its own and releases it.
    if (numberSubstitution_) numberSubstitution_->AddRef();
    *substitution = numberSubstitution_;
    *length = position < textLength_ ? textLength_ - position : 0;
    return S_OK;
}

HRESULT TextAnalysis::GetVerticalGlyphOrientation(uint32_t position, uint32_t* length,
                                                  dw::DWRITE_VERTICAL_GLYPH_ORIENTATION* orientation,
                                                  uint8_t* bidiLevel) {
    SelectRunAt(position);
    const AnalysisRun& run = runs_[currentRun_];
    *bidiLevel = run.bidiLevel;
    *orientation = dw::DWRITE_VERTICAL_GLYPH_ORIENTATION_DEFAULT;
    uint32_t end = run.textStart + run.textLength;
    // Neighbouring runs of the same level are reported as one stretch: with runs 0 to 4 and 4 to 9
    // on one level, position 2 gets length 7. The levels come from the bidi analysis, which
    // therefore has to run earlier.
    for (uint32_t i = run.next; i != 0 && runs_[i].bidiLevel == run.bidiLevel; i = runs_[i].next) {
        end = runs_[i].textStart + runs_[i].textLength;
    }
    *length = end > position ? end - position : 0;
    return S_OK;
}

void TextAnalysis::SelectRunAt(uint32_t position) {
    auto holds = [position](const AnalysisRun& r) {
        return position >= r.textStart && position < r.textStart + r.textLength;
    };
    // The analyzer mostly asks for neighbouring positions, so the current run is tried before the
    // search. If no run holds the position, currentRun_ stays as it was.
    if (currentRun_ < runs_.size() && holds(runs_[currentRun_])) return;
    for (uint32_t i = 0; i < runs_.size(); ++i) {
        if (holds(runs_[i])) {
            currentRun_ = i;
            return;
        }
    }
}

void TextAnalysis::SplitRunAt(uint32_t position) {
    // A copy, because push_back may move the vector's storage.
    const AnalysisRun run = runs_[currentRun_];
    // At the edge of a run there is nothing to split, and currentRun_ does not move.
    if (position <= run.textStart || position >= run.textStart + run.textLength) return;
    // The tail inherits the attributes and the next link, so the chain stays in text order.
    // Splitting 0 to 10 at 4 leaves 4 units in front and 6 in the tail.
    AnalysisRun tail = run;
    tail.textStart = position;
    tail.textLength -= position - run.textStart;
    try {
        runs_.push_back(tail);
    } catch (...) {
        return; // out of memory: the run stays whole and the attribute covers all of it
    }
    const uint32_t tailIndex = static_cast<uint32_t>(runs_.size() - 1);
    runs_[currentRun_].textLength = position - run.textStart;
    runs_[currentRun_].next = tailIndex;
    // Callers rely on the tail being current after a split.
    currentRun_ = tailIndex;
}

// Applies set to exactly the given range, splitting the runs at both ends. In a single run of 10,
// position 3 with length 4 gives runs of 3, 4 and 3 units, and only the middle one is changed.
template <class Set> void TextAnalysis::SetRunAttribute(uint32_t position, uint32_t length, Set set) {
    if (runs_.empty()) return;
    SelectRunAt(position);
    SplitRunAt(position);
    while (length > 0) {
        // Kept as an index, since the split below moves currentRun_ and may move the runs in
        // memory.
        const uint32_t taken = currentRun_;
        uint32_t piece = runs_[taken].textLength;
        if (length < piece) {
            SplitRunAt(runs_[taken].textStart + length);
            piece = length;
        } else {
            currentRun_ = runs_[taken].next;
        }
        set(runs_[taken]);
        // A range beyond the runs does not come from the analyzer; stop rather than wrap to run 0.
        if (piece == 0 || (runs_[taken].next == 0 && length > piece)) break;
        length -= piece;
    }
}

HRESULT TextAnalysis::SetScriptAnalysis(uint32_t position, uint32_t length,
                                        const dw::DWRITE_SCRIPT_ANALYSIS* script) {
    const dw::DWRITE_SCRIPT_ANALYSIS value = *script;
    SetRunAttribute(position, length, [&](AnalysisRun& r) { r.script = value; });
    return S_OK;
}

HRESULT TextAnalysis::SetLineBreakpoints(uint32_t position, uint32_t length,
                                         const dw::DWRITE_LINE_BREAKPOINT* breakpoints) {
    if (position < breakpoints_.size()) {
        // Entries past the end are dropped: with 10 entries, position 8 and length 5 write 2.
        const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(breakpoints_.size()) - position);
        std::memcpy(breakpoints_.data() + position, breakpoints, n * sizeof(dw::DWRITE_LINE_BREAKPOINT));
    }
    return S_OK;
}

HRESULT TextAnalysis::SetBidiLevel(uint32_t position, uint32_t length, uint8_t, uint8_t resolvedLevel) {
    SetRunAttribute(position, length, [&](AnalysisRun& r) {
        r.bidiLevel = resolvedLevel;
        // Odd bidi levels run right to left.
        r.isRightToLeft = (resolvedLevel & 1) != 0;
    });
    return S_OK;
}

HRESULT TextAnalysis::SetNumberSubstitution(uint32_t position, uint32_t length,
                                            dw::IDWriteNumberSubstitution* substitution) {
    // Only the fact of a substitution is recorded; the object itself is not kept.
    SetRunAttribute(position, length,
                    [&](AnalysisRun& r) { r.isNumberSubstituted = substitution != nullptr; });
    return S_OK;
}

HRESULT TextAnalysis::SetGlyphOrientation(uint32_t position, uint32_t length,
                                          dw::DWRITE_GLYPH_ORIENTATION_ANGLE angle, uint8_t adjustedBidiLevel,
                                          platform::BOOL isSideways, platform::BOOL isRightToLeft) {
    const uint8_t code = OrientationCodeOfAngle(angle);
    SetRunAttribute(position, length, [&](AnalysisRun& r) {
        r.orientation = code;
        r.isSideways = isSideways != 0;
        r.isRightToLeft = isRightToLeft != 0;
        // Replaces the level from the bidi analysis, which runs before the orientation analysis.
        r.bidiLevel = adjustedBidiLevel;
    });
    return S_OK;
}

namespace {

bool IsJoinerOrEmojiSelector(uint32_t cp) {
    // The zero width joiner and the text and emoji variation selectors. They take the slot of the
    // preceding character, so a font that lacks them does not break the sequence.
    return cp == 0x200D || cp == 0xFE0E || cp == 0xFE0F;
}

// Symbols that continue a ZWJ sequence (profession and gender signs and the like).
bool IsZwjSequenceSymbol(uint32_t cp) {
    switch (cp) {
    case 0x2620:
    case 0x2640:
    case 0x2642:
    case 0x2695:
    case 0x2696:
    case 0x2708:
    case 0x2764:
        return true;
    default:
        return false;
    }
}

// The lowest slot whose range and font both cover the character wins. A failed query counts as not
// covered, and slot 0 is also the answer when no font has the character.
int CandidateSlot(uint32_t cp, const FontSlotRanges& slots) {
    for (int s = 0; s < kFontSlots; ++s) {
        dw::IDWriteFont* font = slots.fonts[s];
        if (!font || cp < slots.minCodePoint[s] || cp > slots.maxCodePoint[s]) continue;
        platform::BOOL exists = 0;
        if (platform::SUCCEEDED(font->HasCharacter(cp, &exists)) && exists) return s;
    }
    return 0;
}

} // namespace

// Gives the run the slot of its first character and cuts it before the first character that needs
// another. The tail gets no slot here; RunAnalyses reaches it next through the chain. Returns true
// when it met such a change.
bool TextAnalysis::AssignFontSlots(uint32_t runIndex, const FontSlotRanges& slots) {
    const uint32_t start = runs_[runIndex].textStart;
    const uint32_t length = runs_[runIndex].textLength;
    int previousSlot = 0;
    uint32_t previousCp = 0;
    uint32_t i = 0;
    while (i < length) {
        const char16_t* at = text_ + start + i;
        uint32_t cp = at[0];
        uint32_t units = 1;
        if (i + 1 < length && at[0] >= 0xD800 && at[0] <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
            // The pair D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hexadecimal. An unpaired
            // surrogate is looked up as it stands.
            cp = 0x10000 + ((at[0] - 0xD800) << 10) + (at[1] - 0xDC00);
            units = 2;
        }
        const int candidate = CandidateSlot(cp, slots);
        int slot = candidate;
        if (i == 0) {
            runs_[runIndex].fontSlot = static_cast<int8_t>(candidate);
        } else if (IsJoinerOrEmojiSelector(cp)) {
            slot = previousSlot;
        } else if (IsZwjSequenceSymbol(cp) && previousCp == 0x200D && i >= 2) {
            slot = previousSlot;
        }
        if (i > 0 && slot != runs_[runIndex].fontSlot) {
            // The run being examined need not be the current one, and SplitRunAt works on the
            // current one only.
            SelectRunAt(start + i);
            SplitRunAt(start + i);
            return true;
        }
        i += units;
        // Needs two units ahead. A selector that is the very last unit goes through the loop
        // instead and takes the previous slot there.
        if (i + 2 <= length) {
            const char16_t* next = text_ + start + i;
            if (next[0] == 0xDB40 && (next[1] & 0xDD00) == 0xDD00) {
                i += 2; // an ideographic variation selector stays with its character
            } else if (next[0] == 0xFE0E || next[0] == 0xFE0F) {
                i += 1;
            }
        }
        // Skipped selectors are not recorded, so previousCp remains the character before them.
        previousCp = cp;
        previousSlot = slot;
    }
    return false;
}

// Runs the analyses in turn and hands back the runs in text order with their breakpoints. When a
// required analysis fails, the function returns before runs and breakpoints are touched.
HRESULT TextAnalysis::RunAnalyses(dw::IDWriteTextAnalyzer1* analyzer, const FontSlotRanges& slots,
                                  std::vector<LayoutRun>& runs,
                                  std::vector<dw::DWRITE_LINE_BREAKPOINT>& breakpoints) {
    try {
        AnalysisRun first;
        first.textLength = textLength_;
        // This level stands if the bidi analysis fails.
        first.bidiLevel = static_cast<uint8_t>(readingDirection_ & 1);
        runs_.assign(1, first);
        currentRun_ = 0;
        // Sized beforehand, because SetLineBreakpoints writes only into entries that exist.
        breakpoints_.assign(textLength_, dw::DWRITE_LINE_BREAKPOINT{});

        auto* source = TableOf<dw::IDWriteTextAnalysisSource1>();
        auto* sink = TableOf<dw::IDWriteTextAnalysisSink1>();
        HRESULT hr = analyzer->AnalyzeLineBreakpoints(source, 0, textLength_, sink);
        if (platform::FAILED(hr)) return hr;
        if (textLength_ > 0) analyzer->AnalyzeBidi(source, 0, textLength_, sink); // failure keeps the default
        hr = analyzer->AnalyzeScript(source, 0, textLength_, sink);
        if (platform::FAILED(hr)) return hr;
        hr = analyzer->AnalyzeNumberSubstitution(source, 0, textLength_, sink);
        if (platform::FAILED(hr)) return hr;
        // Comes after the bidi analysis, since GetVerticalGlyphOrientation groups the text by bidi
        // level.
        if (textLength_ > 0 && (readingDirection_ & 4) && verticalOrientationMode_ <= 1) {
            analyzer->AnalyzeVerticalGlyphOrientation(source, 0, textLength_, sink);
        }

        breakpoints.swap(breakpoints_);
        runs.clear();
        runs.reserve(runs_.size());
        // AssignFontSlots may append a tail and link it behind this run, so next is read only
        // afterwards and the tail has its turn in the following pass. Run 0 is the head and no run
        // links back to it, so 0 can mark the end. Empty text yields one run of length 0.
        for (uint32_t index = 0;;) {
            if (runs_[index].textLength > 0) AssignFontSlots(index, slots);
            runs.push_back(runs_[index]);
            index = runs_[index].next;
            if (index == 0) break;
        }
        return S_OK;
    } catch (...) {
        // Turns an exception, such as running out of memory, into an error code for the caller.
        return HResultFromCaughtException();
    }
}

} // namespace fonts
