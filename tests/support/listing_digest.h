// Whole outputs pinned by a 64-bit digest: a listing (one record a line) is hashed as a whole, so any change
// to any record shows, and a mismatch prints the listing and the digest to paste when the change was meant.
// REKTA_PRINT_PINNED=1 prints every checked case's new values, ready to paste into its table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_digest.h"

namespace test_support {

inline int LineCount(std::string_view text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// The listing's first lines, enough to see what changed without flooding the log.
inline std::string Head(std::string_view text, int lines = 80) {
    size_t end = 0;
    for (int i = 0; i < lines && end < text.size(); ++i) {
        const size_t at = text.find('\n', end);
        end = at == std::string_view::npos ? text.size() : at + 1;
    }
    std::string head(text.substr(0, end));
    if (end < text.size()) head += "... (" + std::to_string(LineCount(text.substr(end))) + " more lines)\n";
    return head;
}

// Checks a listing against its pinned line count and digest. The line count is checked first and said
// apart, so a failure tells whether records came or went or only changed.
inline void ExpectListing(const std::string& name, const std::string& listing, int lines, uint64_t digest) {
    const uint64_t got = rekta::testing::TextDigest::Of(listing);
    const int count = LineCount(listing);
    if (rekta::testing::PrintPinnedValues())
        std::printf("    {\"%s\", %d, %s},\n", name.c_str(), count, rekta::testing::DigestText(got).c_str());
    EXPECT_EQ(count, lines) << name << ": the listing has another number of lines";
    EXPECT_EQ(got, digest) << name << ": the listing changed; new digest " << rekta::testing::DigestText(got)
                           << " (paste it if the change is intended). The listing now:\n"
                           << Head(listing);
}

struct PinnedListing {
    std::string name;
    int lines;
    uint64_t digest;
};

// A table of pinned listings checked in its order, each against the listing of the same name.
class PinnedListings {
public:
    explicit PinnedListings(std::vector<PinnedListing> rows) : rows_(std::move(rows)) {}
    ~PinnedListings() { EXPECT_EQ(next_, rows_.size()) << "rows of the table were not reached"; }
    PinnedListings(const PinnedListings&) = delete;
    PinnedListings& operator=(const PinnedListings&) = delete;

    void Check(const std::string& name, const std::string& listing) {
        const PinnedListing p = next_ < rows_.size() ? rows_[next_] : PinnedListing{name, -1, 0};
        ++next_;
        EXPECT_EQ(p.name, name) << "the table's rows are in another order than the listings";
        ExpectListing(name, listing, p.lines, p.digest);
    }

private:
    std::vector<PinnedListing> rows_;
    size_t next_ = 0;
};

} // namespace test_support
