/*
 * Searches the laid-out text line by line for records whose fields meet the enabled column
 * conditions. SearchRecords clears the old marks, then WalkSearchUnits feeds text units to a
 * RecordExaminer, which cuts them into records and tests each one column by column. Fields are
 * marked through the HitRecorder as soon as they hold, and the examiner takes them back when a
 * later condition fails. The recorder and the examiner share the list of added ranges, so the
 * examiner must live through the whole walk. The view's current hit is read only afterwards.
 */
#include "pageview/record_search.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "compose/display_line.h"
#include "pageview/find_engine.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "pageview/search_numbers.h"
#include "pageview/search_pattern.h"
#include "pageview/search_walk.h"
#include "settings/app_settings.h"

namespace pageview {

namespace {

using compose::DisplayLine;
using compose::SelectionRange;
using AddedRanges = std::vector<std::pair<DisplayLine*, SelectionRange*>>;

bool IsLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Unlinks one range from its line, keeping the others.
void RemoveRange(DisplayLine& line, SelectionRange* range) {
    // Walks the owning links, not the nodes, so removing the first range needs no special case. A
    // range that is not in the list changes nothing.
    for (std::unique_ptr<SelectionRange>* link = &line.selectionRanges; *link; link = &(*link)->next) {
        if (link->get() != range) continue;
        // Keeps the range alive while its successor is spliced in; it is destroyed on return, so
        // no pointer to it may be used after this call.
        std::unique_ptr<SelectionRange> gone = std::move(*link);
        *link = std::move(gone->next);
        return;
    }
}

// Examines records one at a time, reusing one match slot and one list of added ranges. It holds
// references to the view, engine and recorder, which must outlive it.
class RecordExaminer {
public:
    RecordExaminer(PageView& view, const FindEngine& engine, HitRecorder& recorder)
        : view_(view), engine_(engine), cond_(engine.columns), recorder_(recorder) {
        // Patterns are rewritten once here, not per record. They keep the index of their condition
        // row, and disabled rows stay empty.
        for (size_t i = 0; i < cond_.regex.size(); ++i) {
            if (!cond_.regex[i].Enabled) continue;
            patterns_[i] =
                RewritePatternForCrlf(std::u16string_view(cond_.regex[i].RegexPattern.data()), true);
        }
        // From here on the ranges the recorder adds show up in added_, which is what lets Record
        // undo its own marks.
        recorder_.added = &added_;
    }
    ~RecordExaminer() {
        // The slot is reused by successive matches, so it is freed once, at the end. The
        // recorder's pointer is cleared because added_ dies with this object.
        if (slot_ && engine_.library.bRegfree) engine_.library.bRegfree(slot_);
        recorder_.added = nullptr;
    }

    bool AnyEnabled() const {
        for (const auto& r : cond_.regex)
            if (r.Enabled) return true;
        for (const auto& r : cond_.number)
            if (r.Enabled) return true;
        for (const auto& r : cond_.text)
            if (r.Enabled) return true;
        return false;
    }

    // Examines the unit's records that begin in its own area.
    void Unit(const SearchUnit& unit, int32_t& count) {
        const int32_t size = unit.Size();
        // A record may start only before ownEnd but is read up to the unit's full size, so one
        // that runs over the end of the area is still tested whole.
        for (int32_t rs = 0; rs < unit.ownEnd && rs < size;) {
            int32_t ce = rs;
            while (ce < size && !IsLineBreak(unit.At(ce)))
                ++ce;
            // ce ends the record's text before the line break, and re is where the next record
            // starts.
            const int32_t re = unit.LineEnd(ce);
            // Empty lines are skipped, so they are never counted.
            if (ce > rs) Record(unit, rs, ce, re, count);
            // Guards against a line end that does not advance, which would loop forever.
            if (re <= rs) break;
            rs = re;
        }
    }

private:
    // Tests the record [rs, ce) against the enabled rows from left to right and counts it when at
    // least one held and none failed. Otherwise the view is put back as it was on entry.
    void Record(const SearchUnit& unit, int32_t rs, int32_t ce, int32_t re, int32_t& count) {
        added_.clear();
        PageFrame* firstSelected = view_.firstSelectedPage;
        PageFrame* lastSelected = view_.lastSelectedPage;
        const int32_t length = ce - rs;
        bool holds = false, fails = false;
        // In a record of 8 characters column 8 can be tested and column 9 fails. This has to be
        // checked up front, because the loop below never reaches such a column and would silently
        // ignore the condition.
        auto tooFar = [&](int32_t column) { return column > length; };
        for (const auto& r : cond_.regex)
            if (r.Enabled && tooFar(r.Column)) fails = true;
        for (const auto& r : cond_.number)
            if (r.Enabled && tooFar(r.Column)) fails = true;
        for (const auto& r : cond_.text)
            if (r.Enabled && tooFar(r.Column)) fails = true;
        const char16_t* text = unit.buffer.text.data();
        for (int32_t j = rs; j < ce && !fails; ++j) {
            // Columns count from 1 at the record's start: with rs = 10, column 3 is index 12.
            const int32_t column = j - rs + 1;
            for (size_t i = 0; i < cond_.regex.size() && !fails; ++i) {
                const auto& r = cond_.regex[i];
                if (!r.Enabled || r.Column != column) continue;
                std::u16string message;
                // The target runs from the record's start up to re, not ce, so a pattern can also
                // see the line break. A library without boMatch counts as a failed condition.
                const int m = engine_.library.boMatch
                                  ? engine_.library.boMatch(patterns_[i].c_str(), u"m", text + rs, text + j,
                                                            text + re, 1, &slot_, &message)
                                  : -1;
                // The match must begin at the condition's column.
                if (m <= 0 || !slot_ || slot_->startp != text + j) {
                    fails = true;
                    break;
                }
                // An empty match still marks one character, and the mark never runs past the
                // unit's text.
                const int32_t n = std::min<int32_t>(
                    std::max<int32_t>(1, static_cast<int32_t>(slot_->endp - slot_->startp)), unit.Size() - j);
                // Marked before the later conditions are known, hence the undo at the end of this
                // method.
                recorder_.Add(view_, unit, j, n);
                holds = true;
            }
            // Shared by the number and text rows, which differ only in the comparison passed as
            // accepts.
            auto fields = [&](const auto& rows, auto&& accepts) {
                for (size_t i = 0; i < rows.size() && !fails; ++i) {
                    const auto& r = rows[i];
                    if (!r.Enabled || r.Column != column) continue;
                    // The field must lie inside the record. With 10 characters and column 8, a
                    // length of 3 ends exactly at the end and passes, while a length of 4 fails.
                    if (r.Length <= 0 || j + r.Length > ce) {
                        fails = true;
                        break;
                    }
                    const std::u16string_view field(text + j, static_cast<size_t>(r.Length));
                    if (!accepts(std::u16string_view(r.Value.data()), field, r.Operator)) {
                        fails = true;
                        break;
                    }
                    recorder_.Add(view_, unit, j, r.Length);
                    holds = true;
                }
            };
            fields(cond_.number, [](std::u16string_view value, std::u16string_view field, int op) {
                // A field that is not a decimal number fails its row whatever the operator, even
                // an unequal one.
                return IsDecimalText(field) && CompareNumbers(value, field, op);
            });
            fields(cond_.text, [](std::u16string_view value, std::u16string_view field, int op) {
                return CompareStrings(value, field, op);
            });
        }
        if (holds && !fails) {
            ++count;
            return;
        }
        // Only what this examination added goes: an earlier examination of the same record (its part
        // in the area before) may have matched and counted.
        for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
            // The current hit is dropped before its range is destroyed, or it would be left
            // pointing at freed memory.
            if (view_.currentHit == it->second) ForgetSearchHit(view_);
            RemoveRange(*it->first, it->second);
        }
        // Adding marks may have widened the view's span of selected pages, so the values saved on
        // entry come back.
        view_.firstSelectedPage = firstSelected;
        view_.lastSelectedPage = lastSelected;
        added_.clear();
    }

    PageView& view_;
    const FindEngine& engine_;
    const ColumnSearchConditions& cond_;
    HitRecorder& recorder_;
    std::array<std::u16string, settings::kColumnRegexRows> patterns_;
    platform::BRegexp* slot_ = nullptr;
    AddedRanges added_;
};

} // namespace

// The return value and count are separate results: a walk that is closed early returns false
// although count may already be above 0.
bool SearchRecords(PageView& view, FindEngine& engine, SearchCall& call, int32_t& count, bool rerun) {
    engine.block.LastSearchText[0] = 0;
    call.delta = {0, 0};
    call.formatChanged = 0;
    count = 0;
    ForgetSearchHit(view);
    int32_t pages = 0;
    // Marks of the previous search are cleared on each page, and the same pass counts the pages
    // for the progress display.
    for (PageFrame* p = view.firstPage; p; p = p->next, ++pages)
        ClearPageSelection(*p, 1);
    // Ordinal 0 lets the first match in the document become current, while a rerun starts from the
    // ordinal of the current position.
    HitRecorder recorder{rerun ? StartOrdinal(view, true) : 0, true};
    // The inner block ends the examiner's life before the hit is read, so the recorder is detached
    // and the match slot freed on each path.
    bool closed = false;
    {
        RecordExaminer examiner(view, engine, recorder);
        // With no condition enabled the old marks are already gone and count is 0.
        if (!examiner.AnyEnabled()) return false;
        SearchProgress progress(call.hooks, pages);
        SearchWalkOptions options;
        options.withPrefix = false;
        options.text = SearchTextOptions(view);
        WalkSearchUnits(
            view, options,
            [&](SearchUnit& unit) {
                // Returns true even after a match, since the search marks and counts all the
                // records and does not stop at the first.
                examiner.Unit(unit, count);
                return true;
            },
            [&](int32_t pageIndex) {
                // A hook given by the caller decides alone; the flag in the view's settings is
                // consulted only without one.
                const bool close = call.hooks.closeRequested ? call.hooks.closeRequested()
                                                             : view.settings && view.settings->closeRequested;
                if (close) {
                    closed = true;
                    return false;
                }
                progress.Page(pageIndex);
                return true;
            });
        progress.Finish();
    }
    // A closed search does not scroll, and neither does one that left no hit page or line.
    if (closed || !view.hitPage || !view.hitLine) return false;
    // The first range of the hit's line: an earlier field of the same record may have been added later.
    if (view.hitLine->selectionRanges) view.currentHit = view.hitLine->selectionRanges.get();
    call.formatChanged = ScrollToHit(view, call) ? 1 : 0;
    return true;
}

} // namespace pageview
