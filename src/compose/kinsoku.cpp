/*
 * Chooses where a row that has run past its limit is broken, and marks the choice in the cells.
 * FindWordBreak starts at the overflowing cell and steps the candidate back pass by pass: tabs,
 * plain spaces and Latin-like words are settled there, while other text goes to ApplyKinsokuBreak,
 * which either finishes the break or moves the candidate back for another pass. Both share a
 * running sum of the advances taken off the row, from which its slack is measured. When a break is
 * made, the candidate is left on the first cell of the next row.
 */
#include "compose/kinsoku.h"

#include <cmath>

namespace compose {
namespace {

namespace F = CharCellFlags;
namespace St = CharCellStyle;

constexpr uint32_t kSmallSide = St::SmallRight | St::SmallLeft;
constexpr uint32_t kNotLatinLike = 0x3C0D0084; // gaiji, hidden, tate-chu-yoko, styled target, warichu rows

bool Visible(const CharCell& c) {
    return c.advance != 0;
}
bool Hidden(const CharCell& c) {
    return c.flags & F::Hidden;
}
bool Attached(const CharCell& c) { // kaeriten, okurigana or small side text
    return (c.flags & (F::KaeriTen | F::Okurigana)) || (c.styleFlags & kSmallSide);
}
bool IsLineEnd(char16_t u) {
    return u == u'\r' || u == u'\n';
}
bool IsSpace(char16_t u) {
    return u == 0x20 || u == 0x3000;
}
bool IsTargetKind(uint16_t code) {
    return code == kTargetBold || code == kTargetLarger || code == kTargetSmaller || code == kTargetItalic ||
           code == kTargetRomanNumeral;
}
// Room left in the row, cut toward zero; negative when the row ends past the limit, so 400 against
// 410.5 gives -10.
int16_t Slack(float limit, float after) {
    return static_cast<int16_t>(std::trunc(limit - after));
}

struct Breaker {
    const WorkBuffer& buf;
    int n;
    float p;
    float limit;
    int s;
    CellArray& cells;
    const settings::WindowSettings& ws;

    bool Check() const { return ws.KinsokuCheck == 1; }
    bool InT(int k) const { return InKinsokuList(ws.KinsokuT, buf[k]); }
    bool InB(int k) const { return InKinsokuList(ws.KinsokuB, buf[k]); }
    bool InH(int k) const { return InKinsokuList(ws.KinsokuH, buf[k]); }
    // A cell counts as listed only with KinsokuCheck, and not when it is hidden markup.
    bool Listed(int k, const char16_t (&list)[128]) const {
        const CharCell& c = cells[k];
        if (!Check() || ((c.flags & F::Hidden) && !(c.flags & F::GaijiNamed))) return false;
        return InKinsokuList(list, buf[k]);
    }
    void Flag(int k, uint32_t flag, int16_t slack) {
        cells[k].flags |= flag;
        cells[k].slack = slack;
    }
    // Scans back from k over spaces and invisible cells while k > s, adding advances to d.
    int PassSpaces(int k, float& d) const {
        // Cell s is not tested, so the result may itself be a space. The returned cell's advance
        // is left out of d, because the next pass adds it if that cell becomes the candidate.
        while (k > s && (IsSpace(buf[k]) || !Visible(cells[k]))) {
            d += cells[k].advance;
            --k;
        }
        return k;
    }
};

} // namespace

// The list ends at its first zero or after 128 units, so a zero unit never matches.
bool InKinsokuList(const char16_t (&list)[128], char16_t u) {
    for (char16_t l : list) {
        if (l == 0) return false;
        if (l == u) return true;
    }
    return false;
}

namespace {
// Both dashes share a kind, so a run that mixes them still counts as one.
int LeaderKind(char16_t u) {
    if (u == 0x2026) return 1;
    if (u == 0x2014 || u == 0x2015) return 2;
    return 0;
}
} // namespace

// Returns the first cell of the leader run that a row starting at next would cut. With three
// ellipses at 5 to 7, next 7 and rowStart 0, the answer is 5; with rowStart 5 it is -1, since
// moving the run down would empty the row.
int SplitLeaderRunStart(const WorkBuffer& buffer, const CellArray& cells, int next, int rowStart) {
    if (next <= rowStart || next >= static_cast<int>(kCellCapacity)) return -1;
    const int kind = LeaderKind(buffer[next]);
    if (kind == 0 || !Visible(cells[next])) return -1;
    int k = next - 1;
    while (k >= rowStart && !Visible(cells[k]))
        --k;
    if (k < rowStart || LeaderKind(buffer[k]) != kind) return -1;
    while (k - 1 >= rowStart && LeaderKind(buffer[k - 1]) == kind)
        --k;
    return k > rowStart ? k : -1;
}

// Finds the nearest cell before index that a row can end with, or -1. Zero-width cells of
// tate-chu-yoko, styled targets and hidden markup are passed over, but a target-kind code or a
// group end outside tate-chu-yoko stops the scan even without width.
int StepBackOverUnbreakable(int index, int rowStart, const CellArray& cells) {
    for (int k = index - 1; k >= rowStart && k >= 0; --k) {
        const CharCell& c = cells[k];
        if (!(c.flags & (F::TateChuYoko | F::StyledTarget | F::Hidden))) return k;
        if ((c.flags & F::StyledTarget) && IsTargetKind(c.code)) return k;
        if ((c.flags & F::GroupEnd) && !(c.flags & F::TateChuYoko)) return k;
        if (Visible(c)) return k;
    }
    return -1;
}

// The steps run in order and the first that applies returns. When result is left untouched, the
// candidate has moved back to a cell whose advance the caller must still add to carried.
void ApplyKinsokuBreak(const WorkBuffer& buffer, int16_t count, float position, float limit,
                       int16_t* candidate, int16_t firstOverflow, int16_t rowStart, float* carried,
                       float overflowAdvance, int* result, CellArray& cells,
                       const settings::WindowSettings& ws) {
    Breaker b{buffer, count, position, limit, rowStart, cells, ws};
    const int s = rowStart, o = firstOverflow, n = count;
    int j = *candidate;
    float& d = *carried;
    auto slack = [&] { return Slack(limit, position - d); };
    auto next = [&](int k) {
        *candidate = static_cast<int16_t>(k);
        *result = kBreakMade;
    };
    // 1. A space before the candidate.
    if (j - 1 > s && buffer[j - 1] == 0x20 && Visible(cells[j - 1])) {
        // With the spaces taken off, k would end the row. If the lists forbid that, or forbid j to
        // start the next row, k becomes the candidate and goes down along with j.
        const int k = b.PassSpaces(j - 1, d);
        if (b.Check() && !Hidden(cells[k]) && b.InB(k)) {
            *candidate = static_cast<int16_t>(k);
            return;
        }
        if (j < n && b.Check() && !Hidden(cells[k]) && b.InT(j)) {
            *candidate = static_cast<int16_t>(k);
            return;
        }
        // d already holds the spaces' advances, so their width counts as free room in the slack.
        b.Flag(k, F::BreakBeforeSpaces, slack());
        cells[j - 1].flags |= F::SpacesEnd;
        next(j);
        return;
    }
    // 2. A cluster is never split.
    if (j > s && (cells[j].flags & F::ClusterEnd)) {
        int k = j;
        while (k >= s && !(cells[k].flags & F::ClusterStart))
            --k;
        if (k >= s && k - 1 > s && buffer[k - 1] == 0x20 && Visible(cells[k - 1])) {
            const int m = b.PassSpaces(k - 1, d);
            if (b.Check() && !Hidden(cells[m]) && b.InB(m)) {
                *candidate = static_cast<int16_t>(m);
                return;
            }
            b.Flag(m, F::BreakBeforeSpaces, slack());
            cells[k - 1].flags |= F::SpacesEnd;
            next(k);
            return;
        }
        if (k > s) {
            if (k - 2 >= s && b.Check() && !Hidden(cells[k - 1]) && b.InB(k - 1)) {
                *candidate = static_cast<int16_t>(k - 1);
                return;
            }
            b.Flag(k - 1, F::BreakAfter, slack());
            next(k);
            return;
        }
        // The cluster reaches back to the row's start, so moving it down would leave this row
        // empty; it stays, and the row ends after it.
        b.Flag(j, F::BreakAfter, 0);
        next(j + 1);
        return;
    }
    // 3. The prohibitions.
    bool bf = false;
    // Zero-width cells and attached side text do not decide whether the row may end here; the last
    // full cell before j does.
    for (int k = j - 1; k >= s; --k) {
        if (Visible(cells[k]) && !Attached(cells[k])) {
            bf = b.Listed(k, ws.KinsokuB);
            break;
        }
    }
    const bool attachedCandidate = j < n && Attached(cells[j]);
    // A leader that continues a run cannot begin a row either, whatever the lists say.
    const bool tj = (j < n && (b.Listed(j, ws.KinsokuT) || SplitLeaderRunStart(buffer, cells, j, s) >= 0)) ||
                    attachedCandidate;
    const bool hj = j < n && b.Listed(j, ws.KinsokuH);
    bool ta = false;
    // Finds the cell that would open the next row if j hung past the limit. If that one may not
    // start a row either, hanging j would not settle the break.
    for (int k = j + 1; k < n; ++k) {
        const CharCell& c = cells[k];
        if ((c.flags & F::ClusterStart) || IsLineEnd(buffer[k]) || (Visible(c) && !Attached(c))) {
            ta = b.Listed(k, ws.KinsokuT);
            break;
        }
    }
    if (((tj && hj) || attachedCandidate) && !bf && !ta) {
        int end = j;
        // Zero-width and attached cells after j take its row, and the break moves on to a
        // zero-width group end so that it stays with its text.
        for (int k = j + 1; k < n; ++k) {
            const CharCell& c = cells[k];
            if (IsLineEnd(buffer[k]) || (Visible(c) && !Attached(c))) break;
            cells[k].row = cells[j].row;
            if ((c.flags & F::GroupEnd) && !Visible(c)) end = k;
        }
        // With Oikomigumi at 1 the overhang is kept as negative slack: limit 400, text up to 390
        // and a candidate 20 wide give -10.
        const int16_t sl = ws.Oikomigumi == 1 ? Slack(limit, position - d + cells[end].advance) : 0;
        b.Flag(end, F::BreakAfter, sl);
        *candidate = static_cast<int16_t>(end + 1);
        *result = kBreakHanging;
        return;
    }
    if (tj || bf) {
        // Limits how far the prohibitions can shorten a row. With o at 10 and all cells visible, a
        // forbidden candidate at 7 has three cells up to o and still steps back; at 6 there are
        // four, so the row is cut before o after all.
        int visible = 0;
        for (int k = j; k < o; ++k) {
            if (Visible(cells[k]) && !Attached(cells[k])) ++visible;
        }
        if (!(j < o && visible > 3) && j > s) {
            int c = j - 1;
            while (c > s && !Visible(cells[c]))
                --c;
            *candidate = static_cast<int16_t>(c);
            return; // another pass
        }
        // d also holds cells that now stay in the row, so only the overflowing cell's advance is
        // taken off.
        b.Flag(o - 1, F::BreakAfter, Slack(limit, position - overflowAdvance));
        next(o);
        return;
    }
    // Plain break before the candidate.
    int h = j;
    // Zero-width cells belong to no visible place of their own, so the break is sought from the
    // next visible cell, or from the last cell when none follows.
    if (h < n && !Visible(cells[h])) {
        while (h < n && !Visible(cells[h]))
            ++h;
        if (h >= n) h = n - 1;
    }
    if (cells[h].flags & F::InlineImage) {
        const int c = StepBackOverUnbreakable(h, s, cells);
        // With nothing before the image to break after, the image stays and the row ends behind
        // it.
        const int flagged = c < 0 ? h : c;
        b.Flag(flagged, F::BreakAfter, slack());
        next(flagged + 1);
        return;
    }
    if (h - 1 > s) {
        int c;
        // For a backward style, the first loop finds the nearest run of styled target cells and
        // the second passes over it, so the break falls before the whole run.
        if (cells[h].styleFlags & St::BackwardApplied) {
            c = -1;
            int k = h - 1;
            while (k >= s && !((cells[k].flags & F::StyledTarget) && !IsTargetKind(cells[k].code)))
                --k;
            if (k >= s) {
                while (k >= s && (cells[k].flags & F::StyledTarget) && !IsTargetKind(cells[k].code))
                    --k;
                c = k >= s ? k : -1;
            }
        } else {
            c = StepBackOverUnbreakable(h, s, cells);
        }
        if (c >= s) {
            // These units combine with the one before them, so the break moves back one cell and c
            // goes down together with its mark.
            if (c + 1 < n && c - 1 >= s &&
                (buffer[c + 1] == 0x3099 || buffer[c + 1] == 0x309A || buffer[c + 1] == 0x0E33)) {
                b.Flag(c - 1, F::BreakAfter, slack());
                next(c);
                return;
            }
            // Moves forward over the zero-width markup up to TcyEnd, so that the closing cells
            // stay in the row of their group.
            if ((cells[c].flags & F::TateChuYoko) && !(cells[c].flags & F::StyledTarget) && c + 1 < n) {
                ++c;
                while (c + 1 < n && Hidden(cells[c]) && !(cells[c].styleFlags & St::TcyEnd) &&
                       !Visible(cells[c]))
                    ++c;
            }
            b.Flag(c, F::BreakAfter, (cells[c].styleFlags & St::RubyClose) ? int16_t{0} : slack());
            next(c + 1);
            return;
        }
        // No earlier cell can end the row, so it ends after h. A warichu start also keeps the
        // zero-width and attached cells that follow it.
        int last = h;
        if (cells[h].styleFlags & St::WarichuStart) {
            for (int k = h + 1; k < n; ++k) {
                const CharCell& cc = cells[k];
                if ((cc.flags & F::ClusterStart) || IsLineEnd(buffer[k])) break;
                if (Visible(cc) && !Attached(cc)) break;
                cells[k].row = cells[h].row;
                cells[k].slack = 0;
                last = k;
            }
        }
        b.Flag(last, F::BreakAfter, slack());
        next(last + 1);
        return;
    }
    // h is the row's first or second cell here. Breaking after s leaves at least one cell in the
    // row, so the next row starts further on.
    b.Flag(s, F::BreakAfter, slack());
    next(s + 1);
}

// On entry the candidate is the overflowing cell and position includes its advance. kBreakNone
// means that only spaces before a line end ran over.
int FindWordBreak(const WorkBuffer& buffer, int16_t count, float position, float limit, int16_t* candidate,
                  int16_t rowStart, CellArray& cells, const settings::WindowSettings& ws) {
    Breaker b{buffer, count, position, limit, rowStart, cells, ws};
    const int s = rowStart, n = count, o = *candidate;
    float d = 0;
    const float overflowAdvance = cells[o].advance;
    // Every pass moves the candidate back; the guard only stops a malformed cell array.
    for (int pass = 0; pass <= n + 8; ++pass) {
        const int e = *candidate;
        if (e < 0 || e >= n) break;
        // The candidate's advance comes off here, once per pass, which is why steps back leave it
        // out of d.
        d += cells[e].advance;
        const char16_t u = buffer[e];
        int result = 0;
        if (u == u'\t') {
            if (e - 1 >= 0) b.Flag(e - 1, F::BreakAfter, 0);
            *candidate = static_cast<int16_t>(e);
            return kBreakMade;
        }
        if (!IsSpace(u)) {
            // The gap from 0x2024 to 0x2026 keeps dot leaders out of words; they follow the
            // character rules.
            const bool latin = (u < 0x2024 || (u >= 0x2027 && u <= 0x2E7F)) &&
                               !(cells[e].flags & kNotLatinLike) && !(cells[e].styleFlags & kSmallSide);
            if (latin) {
                enum { None, Hyphen, Script, Space } kind = None;
                int k = e - 1;
                float dp = d;
                // Looks back for the boundary before the word. dp sums what leaves the row: a
                // space is added to it, but a hyphen or script character is not, since it stays at
                // the row's end.
                for (; k >= s; --k) {
                    const bool vis = Visible(cells[k]);
                    if (vis && buffer[k] == u'-') {
                        kind = Hyphen;
                        break;
                    }
                    if (vis && (buffer[k] >= 0x2E80 || (buffer[k] >= 0x2024 && buffer[k] <= 0x2026))) {
                        kind = Script;
                        break;
                    }
                    dp += cells[k].advance;
                    if (vis && buffer[k] == 0x20) {
                        kind = Space;
                        break;
                    }
                }
                int q = -1;
                for (int m = k - 1; m >= s; --m) {
                    if (Visible(cells[m]) && buffer[m] != 0x20) {
                        q = m;
                        break;
                    }
                    if (kind == Space || kind == None) dp += cells[m].advance;
                }
                // g tells whether an earlier space or hyphen has text before it. Without one, the
                // space and hyphen cases ignore the prohibitions, as no other such boundary is
                // left to try.
                bool g = false;
                if (q >= 0) {
                    for (int m = q - 1; m > s && !g; --m) {
                        if (Visible(cells[m]) && (buffer[m] == 0x20 || buffer[m] == u'-')) {
                            for (int m2 = m - 1; m2 >= s; --m2) {
                                if (Visible(cells[m2]) && buffer[m2] != 0x20 && buffer[m2] != u'-') {
                                    g = true;
                                    break;
                                }
                            }
                        }
                    }
                }
                // For "ab cd" with cells 10 wide, limit 45 and the overflow at "d", position is 50
                // and dp is 30 (d, c and the space). The row ends at 20 with slack 25, and the
                // next starts at "c".
                const int16_t h = Slack(limit, position - dp);
                const bool nextT = k + 1 < n && !Hidden(cells[k + 1]) && b.InT(k + 1);
                if (kind == Space && q >= 0) {
                    if (g && b.Check() && (nextT || (q > s && !Hidden(cells[q]) && b.InB(q)))) {
                        *candidate = static_cast<int16_t>(q);
                        d = dp;
                        continue;
                    }
                    b.Flag(q, F::BreakBeforeSpaces, h);
                    cells[k].flags |= F::SpacesEnd;
                    *candidate = static_cast<int16_t>(k + 1);
                    return kBreakMade;
                }
                if (kind == Hyphen) {
                    if (g && q >= 0 && b.Check() && (nextT || (q > s && !Hidden(cells[q]) && b.InB(q)))) {
                        *candidate = static_cast<int16_t>(q);
                        d = dp;
                        continue;
                    }
                    b.Flag(k, F::BreakAfter, h);
                    *candidate = static_cast<int16_t>(k + 1);
                    return kBreakMade;
                }
                // No earlier boundary is asked for here, because the next pass can judge the
                // script character k by the character rules.
                if (kind == Script && k + 1 < n && !Hidden(cells[k + 1])) {
                    if (b.Check() && (b.InT(k + 1) || (!Hidden(cells[k]) && b.InB(k)))) {
                        *candidate = static_cast<int16_t>(k);
                        d = dp;
                        continue;
                    }
                    b.Flag(k, F::BreakAfter, h);
                    *candidate = static_cast<int16_t>(k + 1);
                    return kBreakMade;
                }
            }
            // Words without a usable boundary also come here and are split like other text. The
            // scan above summed into dp, so d is still right for this candidate.
            ApplyKinsokuBreak(buffer, count, position, limit, candidate, static_cast<int16_t>(o), rowStart,
                              &d, overflowAdvance, &result, cells, ws);
            if (result) return result;
            continue;
        }
        // Plain spaces may run past the limit, so the whole run stays in this row; boxed,
        // side-lined or emphasized ones are handled as characters.
        if (!(cells[e].flags & (F::Boxed | F::SideLine | F::Emphasis))) {
            int last = e;
            while (last + 1 < n && IsSpace(buffer[last + 1]) && !(cells[last + 1].flags & F::StyledTarget)) {
                ++last;
                cells[last].row = cells[e].row;
                cells[last].slack = 0;
            }
            if (last + 1 < n && IsLineEnd(buffer[last + 1])) {
                *candidate = static_cast<int16_t>(last);
                return kBreakNone;
            }
            const int t = last + 1;
            const int k = b.PassSpaces(e - 1, d);
            // Steps back to k when it may not end the row or t may not start the next, unless k is
            // just a space or zero-width cell at the row's start, where nothing earlier remains.
            if ((k > s || (k == s && Visible(cells[k]) && !IsSpace(buffer[k]))) &&
                ((!Hidden(cells[k]) && b.InB(k)) || (t < n && !Hidden(cells[t]) && b.InT(t))) && k != e) {
                *candidate = static_cast<int16_t>(k);
                continue;
            }
            // k falls below s when the candidate space itself opens the row; the flag then goes on
            // s.
            b.Flag(k < s ? s : k, F::BreakBeforeSpaces, Slack(limit, position - d));
            cells[t - 1].flags |= F::SpacesEnd;
            *candidate = static_cast<int16_t>(t);
            return kBreakMade;
        }
        ApplyKinsokuBreak(buffer, count, position, limit, candidate, static_cast<int16_t>(o), rowStart, &d,
                          overflowAdvance, &result, cells, ws);
        if (result) return result;
    }
    // No legal place: cut before the overflowing cell.
    if (o - 1 >= 0) b.Flag(o - 1, F::BreakAfter, Slack(limit, position - overflowAdvance));
    *candidate = static_cast<int16_t>(o);
    return kBreakMade;
}

} // namespace compose
