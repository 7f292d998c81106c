/*
 * Finds link notes in the laid-out pages and turns them into records for the favourites store. The
 * page walk hands over one display line at a time, and the line scan reads the source characters
 * behind each run to recognise the notes. One LinkScanState goes through the whole walk, so lines
 * must come in document order for a link across lines or pages to stay whole.
 */
#include "viewer/favorite_links.h"

#include <string_view>

#include "compose/display_line.h"
#include "pageview/page_frame.h"
#include "pageview/page_view.h"
#include "text/text_store.h"

namespace viewer {

namespace {

constexpr std::u16string_view kLinkOpening = u"［＃a href=1";
constexpr std::u16string_view kLinkClosing = u"［＃a href終わり］";

// Fills up to the limit and drops the rest: with 4090 units held, 6 of 10 new ones are added.
void AppendBounded(std::u16string& to, std::u16string_view from) {
    if (to.size() < kLinkTextUnits) to.append(from.substr(0, kLinkTextUnits - to.size()));
}

// The source characters from a display line's start, line after line and block after block.
class SourceCursor {
public:
    SourceCursor(const text::TextBlock* block, int line, int column) : block_(block), line_(line), column_(column) {}
    bool Next(char16_t& c) {
        while (block_) {
            std::u16string_view units = text::LineText(*block_, line_);
            if (line_ < block_->lineCount && static_cast<size_t>(column_) < units.size()) {
                c = units[column_++];
                return true;
            }
            // Only the first line starts in mid-line; later ones are read from column 0. The loop
            // passes over empty lines and ends after the last block.
            column_ = 0;
            if (++line_ >= block_->lineCount) {
                block_ = block_->next;
                line_ = 0;
            }
        }
        return false;
    }

private:
    const text::TextBlock* block_;
    int line_, column_;
};

std::u16string_view WithoutLineEnd(std::u16string_view run) {
    while (!run.empty() && (run.back() == u'\r' || run.back() == u'\n'))
        run.remove_suffix(1);
    return run;
}

} // namespace

void CollectLinkEntriesOfLine(const compose::DisplayLine& line, LinkScanState& scan, int32_t page,
                              std::vector<databases::FavoriteLinkRecord>& links) {
    const compose::TextRun* run = line.firstRun.get();
    if (!run || !run->fontSet) return;
    SourceCursor source(line.textBlock, line.lineIndex, line.charIndex);
    std::u16string r;
    for (; run; run = run->next.get()) {
        r.clear();
        for (int i = 0; i < run->count; ++i) {
            char16_t c = 0;
            if (!source.Next(c)) return;
            // Characters beyond the limit are still taken from the cursor, otherwise the next run
            // would be compared with the wrong text.
            if (r.size() < kLinkTextUnits) r.push_back(c);
        }
        std::u16string_view rv(r);
        // For "［＃a href=1p12］" the rest is "p12］", and the target becomes "p12". An empty target
        // leaves the state at 0, so that link is ignored.
        if (rv.size() >= kLinkOpening.size() && rv.substr(0, kLinkOpening.size()) == kLinkOpening) {
            scan.state = 0;
            scan.text.clear();
            std::u16string_view target = rv.substr(kLinkOpening.size());
            if (!target.empty()) target.remove_suffix(1); // the closing bracket
            scan.target.assign(target.substr(0, std::min(target.size(), kLinkTextUnits)));
            if (!scan.target.empty()) scan.state = 1;
        }
        if (rv == kLinkClosing) {
            // A closing note without an opening one adds nothing.
            if (scan.state == 2) links.push_back({scan.target, scan.text, page});
            scan.state = 0;
        }
        // The opening run itself arrives here with state 1, so its note is not collected and the
        // text begins with the next run.
        if (scan.state == 1) {
            scan.state = 2;
        } else if (scan.state == 2 && !rv.empty() && rv != kLinkClosing) {
            // The last run of a wrapped line belongs to the link text too, unless it is the line end.
            if (run->next) AppendBounded(scan.text, rv);
            else AppendBounded(scan.text, WithoutLineEnd(rv));
        }
    }
}

std::vector<databases::FavoriteLinkRecord> CollectFavoriteLinks(const pageview::PageView& view) {
    std::vector<databases::FavoriteLinkRecord> links;
    LinkScanState scan;
    // Counts from 0 and includes pages without links.
    int32_t page = 0;
    for (const pageview::PageFrame* p = view.firstPage; p; p = p->next, ++page)
        pageview::ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            CollectLinkEntriesOfLine(l, scan, page, links);
            return true;
        });
    return links;
}

void RefreshFavoriteLinks(const pageview::PageView& view, platform::WindowHandle owner,
                          databases::FavoritesManager& m) {
    databases::StoreFavoriteLinks(m, owner, CollectFavoriteLinks(view));
}

} // namespace viewer
