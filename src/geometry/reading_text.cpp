#include "geometry/reading_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "compose/cell_rules.h"
#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "platform/chartype/chartype.h"
#include "render/block_notes.h"
#include "render/font_choice.h"
#include "render/run_walk.h"
#include "render/warichu.h"
#include "settings/window_settings.h"
#include "text/gaiji_tables.h"
#include "text/note_helpers.h"

namespace geometry {

namespace RS = compose::RangeState;

namespace {

constexpr uint16_t kGaijiMarkerRun = 0x2, kQuotedTarget = 0x4, kLineEndRun = 0x8, kSpecial = 0x10;
constexpr uint16_t kMarkupRun = 0x40, kEmphasis = 0x80, kSideLine = 0x100, kSecondRow = 0x400;
constexpr size_t kSegmentCapacity = 4096;
constexpr size_t kPieceCapacity = 20;

bool IsSoundMark(char16_t c) {
    return c == 0x3099 || c == 0x309A;
}

// A text typed for word and base finding: a gaiji notation left in the text ("※［＃…］") and any other
// "］" count as ideographs. The copy serves only for typing.
struct Typing {
    std::u16string copy;
    std::vector<uint16_t> flags;
    bool ok = false;

    explicit Typing(std::u16string_view text) : copy(text) {
        for (size_t i = 0; i < copy.size(); ++i) {
            if (copy[i] == u'※' && i + 2 < copy.size() && copy[i + 1] == u'［' && copy[i + 2] == u'＃') {
                size_t j = i;
                while (j < copy.size() && copy[j] != u'］')
                    copy[j++] = u'山';
                if (j < copy.size()) copy[j] = u'山';
                i = j;
            } else if (copy[i] == u'］') {
                copy[i] = u'山';
            }
        }
        flags.assign(copy.size() + 1, 0);
        ok = copy.empty() ||
             platform::GetStringTypeCtype3(copy.data(), static_cast<int>(copy.size()), flags.data());
    }
    // The type of unit i classified on its own.
    int Alone(size_t i) const {
        uint16_t pending = 0;
        return compose::ClassifyCharacterType(copy.data(), flags.data(), static_cast<int>(i), pending);
    }
};

// X of a note "［＃「X」は…］": the text between its first "「" and the "」は" after it.
bool QuotedTarget(std::u16string_view note, std::u16string_view& x, std::u16string_view& rest) {
    if (!note.starts_with(u"［＃「") || !note.ends_with(u"］")) return false;
    const size_t close = note.find(u"」は", 3);
    if (close == std::u16string_view::npos) return false;
    x = note.substr(3, close - 3);
    rest = note.substr(close + 2, note.size() - close - 3);
    return true;
}

bool IsKaeriten(std::u16string_view note) {
    return note == u"［＃レ］" || note == u"［＃一］" || note == u"［＃二］" || note == u"［＃三］";
}

bool IsOkurigana(std::u16string_view note) {
    return note.size() >= 6 && note.starts_with(u"［＃（") && note.ends_with(u"）］");
}

// The nested level of a style note on X; 0 when the note is none of them. Superscript and right-side
// small text take 31, subscript and left-side small text 32, as the renderers have them.
int StyleLevel(std::u16string_view rest, uint32_t rangeState) {
    if (rest == u"太字" || rest == u"ゴシック体") return 21;
    if (rest == u"斜体") return 22;
    if (rest == u"上付き小文字" || rest == u"行右小書き") return 31;
    if (rest == u"下付き小文字" || rest == u"行左小書き") return 32;
    const bool larger = rest.ends_with(u"段階大きな文字"), smaller = rest.ends_with(u"段階小さな文字");
    if ((larger || smaller) && rest.size() == 8) {
        const int step = text::DigitToIndex(rest[0]);
        if (step > 8) return 0;
        const int level = step + 1 + ((rangeState & RS::Bold) ? 10 : 0);
        return larger ? level : -level;
    }
    return 0;
}

// The reading back end of the run walk: it builds text and draws nothing.
class ReadingWalk : public render::walk::RunBackEndBase {
public:
    ReadingWalk(const compose::DisplayLine& line, const ReadingLineCall& call, ReadingWordMap& map,
                ReadingPageText& out)
        : line_(line), call_(call), map_(map), out_(out), settings_(*call.settings), carried_(*call.carried) {
    }

    void Run();

    // The steps of the run walk.
    char16_t* Units(int count) {
        units_.resize(static_cast<size_t>(count));
        return units_.data();
    }
    bool Begin(render::walk::RunStep& step);
    void Marker(render::walk::RunStep&) {} // nothing joins; the note that follows names the character
    void Tab(render::walk::RunStep&) { flushPoint_ = true; }
    void LineEnd(render::walk::RunStep& step);
    void Markup(render::walk::RunStep& step) {
        ReadMarkup(*step.run, units_, step.dashState);
        joined_ = true;
    }
    void Text(render::walk::RunStep& step);
    bool End(render::walk::RunStep& step);
    void Stop() {
        if (waits_) Join(waiting_);
        Flush();
    }

private:
    void RequestFlush() {
        flushRequested_ = true;
        flushPoint_ = false;
    }
    void Flush() {
        FlushReadingSegment(map_, segment_, out_, baseLength_, reading_);
        if (!segment_.empty()) {
            reading_.clear();
            baseLength_ = 0;
        }
        segment_.clear();
    }
    // "A requested flush is made": at once, whatever flush point there is.
    void MakeRequestedFlush() {
        if (!flushRequested_) return;
        Flush();
        flushRequested_ = flushPoint_ = false;
        if (RenewsRequest()) RequestFlush();
    }
    bool RenewsRequest() const {
        return (carried_.rangeState & (RS::SmallRight | RS::SmallLeft | RS::Warichu)) || call_.level == 31 ||
               call_.level == 32;
    }
    void Join(std::u16string_view units) {
        const size_t room = kSegmentCapacity - std::min(kSegmentCapacity, segment_.size());
        segment_.append(units.substr(0, std::min(room, units.size())));
    }
    bool CanJoin() const { return call_.level == 0 || startReached_; }
    void Collect(std::u16string_view units) {
        for (char16_t c : units)
            if (piece_.size() < kPieceCapacity) piece_.push_back(c);
    }

    void ReadText(const compose::TextRun& run, std::u16string& units, bool& joined);
    void ReadMarkup(const compose::TextRun& run, std::u16string_view units, int dashState);
    void Ruby(std::u16string_view units);
    void QuotedNote(const compose::TextRun& run, std::u16string_view x, std::u16string_view rest);
    void GaijiNote(std::u16string_view note);
    size_t FindBase() const;

    const compose::DisplayLine& line_;
    const ReadingLineCall& call_;
    ReadingWordMap& map_;
    ReadingPageText& out_;
    const settings::WindowSettings& settings_;
    render::CarriedValues& carried_;
    render::CarriedValues initial_{};
    bool annotation_ = true;
    bool vertical_ = false;

    std::u16string segment_;
    size_t baseLength_ = 0;
    std::u16string reading_; // non-empty: a reading waits for the next flush

    bool flushRequested_ = false;
    bool flushPoint_ = false;
    bool explicitBase_ = false;
    bool skipFlush_ = false;
    bool lineHasText_ = false;
    bool lineEnd_ = false;
    bool startReached_ = false;
    bool afterMarker_ = false;
    std::u16string piece_; // the tate-chu-yoko collection
    std::u16string lineEndUnits_;
    std::u16string units_;   // the run being read
    std::u16string waiting_; // a run's text joins the segment when the next run begins
    bool waits_ = false;
    bool joined_ = false; // the run's text was taken otherwise

    const compose::TextRun* lastText_ = nullptr; // the last run other than a markup run
    std::u16string lastTextUnits_;
    bool quotedSince_ = false;                     // a note on X came after lastText_
    const compose::TextRun* remembered_ = nullptr; // a piece with ruby, read by a nested call
};

void ReadingWalk::Run() {
    const compose::TextRun* first = line_.firstRun.get();
    if (!first || !first->fontSet) return;
    initial_ = carried_;
    annotation_ = settings_.Aozora != 0;
    vertical_ = first->fontSet->logFont.lfFaceName[0] == u'@';
    render::walk::RunWalkSetup setup;
    setup.annotation = annotation_;
    setup.vertical = vertical_;
    setup.carried = &carried_;
    setup.settings = &settings_;
    // Inside a dash-line block markup is not read, accent brackets included.
    setup.accentState = annotation_ ? &carried_.rangeState : nullptr;
    setup.accentInDashBlock = false;
    setup.accent = (carried_.rangeState & RS::AccentOpen) != 0;
    setup.level = call_.level;
    setup.startRun = call_.startRun;
    setup.stopRun = call_.stopRun;
    if (render::walk::WalkLineRuns(line_, setup, *this) == render::walk::RunWalkEnd::Stopped) return;
    if (waits_) Join(waiting_);
    if (!segment_.empty()) Flush();
    if (lineEnd_ && lineHasText_) out_.Append(lineEndUnits_);
}

bool ReadingWalk::Begin(render::walk::RunStep& step) {
    if (waits_) Join(waiting_);
    waits_ = joined_ = false;
    startReached_ = step.startReached;
    const uint16_t flags = step.run->flags;
    if (step.visible || (step.first && (flags & kLineEndRun))) lineHasText_ = true;
    if (annotation_) return true;
    if (flags & kLineEndRun) {
        lineEnd_ = true;
        lineEndUnits_ = units_;
    } else {
        FlushReadingSegment(map_, units_, out_, 0, {});
    }
    return false;
}

void ReadingWalk::LineEnd(render::walk::RunStep&) {
    lineEnd_ = true;
    lineEndUnits_ = units_;
    if (lineHasText_) {
        if (call_.caption && *call_.caption == 1) *call_.caption = 2;
        flushPoint_ = true;
    }
    joined_ = true; // the line end is appended as it is at the end of the line
}

void ReadingWalk::Text(render::walk::RunStep& step) {
    if ((step.run->flags & kQuotedTarget) && !(call_.level != 0 && startReached_)) {
        // Read through its note; inside a tate-chu-yoko it is collected.
        if (vertical_ && (carried_.rangeState & RS::TateChuYoko)) Collect(units_);
        joined_ = true;
        return;
    }
    ReadText(*step.run, units_, joined_);
}

bool ReadingWalk::End(render::walk::RunStep& step) {
    if (!annotation_) return true;
    const compose::TextRun* run = step.run;
    const uint16_t flags = run->flags;
    const bool marker = (flags & kGaijiMarkerRun) != 0;
    if (!(flags & kMarkupRun)) {
        lastText_ = run;
        lastTextUnits_ = units_;
        quotedSince_ = false;
    }
    afterMarker_ = marker;
    if (!joined_ && !marker && CanJoin()) {
        waiting_ = units_;
        waits_ = true;
    }
    if (flushRequested_ && flushPoint_) {
        if (skipFlush_) {
            skipFlush_ = false;
        } else {
            Flush();
        }
        flushRequested_ = flushPoint_ = false;
        if (RenewsRequest()) RequestFlush();
    }
    return true;
}

void ReadingWalk::ReadText(const compose::TextRun& run, std::u16string& units, bool& joined) {
    flushPoint_ = true;
    const uint32_t state = carried_.rangeState;
    if ((state & RS::Warichu) && (run.flags & kSecondRow) &&
        !(lastText_ && (lastText_->flags & kSecondRow)) && !(state & (RS::TateChuYoko | RS::SmallRight)) &&
        call_.level != 31)
        Flush(); // the first row is handed over before the second begins
    if (vertical_ && (state & RS::TateChuYoko)) {
        // A tate-chu-yoko range gathers its text and hands it over at its closing note.
        Collect(units);
        joined = true;
        return;
    }
    const int style = run.flags >> 11;
    const size_t n = units.size();
    if (vertical_ && style == 31 &&
        ((settings_.AutoTate && n <= static_cast<size_t>(settings_.AutoTateChars)) ||
         (settings_.TateReplace && n <= 3))) {
        if (settings_.TateReplace && (n == 2 || n == 3)) {
            char16_t three[3] = {units[0], units[1], n == 3 ? units[2] : u'\0'};
            compose::FoldExclamationPair(three, static_cast<int>(n));
            std::copy(three, three + n, units.begin());
        }
        MakeRequestedFlush();
        if (CanJoin()) Join(units);
        joined = true;
    }
}

void ReadingWalk::ReadMarkup(const compose::TextRun& run, std::u16string_view units, int dashState) {
    // Inside a dash-line block markup is not read, as the renderer has it.
    if (dashState == 2) return;
    const bool marker = afterMarker_;
    if (units.size() == 1 && (units[0] == u'〔' || units[0] == u'〕')) return; // the walk switches combining
    if (units == u"｜") {
        explicitBase_ = true;
        RequestFlush();
        return;
    }
    if (units.starts_with(u"《")) {
        Ruby(units);
        return;
    }
    if (units.size() == 2 && IsSoundMark(units[1])) {
        // A character with a sound mark reads as both (in either writing direction: nothing may be lost).
        if (lastText_ && (lastText_->flags & (kEmphasis | kSideLine))) RequestFlush();
        MakeRequestedFlush();
        if (CanJoin()) Join(units);
        lastText_ = &run;
        lastTextUnits_ = units;
        quotedSince_ = false;
        return;
    }
    const bool note = units.starts_with(u"［＃") && units.ends_with(u"］");
    if (!note) return;
    if (marker) {
        GaijiNote(units);
    } else if (IsKaeriten(units) || IsOkurigana(units)) {
        if (!explicitBase_) RequestFlush();
    } else if (units == u"［＃縦中横］") {
        if (vertical_) piece_.clear();
    } else if (units == u"［＃縦中横終わり］") {
        if (vertical_ && (carried_.rangeState & RS::TateChuYoko)) {
            MakeRequestedFlush();
            if (CanJoin()) Join(piece_);
            piece_.clear();
            carried_.rangeState &= ~RS::TateChuYoko;
        }
    } else {
        std::u16string_view x, rest;
        if (QuotedTarget(units, x, rest) && lastText_) QuotedNote(run, x, rest);
    }
}

void ReadingWalk::GaijiNote(std::u16string_view note) {
    std::u16string c;
    if (!text::ResolveGaijiNote(note, c)) return;
    MakeRequestedFlush();
    if (vertical_ && (carried_.rangeState & RS::TateChuYoko))
        Collect(c);
    else if (CanJoin())
        Join(c);
}

void ReadingWalk::QuotedNote(const compose::TextRun& run, std::u16string_view x, std::u16string_view rest) {
    if (lastText_->flags & (kEmphasis | kSideLine)) RequestFlush();
    const bool passedOver = (lastText_->flags & kQuotedTarget) && !(call_.level != 0 && startReached_);
    const bool upright = rest == u"縦中横" || rest == u"横組み";
    if (upright && (vertical_ || !passedOver)) {
        if (vertical_ && CanJoin()) Join(x);
        quotedSince_ = true;
        return;
    }
    int level = upright ? 0 : StyleLevel(rest, carried_.rangeState);
    if (level == 0) {
        // Any other note on a target passed over for it (a heading, small writing, 横組み in horizontal
        // writing) speaks X as written: its text would be lost otherwise.
        if (!passedOver) return;
        level = 1;
    }
    quotedSince_ = true;
    if (vertical_ && (carried_.rangeState & RS::TateChuYoko)) return;
    if (call_.level == 0 && remembered_) {
        // The piece holds a ruby: a walk of its own reads it, ruby and all.
        Flush();
        ReadingLineCall nested = call_;
        render::CarriedValues copy = initial_;
        nested.carried = &copy;
        nested.level = level;
        nested.startRun = remembered_;
        nested.stopRun = &run;
        int32_t caption = call_.caption ? *call_.caption : 0;
        nested.caption = &caption;
        remembered_ = nullptr;
        ReadingWalk walk(line_, nested, map_, out_);
        walk.Run();
        return;
    }
    // As many of X's characters as its target run holds.
    const std::u16string_view target = x.substr(x.size() - std::min(x.size(), lastTextUnits_.size()));
    if (!CanJoin()) return;
    if (flushRequested_) {
        MakeRequestedFlush();
        Join(target);
        skipFlush_ = true;
    } else {
        Join(target);
    }
}

size_t ReadingWalk::FindBase() const {
    if (explicitBase_) return segment_.size();
    if (segment_.empty() || !lastText_) return 0;
    const Typing typing(segment_);
    if (!typing.ok) return 0;
    size_t i = segment_.size() - 1;
    int current = typing.Alone(i);
    if (current == 0) return 0;
    size_t length = 1;
    while (i > 0) {
        --i;
        const int t = typing.Alone(i);
        // A mark joins the characters before it: 々 after 人 reads as one base.
        if (t == 9)
            current = 9;
        else if (current == 9 && (t == 1 || t == 2))
            current = t;
        if (t != current) break;
        ++length;
    }
    return length;
}

void ReadingWalk::Ruby(std::u16string_view units) {
    size_t close = units.find(u'》');
    if (close == std::u16string_view::npos) close = units.size();
    const std::u16string reading = text::StripAnnotations(units.substr(1, close - 1), true);
    bool passOver = false;
    if (call_.level == 0 && lastText_ && (lastText_->flags & kQuotedTarget) && !quotedSince_) {
        if (!remembered_) remembered_ = lastText_;
        passOver = true;
    } else if (call_.level != 0 && !startReached_) {
        passOver = true;
    }
    if (!passOver) {
        const size_t base = FindBase();
        if (base > 0) {
            map_.Learn(std::u16string_view(segment_).substr(segment_.size() - base), reading);
            baseLength_ = base;
            reading_ = reading;
        }
    }
    RequestFlush();
    explicitBase_ = false;
}

} // namespace

void ReadingWordMap::Learn(std::u16string_view base, std::u16string_view reading) {
    words_.insert_or_assign(std::u16string(base), std::u16string(reading));
    longest_ = std::max(longest_, base.size());
}

std::u16string_view ReadingWordMap::Find(std::u16string_view base) const {
    if (base.empty() || base.size() > longest_) return {};
    auto it = words_.find(base);
    return it == words_.end() ? std::u16string_view() : std::u16string_view(it->second);
}

void AppendLineReadingText(const compose::DisplayLine& line, const ReadingLineCall& call, ReadingWordMap& map,
                           ReadingPageText& out) {
    if (!call.settings || !call.carried) return;
    ReadingWalk walk(line, call, map, out);
    walk.Run();
}

void FlushReadingSegment(ReadingWordMap& map, std::u16string_view segment, ReadingPageText& out,
                         size_t baseLength, std::u16string_view reading) {
    if (segment.empty()) return; // a waiting reading keeps waiting
    if (reading.empty()) {
        AppendReadingWords(map, segment, out);
        return;
    }
    const size_t keep = segment.size() - std::min(baseLength, segment.size());
    if (keep > 0) AppendReadingWords(map, segment.substr(0, keep), out);
    out.Append(reading);
}

void AppendReadingWords(ReadingWordMap& map, std::u16string_view text, ReadingPageText& out) {
    if (text.empty()) return;
    const Typing typing(text);
    if (!typing.ok) return;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (start < text.size() && typing.Alone(start) != 1)
            ++start;
        out.Append(text.substr(i, start - i));
        if (start >= text.size()) break;
        size_t end = start + 1;
        while (end < text.size()) {
            const int t = typing.Alone(end);
            if (t != 1 && t != 9) break;
            ++end;
        }
        ReplaceWordsByReading(map, text, start, end, out);
        i = end;
    }
}

void ReplaceWordsByReading(const ReadingWordMap& map, std::u16string_view text, size_t start, size_t end,
                           ReadingPageText& out) {
    end = std::min(end, text.size());
    // No base is longer than the longest one learnt: longer candidates are never looked up.
    const size_t longest = map.LongestBase();
    while (start < end) {
        size_t candidate = std::min(end, start + longest);
        bool found = false;
        for (; candidate > start; --candidate) {
            const std::u16string_view reading = map.Find(text.substr(start, candidate - start));
            if (!reading.empty()) {
                out.Append(reading);
                start = candidate;
                found = true;
                break;
            }
        }
        if (!found) {
            out.Append(text.substr(start, 1));
            ++start;
        }
    }
}

} // namespace geometry
