// Tables of pinned rows whose rows are a case's name, the digest of its whole output and the figure a
// reader checks first, and the one check every such table makes of a case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "text_digest.h"

namespace rekta::testing {

struct PinnedRow {
    const char* name;
    uint64_t digest;
    const char* figure;
};

// Checks a case against its row, found by name: prints `row` (the row as the case now stands, ready to
// paste) when asked, and fails with it when the table has no such row or the figure or the digest moved;
// `more` is shown with a moved digest.
inline void ExpectPinnedRow(std::span<const PinnedRow> table, std::string_view name,
                            const std::string& figure, uint64_t digest, const std::string& row,
                            const std::string& more = {}) {
    if (PrintPinnedValues()) std::printf("%s\n", row.c_str());
    const PinnedRow* want = nullptr;
    for (const PinnedRow& p : table)
        if (name == p.name) want = &p;
    if (!want) {
        ADD_FAILURE() << "no pinned row; new row:\n" << row;
        return;
    }
    EXPECT_EQ(figure, want->figure) << "new row:\n" << row;
    EXPECT_EQ(digest, want->digest) << "new row:\n" << row << more;
}

} // namespace rekta::testing
