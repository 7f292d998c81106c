// The one walk over the runs of a display line: it re-reads each run's source units, applies the
// character fixes, stops a nested call at its bounds, dispatches the run by its kind and keeps the four
// carried values as the line's markup changes them. Drawing, measuring, the reading text and the line
// text are its back ends; each does what its kind of run means to it and nothing of the walk itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "compose/cell_rules.h"
#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "render/block_notes.h"
#include "render/font_choice.h"
#include "render/line_walk.h"
#include "render/source_reader.h"
#include "render/warichu.h"
#include "settings/window_settings.h"
#include "text/note_helpers.h"

namespace render::walk {

// The run as the walk hands it to its back end.
struct RunStep {
    const compose::TextRun* run = nullptr;
    char16_t* units = nullptr;            // after the character fixes; the back end may rewrite them
    const SourceReader* reader = nullptr; // positioned after the run
    int count = 0;
    bool first = false;        // the line's first run
    bool kunojiten = false;    // a kunojiten was converted in the run
    bool accent = false;       // accent combining is on for the run
    bool visible = false;      // a visible run has come on the line, this one included
    bool startReached = false; // a nested call has met its start run
    int dashState = 0;         // the dash-line state (BlockIndentState bits 0-1) before the run
};

struct RunWalkSetup {
    // Annotation mode: the character fixes, line ends and notes change the carried values.
    bool annotation = false;
    bool vertical = false;
    // The character fixes (accent sequences and kunojiten in annotation mode, voiced marks): the text
    // as drawn. Without them the units are the source's, as the copied line text wants them.
    bool fixes = true;
    int capacity = compose::kCellCapacity; // units of one run at most
    CarriedValues* carried = nullptr;      // read and changed in annotation mode
    const settings::WindowSettings* settings = nullptr;
    // "〔" and "〕" switch accent combining: the state word whose accent bit they clear (null: they do
    // not switch), and whether they switch inside a dash-line block too.
    uint32_t* accentState = nullptr;
    bool accentInDashBlock = true;
    bool accent = false; // combining on at the start
    int32_t level = 0;   // nonzero: a nested call that reads [startRun, stopRun)
    const compose::TextRun* startRun = nullptr;
    const compose::TextRun* stopRun = nullptr;
};

enum class RunWalkEnd {
    LastRun,     // every run was walked
    Stopped,     // a nested call reached its stop run
    SourceEnded, // the text ended inside a run
    BackEndDone, // the back end had what it wanted
};

inline constexpr uint16_t kRunFlagGaijiMarker = 0x2;
inline constexpr uint16_t kRunFlagQuotedTarget = 0x4;
inline constexpr uint16_t kRunFlagLineEnd = 0x8;
inline constexpr uint16_t kRunFlagSpecial = 0x10;
inline constexpr uint16_t kRunFlagMarkup = 0x40;

// A back end B provides:
//   char16_t* Units(int count)        room for count units (and one more) for the next run
//   bool Begin(RunStep&)              before the dispatch; false: the run is not dispatched
//   void Marker(RunStep&), Tab(RunStep&), LineEnd(RunStep&), Markup(RunStep&), Text(RunStep&)
//   bool TakesMarkup(RunStep&)        a markup run it takes as a whole: its note is not interpreted
//   void Warichu(bool open, bool wasOpen), BlockNote(const BlockNoteEffect&)
//   bool End(RunStep&)                after the run; false: the walk ends here
//   void Stop()                       at a nested call's stop run
template <class B>
RunWalkEnd WalkLineRuns(const compose::DisplayLine& line, const RunWalkSetup& setup, B& b) {
    namespace RS = compose::RangeState;
    const bool interpret = setup.annotation && setup.carried;
    bool accent = setup.accent;
    bool visible = false, startReached = false;
    SourceReader reader(line.textBlock, line.lineIndex, line.charIndex);
    const compose::TextRun* first = line.firstRun.get();
    for (const compose::TextRun* run = first; run; run = run->next.get()) {
        RunStep step;
        step.run = run;
        step.reader = &reader;
        step.count = std::clamp<int>(run->count, 0, setup.capacity);
        step.units = b.Units(step.count);
        if (!reader.Read(step.count, step.units)) return RunWalkEnd::SourceEnded;
        char16_t* u = step.units;
        if (setup.fixes) {
            for (int i = 0; i < step.count; ++i) {
                if (setup.annotation && accent) text::ApplyCombiningSequence(u, i);
                if (setup.annotation && setup.vertical &&
                    (compose::ConvertKunojiten(u, nullptr, i) & 0xFF) == 1)
                    step.kunojiten = true;
                if (i > 0) compose::CombineVoicedMark(u, i);
            }
        }
        if (setup.level != 0) {
            if (run == setup.startRun) startReached = true;
            if (run == setup.stopRun) {
                b.Stop();
                return RunWalkEnd::Stopped;
            }
        }
        const uint16_t flags = run->flags;
        const bool markup = (flags & kRunFlagMarkup) != 0;
        if (!(flags & (kRunFlagLineEnd | kRunFlagMarkup)) || (flags & 0x210) == 0x200 ||
            (flags & kRunFlagQuotedTarget))
            visible = true;
        step.first = run == first;
        step.accent = accent;
        step.visible = visible;
        step.startReached = startReached;
        step.dashState = setup.carried ? setup.carried->blockIndent & 0x3 : 0;
        if (interpret && (flags & kRunFlagLineEnd)) EndSourceLine(setup.carried->rangeState);
        if (b.Begin(step)) {
            if (flags & kRunFlagGaijiMarker)
                b.Marker(step);
            else if ((flags & 0x214) == kRunFlagSpecial)
                b.Tab(step);
            else if (flags & kRunFlagLineEnd)
                b.LineEnd(step);
            else if (markup)
                b.Markup(step);
            else
                b.Text(step);
        }
        if (markup && setup.accentState && (setup.accentInDashBlock || step.dashState != 2) &&
            step.count == 1) {
            if (u[0] == u'〔') accent = true;
            if (u[0] == u'〕') {
                accent = false;
                *setup.accentState &= ~RS::AccentOpen;
            }
        }
        if (markup && interpret) {
            CarriedValues& carried = *setup.carried;
            const int dash = step.dashState;
            if ((dash == 0 || dash == 2) && step.count > 0 &&
                text::ClassifyDashLine(u, step.count - 1) == 2) {
                // A line of ten or more "-" opens or closes the block whose markup is not read.
                carried.blockIndent = (carried.blockIndent & ~0x3) | (dash == 0 ? 2 : 3);
            } else if (dash != 2 && !b.TakesMarkup(step)) {
                const std::u16string_view note(u, static_cast<size_t>(step.count));
                const int warichu = WarichuRows::NoteKind(note);
                if (warichu != 0) {
                    // With warichu off the layout set the text in full size.
                    if (!setup.settings || !setup.settings->DisableWarichu) {
                        const bool wasOpen = (carried.rangeState & RS::Warichu) != 0;
                        if (warichu > 0)
                            carried.rangeState |= RS::Warichu;
                        else
                            carried.rangeState &= ~RS::Warichu;
                        b.Warichu(warichu > 0, wasOpen);
                    }
                } else {
                    ApplyRangeNote(note, carried.rangeState);
                }
                b.BlockNote(ApplyBlockNote(note, carried));
            }
        }
        if (!b.End(step)) return RunWalkEnd::BackEndDone;
    }
    return RunWalkEnd::LastRun;
}

// A back end's defaults for the steps it has nothing to do in.
struct RunBackEndBase {
    bool Begin(RunStep&) { return true; }
    void Marker(RunStep&) {}
    void Tab(RunStep&) {}
    void LineEnd(RunStep&) {}
    void Markup(RunStep&) {}
    void Text(RunStep&) {}
    bool TakesMarkup(RunStep&) { return false; }
    void Warichu(bool, bool) {}
    void BlockNote(const BlockNoteEffect&) {}
    bool End(RunStep&) { return true; }
    void Stop() {}
};

} // namespace render::walk
