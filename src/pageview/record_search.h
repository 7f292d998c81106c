// The record search: every line of the laid-out text is a record, its fields addressed by 1-based
// character positions and lengths. A record matches when at least one enabled condition of the find
// engine's ColumnSearchConditions holds in it and none fails; the fields that held are marked.
#pragma once

#include <cstdint>

#include "pageview/document_search.h"

namespace pageview {

struct FindEngine;

// Marks the fields of every matching record and counts the records. rerun 0 (the dialog's search)
// makes the document's first matching record current; rerun 1 (a handed-over search) the first from
// the current page on. True when a current hit was set and the view scrolled to it.
bool SearchRecords(PageView& view, FindEngine& engine, SearchCall& call, int32_t& count, bool rerun);

} // namespace pageview
