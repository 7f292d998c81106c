/*
 * Walks the cells of a line once and gathers them into the current run until a flag, a tab, a line
 * end or a change of attributes ends it; the run then gets its level, font set, flags and space.
 * Slack that falls due at the end of a segment, a stretch of one row between tabs, is spread back
 * over the segment's earlier runs. The chain hangs on the line, which keeps its first run object
 * from one composition to the next. TrimUnfinishedRow is a separate pass over a chain already
 * built.
 */
#include "compose/line_runs.h"

#include <cmath>
#include <utility>
#include <vector>

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;

// Covers the hidden, gaiji, emphasis, side-line, boxed, tate-chu-yoko and sideways bits among
// others, but not Body or JoinedEmoji: a change in those two alone does not end a run.
constexpr uint32_t kRunMask = 0xFC2D84C5; // flags that must agree within a run
constexpr uint32_t kCloseMask =
    F::BreakBeforeSpaces | F::SpacesEnd | F::BreakAfter | F::GroupEnd | F::ClusterEnd;
constexpr uint32_t kGaiji = F::GaijiUnicode | F::GaijiNamed | F::GaijiPlane1 | F::GaijiPlane2;

// Wraps to stay within int8_t: row 1 gives 0, row 128 gives 127, row 129 gives 0 again.
// Neighbouring rows still differ, and that difference is how the metrics tell rows apart.
int8_t LevelOf(int16_t row) {
    return static_cast<int8_t>((row - 1) % 128);
}

bool Eligible(uint16_t flags) {
    const uint16_t k = flags & 0x210;
    return k == 0 || k == 0x210;
}

int16_t AwayFromZero(double v) {
    v = v >= 0 ? v + 0.99999999 : v - 0.99999999;
    return static_cast<int16_t>(std::trunc(v));
}

// What ended the run: A a tab after it, B a line end after it, C a closing flag on its last cell,
// D a script break or a change of flags, E the end of the cells. The rule decides where the space
// and the hidden bit come from.
enum Rule { A, B, C, D, E };

class RunBuilder {
public:
    RunBuilder(DisplayLine& line, int n, const CellArray& cells, const fonts::FontSetList& fontSets,
               bool searchBits)
        : line_(line), n_(n), cells_(cells), fontSets_(fontSets), searchBits_(searchBits) {}

    void Run();

private:
    void Append() {
        cur_->next = std::make_unique<TextRun>();
        cur_ = cur_->next.get();
        gathered_ = 0;
        slackSum_ = 0;
        advance_ = 0;
    }
    void Gather(const CharCell& c) {
        ++gathered_;
        slackSum_ += c.slack;
        advance_ += c.advance;
    }
    void Close(int last, Rule rule, float segTotal, int segStart);
    // Hands amount out over the segment's earlier runs; returns what the closing run keeps.
    int Distribute(int amount, float segTotal, int current, int segStart, bool lineEnd);
    // Belongs between Close and Append: Close leaves advance_ standing for it, and Append moves
    // cur_ on.
    void EndSegmentRun() {
        seg_.emplace_back(cur_, advance_);
        advance_ = 0;
    }

    DisplayLine& line_;
    const int n_;
    const CellArray& cells_;
    const fonts::FontSetList& fontSets_;
    bool searchBits_ = false;
    TextRun* cur_ = nullptr;
    int gathered_ = 0;
    int slackSum_ = 0;
    float advance_ = 0;
    std::vector<std::pair<TextRun*, float>> seg_; // earlier runs of the segment with their advances
};

// Shares go by advance, leaving out m, the segment's last cell that has one. With amount 9,
// segment total 100, m 10 and earlier runs of 40 and 30, these get 9*40/90 = 4 and 9*30/90 = 3,
// and the closing run keeps 2. Space set earlier on those runs is overwritten.
int RunBuilder::Distribute(int amount, float segTotal, int current, int segStart, bool lineEnd) {
    float m = 0;
    for (int k = current; k >= segStart; --k) {
        if (cells_[k].advance > 0) {
            m = cells_[k].advance;
            break;
        }
    }
    const double t = segTotal;
    int handed = 0;
    double seen = 0;
    for (auto& [run, a] : seg_) {
        const bool eligible = a > 0 && Eligible(run->flags);
        if (lineEnd) seen += a;
        if (!eligible) continue;
        if (!lineEnd) seen += a;
        if (amount >= 0 ? handed >= amount : handed <= amount) continue;
        double share;
        // The equal case comes first to avoid dividing by zero. Once the sum so far reaches the
        // total, this run itself holds the cell m, so m comes off its advance.
        if (t == m)
            share = amount;
        else if (t > seen)
            share = amount * static_cast<double>(a) / (t - m);
        else
            share = (a - m) * static_cast<double>(amount) / (t - m);
        const int16_t s = AwayFromZero(share);
        run->space = s;
        // Shares are rounded up, so their sum can pass the amount: for 10, shares of 4.4 and 5.6
        // become 5 and 6, and the second is cut to 5.
        const bool passes = amount >= 0 ? handed + s > amount : handed + s < amount;
        if (passes) {
            run->space = static_cast<int16_t>(amount - handed);
            handed = amount;
        } else {
            handed += s;
        }
    }
    return amount - handed;
}

void RunBuilder::Close(int last, Rule rule, float segTotal, int segStart) {
    const CharCell& c = cells_[last];
    TextRun& r = *cur_;
    r.level = LevelOf(c.row);
    r.targetStyle = 0;
    r.fontSet = RunFontSet(fontSets_, c.fontKey);
    r.count = static_cast<int16_t>(gathered_);
    uint16_t flags = 0;
    if ((rule == A || rule == B || rule == C) && (c.flags & F::GroupEnd)) flags |= 0x40;
    if (rule == E && (c.flags & F::Hidden)) flags |= 0x40;
    if (rule != D && (c.flags & F::JoinedEmoji)) flags |= 0x210;
    int space = 0;
    bool image = false;
    if ((rule == A || rule == B) && (c.flags & F::InlineImage)) image = true;
    // The value goes into bits 11-15: emphasis with value 3 gives 0x1880.
    if (c.flags & F::Emphasis) flags |= static_cast<uint16_t>(0x80 | (c.value << 11));
    if (c.flags & F::SideLine) flags |= static_cast<uint16_t>(0x100 | (c.value << 11));
    if (c.flags & (F::Boxed | F::WarichuRow2)) flags |= 0x400;
    if (c.flags & kGaiji) flags |= 0x2;
    const bool tcy = c.flags & F::TateChuYoko, styled = c.flags & F::StyledTarget;
    auto targetStyle = [&](bool both) {
        if (c.code == kTargetLarger) {
            if (both) flags |= 0x4;
            r.targetStyle = static_cast<uint8_t>((c.step & 0xFF) | 0x80);
        } else if (c.code == kTargetSmaller) {
            if (both) flags |= 0x4;
            r.targetStyle = static_cast<uint8_t>((c.step & 0xFF) | 0x40);
        } else if (c.code == kTargetItalic) {
            if (both) flags |= 0x4;
            r.targetStyle |= 0x20;
        }
    };
    if (tcy && styled) {
        flags |= 0xF800;
        if (!searchBits_) {
            if (c.code == kTargetBold) flags |= 0x214;
            targetStyle(true);
        }
    } else if (tcy || styled) {
        flags |= 0x4;
        if (c.code == kTargetRomanNumeral) flags |= 0x14;
        if (c.code == kTargetBold) flags |= 0x210;
        targetStyle(false);
    } else if (c.flags & F::Sideways) {
        flags |= 0x20;
    }
    switch (rule) {
    case A:
        space = 0;
        break;
    case B:
        space = slackSum_;
        break;
    case C:
        space = c.slack;
        break;
    case D:
        space = slackSum_;
        break; // c's slack is already in the sum
    case E:
        space = slackSum_;
        break;
    }
    if (image) {
        flags |= 0x200;
        space = c.value;
    }
    r.flags = flags;
    const bool distribute =
        !seg_.empty() && ((rule == C && (c.flags & (F::BreakBeforeSpaces | F::BreakAfter))) || rule == E);
    if (distribute) space = Distribute(space, segTotal, last, segStart, false);
    // Comes after Distribute, which needs the slack; a picture size put into space earlier would
    // be handed out over the other runs.
    if ((rule == C || rule == E) && (c.flags & F::InlineImage)) {
        r.flags |= 0x200;
        space = c.value;
    }
    r.space = static_cast<int16_t>(space);
    gathered_ = 0;
    slackSum_ = 0;
}

void RunBuilder::Run() {
    if (!line_.firstRun) line_.firstRun = std::make_unique<TextRun>();
    DropChain(line_.firstRun->next);
    cur_ = line_.firstRun.get();
    if (n_ <= 0) return;
    cur_->count = cur_->space = 0;
    cur_->flags = 0;
    cur_->targetStyle = 0;
    cur_->level = 0;
    cur_->fontSet = nullptr;
    float segTotal = 0;
    int segStart = 0;
    int i = 0;
    for (; i < n_; ++i) {
        const CharCell& c = cells_[i];
        // A row change starts a new segment, so slack is not spread into the row above. It does
        // not end the run; that is up to the flags of the row's last cell.
        if (i > 0 && c.row != cells_[i - 1].row) {
            segTotal = 0;
            segStart = i;
            seg_.clear();
        }
        // A tab is a run of its own with its slack as space, and the segment starts anew behind
        // it. The run closed before it gets space 0.
        if (c.flags & F::Tab) {
            segTotal = 0;
            if (gathered_) {
                Close(i - 1, A, segTotal, segStart);
                Append();
            }
            seg_.clear();
            TextRun& r = *cur_;
            r.level = LevelOf(c.row);
            r.targetStyle = 0;
            r.space = c.slack;
            r.fontSet = RunFontSet(fontSets_, c.fontKey);
            r.count = 1;
            r.flags = 0x10;
            segStart = i + 1;
            if (i + 1 < n_) Append();
            continue;
        }
        segTotal += c.advance;
        const bool lineEnd = (c.styleFlags & (St::CarriageReturn | St::LineFeed)) != 0;
        if (lineEnd) {
            if (gathered_) {
                Close(i - 1, B, segTotal, segStart);
                EndSegmentRun();
                Append();
            }
            TextRun& r = *cur_;
            r.level = LevelOf(c.row);
            r.targetStyle = 0;
            int space = c.slack;
            // Only negative slack is spread here: -6 goes to the earlier runs, while a positive
            // slack stays on the line-end run.
            if (space < 0 && !seg_.empty()) space = Distribute(space, segTotal, i, segStart, true);
            r.space = static_cast<int16_t>(space);
            r.fontSet = RunFontSet(fontSets_, c.fontKey);
            r.flags = 0x8;
            const bool crlf = (c.styleFlags & St::CarriageReturn) && i + 1 < n_ &&
                              (cells_[i + 1].styleFlags & St::LineFeed);
            // CR LF makes one run of two cells, so the metrics step over both characters.
            r.count = crlf ? 2 : 1;
            i += crlf ? 2 : 1;
            gathered_ = 0;
            break;
        }
        if (c.flags & kCloseMask) {
            Gather(c);
            Close(i, C, segTotal, segStart);
            EndSegmentRun();
            if (i + 1 < n_) Append();
            continue;
        }
        // The last cell has no successor to compare with, so it stays gathered for the close after
        // the loop.
        if (i == n_ - 1) {
            Gather(c);
            continue;
        }
        if ((c.flags & F::ScriptBreak) || ((c.flags ^ cells_[i + 1].flags) & kRunMask)) {
            Gather(c);
            Close(i, D, segTotal, segStart);
            EndSegmentRun();
            Append();
            continue;
        }
        Gather(c);
    }
    if (gathered_) Close(std::min(i, n_) - 1, E, segTotal, segStart);
    // Bit 0x1 tells ComputeLineMetrics that the text ends here and keeps TrimUnfinishedRow from
    // dropping the row.
    if (cells_[n_ - 1].styleFlags & St::TextEnd) cur_->flags |= 0x1;
    DropChain(cur_->next);
}

} // namespace

fonts::FontSet* RunFontSet(const fonts::FontSetList& fontSets, fonts::FontSetKey key) {
    fonts::FontSet* set = fonts::FontSetByKey(fontSets, key);
    return set ? set : fontSets.current;
}

void BuildLineRuns(DisplayLine& line, int16_t count, const CellArray& cells,
                   const fonts::FontSetList& fontSets, bool searchBits) {
    RunBuilder builder(line, std::min<int>(count, kCellCapacity), cells, fontSets, searchBits);
    builder.Run();
}

void TrimUnfinishedRow(DisplayLine& line) {
    TextRun* cut = nullptr;
    TextRun* prev = nullptr;
    for (TextRun* r = line.firstRun.get(); r; r = r->next.get()) {
        // Moves on with each such row start, so it ends at the edge of the last row: with levels
        // 0, 1, 2 the runs of level 2 go.
        if (prev && r->level != prev->level && r->level > 0) cut = prev;
        if (r->flags & 0x1) cut = nullptr;
        prev = r;
    }
    if (cut) DropChain(cut->next);
}

} // namespace compose
