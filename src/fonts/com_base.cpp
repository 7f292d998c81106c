/*
 * Rethrows the exception being handled so that its type selects the HRESULT.
 */
#include "fonts/com_base.h"

namespace fonts {

HRESULT HResultFromCaughtException() noexcept {
    try {
        // With no exception being handled, this bare throw would terminate the program.
        throw;
    } catch (const std::bad_alloc&) {
        return platform::E_OUTOFMEMORY;
    } catch (...) {
        return platform::E_FAIL;
    }
}

} // namespace fonts
