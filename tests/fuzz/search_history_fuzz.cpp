// The search history file and the search requests other programs leave in the mailbox. The first byte
// chooses: even, the bytes are the history file (every viewer and the search program write it); odd, the
// rest fills a FindRequest and a ColumnFindRequest. Holds: the ring keeps at most 30 entries and writes
// back to the same non-empty entries; a request copied into the engine leaves terminated texts within their
// capacities and only conditions the record search can use enabled; the rewritten search pattern fits
// the measure taken of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "pageview/find_engine.h"
#include "pageview/find_history.h"
#include "pageview/search_numbers.h"
#include "pageview/search_pattern.h"

namespace {

template <size_t N> bool Terminated(const std::array<char16_t, N>& a) {
    return std::u16string_view(a.data(), N).find(u'\0') != std::u16string_view::npos;
}

void History(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pageview::HistoryRing ring;
    pageview::FillHistoryRing(ring, pageview::SplitHistoryLines(bytes));
    const std::vector<std::u16string> entries = pageview::HistoryNewestFirst(ring);
    FUZZ_CHECK(entries.size() <= static_cast<size_t>(pageview::kHistorySlots));
    // An empty entry (between two lone CRs) is written as an empty line, which a load drops.
    std::vector<std::u16string> kept;
    for (const std::u16string& e : entries)
        if (!e.empty()) kept.push_back(e);
    pageview::HistoryRing again;
    pageview::FillHistoryRing(again, pageview::SplitHistoryLines(pageview::HistoryFileBytes(ring)));
    FUZZ_CHECK(pageview::HistoryNewestFirst(again) == kept);
}

void Requests(const uint8_t* data, size_t size) {
    auto find = std::make_unique<settings::FindRequest>();
    auto columns = std::make_unique<settings::ColumnFindRequest>();
    std::memcpy(find.get(), data, std::min(size, sizeof(*find)));
    if (size > sizeof(*find))
        std::memcpy(columns.get(), data + sizeof(*find), std::min(size - sizeof(*find), sizeof(*columns)));
    pageview::FindEngine engine;
    pageview::ConstructFindEngine(engine);
    pageview::TakeFindRequest(engine, *find);
    pageview::TakeColumnRequest(engine, *columns);
    FUZZ_CHECK(Terminated(engine.block.SearchText));
    const std::u16string_view text(engine.block.SearchText.data());
    for (bool regex : {false, true})
        FUZZ_CHECK(pageview::RewritePatternForCrlf(text, regex).size() + 1 <=
                   static_cast<size_t>(pageview::MeasureCrlfPattern(text, regex)));
    for (const auto& r : engine.columns.regex) {
        FUZZ_CHECK(Terminated(r.RegexPattern));
        FUZZ_CHECK(!r.Enabled || r.Column > 0);
    }
    for (const auto& r : engine.columns.number) {
        FUZZ_CHECK(Terminated(r.Value));
        FUZZ_CHECK(!r.Enabled ||
                   (r.Column > 0 && r.Length >= 1 && r.Length <= 32 && r.Operator >= 0 && r.Operator <= 5));
        pageview::NumberDigits digits{};
        pageview::NormalizeNumberText(std::u16string_view(r.Value.data()), digits);
        FUZZ_CHECK(digits.back() == 0);
    }
    for (const auto& r : engine.columns.text) {
        FUZZ_CHECK(Terminated(r.Value));
        FUZZ_CHECK(!r.Enabled || (r.Column > 0 && r.Length >= 1 && r.Length <= 1024));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 128 * 1024) return 0;
    if (data[0] % 2 == 0)
        History(data + 1, size - 1);
    else
        Requests(data + 1, size - 1);
    return 0;
}
