// The search requests that the search program hands to a viewer window through the registry's mailbox.
// Their inner fields belong to the search program and the page view; here they travel as opaque blocks
// of fixed size.
#pragma once

#include <cstdint>

namespace settings {

struct alignas(2) FindRequest {
    uint8_t bytes[60010];
};
static_assert(sizeof(FindRequest) == 60010);

struct alignas(4) ColumnFindRequest {
    uint8_t bytes[29264];
};
static_assert(sizeof(ColumnFindRequest) == 29264);

} // namespace settings
