// A line composer for pagination tests: every character is one unit long and every line one unit thick,
// so a test knows exactly what fits. Whole-line notes set the break marks; "［＃見出しN］" records a
// heading of level N. It records every call, so tests can see which lines were composed again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "text/text_store.h"

namespace pageview::testing {

struct ComposeCall {
    int32_t block, line, column;
    double lineLength, extentLeft;
};

// A view with one format, a text store and the scripted composer wired in.
struct PaginationBench {
    settings::ScaleContext scale;
    PageFormatList formats;
    text::TextStore store;
    PageView view;
    Paginator paginator;
    settings::WindowSettings ws{};
    ComposerState state;
    std::vector<ComposeCall> calls;
    std::vector<std::u16string> captions;
    std::vector<int> percents;
    int hidden = 0;
    std::vector<std::u16string> warnings;

    // A custom paper of width x height cm with 1 cm margins in the given pattern and direction.
    PaginationBench(double width, double height, int16_t pattern = 0, int16_t direction = 0);
    PaginationBench(const PaginationBench&) = delete;

    PageFormat& Format() { return *GetCurrentEntry(formats); }
    // Source lines, each ended by CR LF unless it already ends in a line break; a new block every
    // linesPerBlock lines.
    void SetText(const std::vector<std::u16string>& lines, int linesPerBlock = 1024);
    void Paginate();

    int PageCount() const;
    PageFrame* Page(int n) const; // 1-based
    // The text of a page's lines, every source unit.
    std::u16string PageText(int n) const;
    int LinesOnPage(int n) const;
};

} // namespace pageview::testing
