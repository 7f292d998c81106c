#include "geometry/line_text.h"

#include <algorithm>
#include <string_view>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "settings/window_settings.h"
#include "text/note_helpers.h"
#include "render/source_reader.h"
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

// One walk serves copying and counting, so the two never disagree.
class LineWalk {
public:
    LineWalk(const LineTextOptions& options, uint32_t& state, LineTextBuffer* out)
        : options_(options), state_(state), out_(out) {
        combining_ = options.accent && (state & compose::RangeState::AccentOpen);
    }

    void Run(const compose::TextRun& run, bool firstRun, const std::u16string& units) {
        if (options_.all) {
            for (char16_t c : units)
                Emit(c);
            return;
        }
        if (run.flags & kLineEndRun) {
            FlushHeld();
            bool copied = false;
            for (char16_t c : units) {
                if (written_ > 0 || firstRun) {
                    Emit(c);
                    copied = true;
                } else {
                    Skip(1);
                }
            }
            if (copied && out_ && options_.lineNumbers) ++out_->lineCounter;
            return;
        }
        if (run.flags & kMarkupRun) {
            Markup(units);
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
    void Finish() { FlushHeld(); }
    int32_t Written() const { return written_; }

private:
    void Emit(char16_t c) {
        if (out_) {
            out_->text.push_back(c);
            out_->sourcePositions.push_back(out_->sourceCounter);
            out_->linePositions.push_back(linePosition_);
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

    void FlushHeld() {
        if (held_.empty()) return;
        Ordinary(held_);
        held_.clear();
    }

    void Markup(const std::u16string& units) {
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
        if (options_.accent && units.size() == 1) {
            if (units[0] == u'〔') combining_ = true;
            if (units[0] == u'〕') {
                combining_ = false;
                state_ &= ~compose::RangeState::AccentOpen;
            }
        }
    }

    void Ordinary(const std::u16string& units) {
        if (!combining_) {
            for (char16_t c : units)
                Emit(c);
            return;
        }
        std::u16string work = units;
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
    uint32_t& state_;
    LineTextBuffer* out_;
    bool combining_ = false;
    std::u16string held_;
    int32_t linePosition_ = 0;
    int32_t written_ = 0;
};

int32_t Walk(const compose::DisplayLine& line, const LineTextOptions& options, uint32_t& state,
             LineTextBuffer* out) {
    if (out && out->sourcePositions.size() > out->text.size()) out->sourcePositions.resize(out->text.size());
    LineWalk walk(options, state, out);
    render::walk::SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    std::u16string units;
    bool first = true;
    for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get()) {
        units.resize(static_cast<size_t>(std::max<int16_t>(run->count, 0)));
        if (!reader.Read(static_cast<int>(units.size()), units.data())) break; // the text ended inside the run
        walk.Run(*run, first, units);
        first = false;
    }
    walk.Finish();
    if (out) out->sourcePositions.push_back(out->sourceCounter);
    return walk.Written();
}

} // namespace

int32_t CopyLineText(const compose::DisplayLine& line, LineTextBuffer& out, const LineTextOptions& options,
                     uint32_t& state) {
    return Walk(line, options, state, &out);
}

int32_t CountLineCharacters(const compose::DisplayLine& line, const LineTextOptions& options,
                            uint32_t& state) {
    bool mustWalk = options.accent && (state & compose::RangeState::AccentOpen);
    int32_t count = 0;
    bool first = true;
    for (const compose::TextRun* run = line.firstRun.get(); run && !mustWalk; run = run->next.get()) {
        if (options.all) {
            count += run->count;
        } else if (run->flags & kLineEndRun) {
            if (count > 0 || first) count += run->count;
        } else if (run->flags & kMarkupRun) {
            if (run->count == 2 || (options.accent && run->count == 1)) mustWalk = true;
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
    bool combining = (state & compose::RangeState::AccentOpen) != 0;
    const compose::SelectionRange* cursor = line.selectionRanges.get();
    render::walk::SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    std::u16string units, held;
    int32_t count = 0, pos = 0;
    auto put = [&](char16_t c) {
        if (c == kZeroWidthSpace) {
            if (!text) ++count;
            return;
        }
        if (text) text->push_back(c);
        ++count;
    };
    // The covered part of a run: a gaiji marker is held whole for the note after it.
    auto covered = [&](const compose::TextRun& run) {
        const int32_t end = pos + run.count;
        while (cursor && cursor->start < end) {
            const int32_t from = std::max<int32_t>(cursor->start, pos);
            const int32_t to = std::min<int32_t>(cursor->start + cursor->length, end);
            if (from < to) {
                if (run.flags & kGaijiMarkerRun) {
                    held = units;
                } else {
                    std::u16string work = units;
                    if (settings.Aozora && combining)
                        for (size_t i = 0; i < work.size(); ++i)
                            text::ApplyCombiningSequence(work.data(), static_cast<int>(i));
                    for (int32_t i = from; i < to; ++i)
                        put(work[static_cast<size_t>(i - pos)]);
                }
            }
            if (cursor->start + cursor->length > end) break;
            cursor = cursor->next.get();
        }
    };
    for (const compose::TextRun* run = first; run; run = run->next.get()) {
        units.assign(static_cast<size_t>(std::max<int16_t>(run->count, 0)), u'\0');
        if (!reader.Read(static_cast<int>(units.size()), units.data())) break;
        if (!held.empty()) {
            for (char16_t c : text::StripAnnotations(held + units, false))
                put(c);
            held.clear();
        }
        if (run->flags & kMarkupRun) {
            if (units.size() == 1 && units[0] == u'〔') combining = true;
            if (units.size() == 1 && units[0] == u'〕') {
                combining = false;
                state &= ~compose::RangeState::AccentOpen;
            }
            if (units.size() == 2 && IsSoundMark(units[1])) covered(*run);
        } else {
            covered(*run);
        }
        pos += run->count;
    }
    // A selected marker that no note follows stays as written.
    for (char16_t c : held)
        put(c);
    outIndex += count;
    return count;
}

int32_t CountRunUnits(const compose::DisplayLine& line) {
    int32_t n = 0;
    for (const compose::TextRun* run = line.firstRun.get(); run; run = run->next.get())
        n += run->count;
    return n;
}

} // namespace geometry
