#include "geometry/line_text.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "render/run_walk.h"
#include "settings/window_settings.h"
#include "text/note_helpers.h"
#include "text/text_store.h"

namespace geometry {

namespace {

constexpr uint16_t kLineEndRun = 0x8;
constexpr uint16_t kMarkupRun = 0x40;
constexpr uint16_t kGaijiMarkerRun = 0x2;
constexpr char16_t kZeroWidthSpace = 0x200B;

bool IsSoundMark(char16_t c) {
    return c >= 0x3099 && c <= 0x309C;
}

// The line walk's units as the source has them, every unit of a run however long it is.
render::walk::RunWalkSetup SourceUnitsSetup(uint32_t* accentState, bool accent) {
    render::walk::RunWalkSetup setup;
    setup.fixes = false;
    setup.capacity = INT16_MAX;
    setup.accentState = accentState;
    setup.accent = accent;
    return setup;
}

// The copying back end of the line walk; one serves copying and counting, so the two never disagree.
// It takes each run as a whole: the copy tests the kinds of run in an order of its own (line end,
// markup, marker), and the walk switches accent combining for it.
class LineTextSink : public render::walk::RunBackEndBase {
public:
    LineTextSink(const LineTextOptions& options, LineTextBuffer* out, bool captionOpen)
        : options_(options), out_(out), captionOpen_(captionOpen) {}
    // A caption block runs over source lines: its state goes on with the area's state word.
    bool CaptionOpen() const { return captionOpen_; }

    char16_t* Units(int count) {
        units_.resize(static_cast<size_t>(count));
        return units_.data();
    }
    bool Begin(render::walk::RunStep& step) {
        combining_ = step.accent;
        Run(*step.run, step.first, units_);
        return false;
    }

    void Run(const compose::TextRun& run, bool firstRun, const std::u16string& units) {
        if (!options_.all && !hiddenText_.empty() && !((run.flags & kMarkupRun) && IsCaptionNote(units)))
            SkipHiddenText();
        if (!combining_ || (run.flags & (kLineEndRun | kMarkupRun)) ||
            (options_.gaiji && (run.flags & kGaijiMarkerRun)))
            FlushAccented();
        if (options_.all) {
            for (char16_t c : units)
                Emit(c);
            return;
        }
        if (run.flags & kLineEndRun) {
            FlushHeld();
            for (char16_t c : units) {
                if (written_ > 0 || firstRun) {
                    Emit(c);
                } else {
                    Skip(1);
                }
            }
            return;
        }
        if (run.flags & kMarkupRun) {
            if (Caption(units)) return;
            CopyMarkup(units);
            return;
        }
        if (options_.gaiji && (run.flags & kGaijiMarkerRun)) {
            FlushHeld();
            held_ = units; // positions are accounted for when the note resolves it
            return;
        }
        FlushHeld();
        Ordinary(units);
    }

    // A marker that no note followed stays as text rather than being lost.
    void Finish() {
        SkipHiddenText();
        FlushHeld();
        FlushAccented();
    }
    int32_t Written() const { return written_; }

private:
    void Emit(char16_t c) {
        if (out_) {
            out_->text.push_back(c);
            if (options_.positions) {
                out_->sourcePositions.push_back(out_->sourceCounter);
                out_->linePositions.push_back(linePosition_);
            }
            if (options_.lineNumbers) out_->lineNumbers.push_back(out_->lineCounter);
            ++out_->sourceCounter;
        }
        ++linePosition_;
        ++written_;
    }

    void Skip(int64_t n) {
        if (out_) out_->sourceCounter = static_cast<int32_t>(out_->sourceCounter + n);
        linePosition_ = static_cast<int32_t>(linePosition_ + n);
    }

    // A caption under a picture in vertical writing is hidden from the line (the renderer writes it under
    // the picture), but it is text the reader sees. Its text is a markup run of its own: between the
    // notes "［＃キャプション］" and "［＃キャプション終わり］", or the target before
    // "［＃「…」はキャプション］", which is held until the run after it tells. True when the run was taken
    // here.
    static bool IsCaptionNote(std::u16string_view units) {
        return units.starts_with(u"［＃「") && units.ends_with(u"」はキャプション］");
    }
    bool Caption(const std::u16string& units) {
        if (!held_.empty()) return false; // the note of a gaiji marker
        const std::u16string_view u(units);
        const auto n = static_cast<int64_t>(units.size());
        if (u == u"［＃キャプション］" || u == u"［＃ここからキャプション］") {
            captionOpen_ = true;
            Skip(n);
            return true;
        }
        if (u.starts_with(u"［＃キャプション終わり") || u.starts_with(u"［＃ここでキャプション終わり")) {
            captionOpen_ = false;
            Skip(n);
            return true;
        }
        if (IsCaptionNote(u)) {
            if (!hiddenText_.empty()) EmitHidden(hiddenText_);
            hiddenText_.clear();
            Skip(n);
            return true;
        }
        if (u.empty() || u.front() == u'［' || u.front() == u'《' || u.front() == u'｜' ||
            u.front() == u'〔' || u.front() == u'〕' || (u.size() == 2 && IsSoundMark(u[1])))
            return false;
        if (captionOpen_) {
            EmitHidden(units);
        } else {
            hiddenText_ = units;
        }
        return true;
    }
    void EmitHidden(const std::u16string& units) {
        const std::u16string shown = text::StripAnnotations(units, false);
        EmitAll(shown);
        Skip(static_cast<int64_t>(units.size()) - static_cast<int64_t>(shown.size()));
    }
    void SkipHiddenText() {
        Skip(static_cast<int64_t>(hiddenText_.size()));
        hiddenText_.clear();
    }

    void FlushHeld() {
        if (held_.empty()) return;
        Ordinary(held_);
        held_.clear();
    }

    void CopyMarkup(const std::u16string& units) {
        if (!held_.empty()) {
            // The joined marker and note may be of any length: nothing here has a fixed size.
            std::u16string joined = held_ + units;
            std::u16string resolved = text::StripAnnotations(joined, false);
            for (char16_t c : resolved)
                Emit(c);
            Skip(static_cast<int64_t>(held_.size()) - static_cast<int64_t>(resolved.size()));
            held_.clear();
        }
        if (units.size() == 2 && IsSoundMark(units[1])) {
            Emit(units[0]);
            Emit(units[1]);
        } else {
            Skip(static_cast<int64_t>(units.size()));
        }
    }

    // Emit for each unit, a run at a time.
    void EmitAll(std::u16string_view units) {
        const auto n = static_cast<int32_t>(units.size());
        if (n == 0) return;
        if (out_) {
            out_->text.append(units);
            if (options_.positions) {
                const size_t at = out_->sourcePositions.size();
                out_->sourcePositions.resize(at + n);
                std::iota(out_->sourcePositions.begin() + at, out_->sourcePositions.end(),
                          out_->sourceCounter);
                const size_t lineAt = out_->linePositions.size();
                out_->linePositions.resize(lineAt + n);
                std::iota(out_->linePositions.begin() + lineAt, out_->linePositions.end(), linePosition_);
            }
            if (options_.lineNumbers) out_->lineNumbers.insert(out_->lineNumbers.end(), n, out_->lineCounter);
            out_->sourceCounter += n;
        }
        linePosition_ += n;
        written_ += n;
    }

    // Inside an accent section the letters of consecutive runs are combined together: a sequence such
    // as e' may be split over runs (vertical writing sets half-width letters in runs of their own).
    void Ordinary(const std::u16string& units) {
        if (!combining_) {
            EmitAll(units);
            return;
        }
        accented_ += units;
    }

    void FlushAccented() {
        if (accented_.empty()) return;
        std::u16string work;
        work.swap(accented_);
        for (size_t i = 0; i < work.size(); ++i)
            text::ApplyCombiningSequence(work.data(), static_cast<int>(i));
        for (char16_t c : work) {
            if (c == kZeroWidthSpace) {
                Skip(1);
            } else {
                Emit(c);
            }
        }
    }

    const LineTextOptions& options_;
    LineTextBuffer* out_;
    bool captionOpen_;
    bool combining_ = false;
    std::u16string units_;
    std::u16string held_;
    std::u16string hiddenText_; // a hidden run that a caption note after it may show
    std::u16string accented_;   // ordinary units of the accent section not yet combined
    int32_t linePosition_ = 0;
    int32_t written_ = 0;
};

int32_t Walk(const compose::DisplayLine& line, const LineTextOptions& options, uint32_t& state,
             LineTextBuffer* out) {
    const bool positions = out && options.positions;
    if (positions && out->sourcePositions.size() > out->text.size())
        out->sourcePositions.resize(out->text.size());
    constexpr uint32_t kCaption = compose::RangeState::HideText;
    LineTextSink sink(options, out, !options.all && (state & kCaption));
    // Copying every unit leaves accent sections alone.
    const bool accent = options.accent && (state & compose::RangeState::AccentOpen);
    uint32_t* accentState = options.accent && !options.all ? &state : nullptr;
    render::walk::WalkLineRuns(line, SourceUnitsSetup(accentState, accent), sink);
    sink.Finish();
    if (!options.all) state = (state & ~kCaption) | (sink.CaptionOpen() ? kCaption : 0);
    if (positions) out->sourcePositions.push_back(out->sourceCounter);
    return sink.Written();
}

// The selected part of each run, gathered from the line walk.
class ColumnTextSink : public render::walk::RunBackEndBase {
public:
    ColumnTextSink(const compose::DisplayLine& line, std::u16string* text,
                   const settings::WindowSettings& settings)
        : text_(text), settings_(settings), cursor_(line.selectionRanges.get()) {}

    char16_t* Units(int count) {
        units_.resize(static_cast<size_t>(count));
        return units_.data();
    }
    bool Begin(render::walk::RunStep& step) {
        const compose::TextRun& run = *step.run;
        combining_ = step.accent;
        const bool markup = (run.flags & kMarkupRun) != 0;
        if (marker_) {
            if (markup) {
                // The character a note names is drawn, and highlighted, where the note starts.
                const std::u16string resolved = text::StripAnnotations(held_ + units_, false);
                const int32_t drawn = std::max<int32_t>(1, static_cast<int32_t>(resolved.size()));
                if (markerCovered_ || Meets(pos_, pos_ + drawn))
                    for (char16_t c : resolved)
                        Put(c);
                marker_ = false;
                held_.clear();
                pos_ += run.count;
                return false;
            }
            FlushMarker();
        }
        if (run.flags & kGaijiMarkerRun) {
            // Held for the note after it: together they are one character.
            held_ = units_;
            marker_ = true;
            markerCovered_ = Meets(pos_, pos_ + run.count);
        } else if (!markup || (units_.size() == 2 && IsSoundMark(units_[1]))) {
            Covered(run);
        }
        pos_ += run.count;
        return false;
    }
    int32_t Finish() {
        FlushMarker();
        return count_;
    }

private:
    void Put(char16_t c) {
        if (c == kZeroWidthSpace) {
            if (!text_) ++count_;
            return;
        }
        if (text_) text_->push_back(c);
        ++count_;
    }
    // A selected marker that no note follows stays as written.
    void FlushMarker() {
        if (marker_ && markerCovered_)
            for (char16_t c : held_)
                Put(c);
        marker_ = false;
        held_.clear();
    }
    // Whether a selection range meets the positions [from, to); ranges wholly before from are passed.
    bool Meets(int32_t from, int32_t to) {
        while (cursor_ && (cursor_->start + cursor_->length <= from || cursor_->length <= 0))
            cursor_ = cursor_->next.get();
        return cursor_ && cursor_->start < to;
    }
    // The covered part of a run.
    void Covered(const compose::TextRun& run) {
        const int32_t end = pos_ + run.count;
        while (cursor_ && cursor_->start < end) {
            const int32_t from = std::max<int32_t>(cursor_->start, pos_);
            const int32_t to = std::min<int32_t>(cursor_->start + cursor_->length, end);
            if (from < to) {
                std::u16string work = units_;
                if (settings_.Aozora && combining_)
                    for (size_t i = 0; i < work.size(); ++i)
                        text::ApplyCombiningSequence(work.data(), static_cast<int>(i));
                for (int32_t i = from; i < to; ++i)
                    Put(work[static_cast<size_t>(i - pos_)]);
            }
            if (cursor_->start + cursor_->length > end) break;
            cursor_ = cursor_->next.get();
        }
    }

    std::u16string* text_;
    const settings::WindowSettings& settings_;
    const compose::SelectionRange* cursor_;
    std::u16string units_, held_;
    bool combining_ = false, marker_ = false, markerCovered_ = false;
    int32_t count_ = 0, pos_ = 0;
};

} // namespace

int32_t CopyLineText(const compose::DisplayLine& line, LineTextBuffer& out, const LineTextOptions& options,
                     uint32_t& state) {
    return Walk(line, options, state, &out);
}

int32_t CountLineCharacters(const compose::DisplayLine& line, const LineTextOptions& options,
                            uint32_t& state) {
    // A caption's text is a markup run of its own: only the walk tells it from other markup.
    bool mustWalk = (options.accent && (state & compose::RangeState::AccentOpen)) ||
                    (!options.all && (state & compose::RangeState::HideText));
    int32_t count = 0;
    bool first = true;
    for (const compose::TextRun* run = line.firstRun.get(); run && !mustWalk; run = run->next.get()) {
        if (options.all) {
            count += run->count;
        } else if (run->flags & kLineEndRun) {
            if (count > 0 || first) count += run->count;
        } else if (run->flags & kMarkupRun) {
            mustWalk = true;
        } else if (run->flags & kGaijiMarkerRun) {
            mustWalk = true;
        } else {
            count += run->count;
        }
        first = false;
    }
    return mustWalk ? Walk(line, options, state, nullptr) : count;
}

int32_t CopyColumnText(const compose::DisplayLine& line, std::u16string* text, int32_t& outIndex,
                       uint32_t& state, const settings::WindowSettings& settings) {
    const compose::TextRun* first = line.firstRun.get();
    if (!first || !first->fontSet || !line.selectionRanges) return 0;
    ColumnTextSink sink(line, text, settings);
    // Copying a selection follows accent sections whatever the options.
    render::walk::WalkLineRuns(line, SourceUnitsSetup(&state, (state & compose::RangeState::AccentOpen) != 0),
                               sink);
    const int32_t count = sink.Finish();
    outIndex += count;
    return count;
}

int32_t CountRunUnits(const compose::DisplayLine& line) {
    int32_t n = 0;
    for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
        n += run->count;
    return n;
}

bool AnySourcePiece(const compose::DisplayLine& line, const std::function<bool(std::u16string_view)>& piece) {
    int32_t left = 0;
    for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
        left += std::max<int32_t>(run->count, 0);
    const text::TextBlock* block = line.textBlock;
    int lineIndex = line.lineIndex;
    int index = line.charIndex;
    while (left > 0 && block) {
        if (lineIndex >= block->lineCount) {
            block = block->next;
            lineIndex = index = 0;
            continue;
        }
        const std::u16string_view units = text::LineText(*block, lineIndex);
        if (static_cast<size_t>(index) < units.size()) {
            const std::u16string_view part =
                units.substr(static_cast<size_t>(index), static_cast<size_t>(left));
            if (piece(part)) return true;
            left -= static_cast<int32_t>(part.size());
        }
        ++lineIndex;
        index = 0;
    }
    return false;
}

} // namespace geometry
