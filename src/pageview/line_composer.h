// The line composer as pagination's composer: every line goes through compose::ComposeDisplayLine with the
// view's work cells, tab stops, font sets, headings and title lines, measured in the view's measuring
// context on the paginator's device context.
#pragma once

#include "pageview/pagination.h"

namespace pageview {

// Fills the paginator's compose and lineAdvance (set paginator.search first for the search layout). The
// view's measuring context is made on paginator.dc when it has none for that device context.
void AttachLineComposer(Paginator& paginator, PageView& view);

// Lines composed by the composers AttachLineComposer made in this process (developer figures).
uint64_t ComposedLineCount();

// Lays the view's whole text store out from its first block with a fresh state.
void PaginateTextStore(PageView& view, const Paginator& paginator, const settings::WindowSettings& settings);

} // namespace pageview
