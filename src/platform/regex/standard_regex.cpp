/*
 * Runs forward searches on UTF-16 text through ICU's uregex C API, with the ICU handle and the
 * text length held in Impl. Compile comes first, then SetText, then any number of Search calls;
 * without a compiled pattern the later two return false. ICU keeps a pointer to the text rather
 * than a copy, so the caller's buffer must stay unchanged until the last Search.
 */
#include "platform/regex/standard_regex.h"

#include <unicode/uregex.h>

namespace platform {

struct StandardRegex::Impl {
    URegularExpression* re = nullptr;
    int32_t length = 0;
    ~Impl() {
        if (re) uregex_close(re);
    }
};

StandardRegex::StandardRegex() : impl_(std::make_unique<Impl>()) {}
StandardRegex::~StandardRegex() = default;

bool StandardRegex::Compile(std::u16string_view pattern) {
    // The old expression goes first, so a failed compile leaves none behind and Valid() turns
    // false.
    if (impl_->re) {
        uregex_close(impl_->re);
        impl_->re = nullptr;
    }
    if (pattern.size() > INT32_MAX) return false;
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe{};
    URegularExpression* re = uregex_open(reinterpret_cast<const UChar*>(pattern.data()),
                                         static_cast<int32_t>(pattern.size()), 0, &pe, &status);
    if (U_FAILURE(status)) {
        if (re) uregex_close(re);
        return false;
    }
    impl_->re = re;
    return true;
}

bool StandardRegex::Valid() const {
    return impl_->re != nullptr;
}

bool StandardRegex::SetText(std::u16string_view text) {
    if (!impl_->re || text.size() > INT32_MAX) return false;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(impl_->re, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                   &status);
    impl_->length = static_cast<int32_t>(text.size());
    return U_SUCCESS(status);
}

bool StandardRegex::Search(int32_t from, int32_t& start, int32_t& end) {
    // from may equal the length, where an empty match can still be found: a* on "bc" from 2 gives
    // start and end 2.
    if (!impl_->re || from < 0 || from > impl_->length) return false;
    UErrorCode status = U_ZERO_ERROR;
    if (!uregex_find(impl_->re, from, &status) || U_FAILURE(status)) return false;
    start = uregex_start(impl_->re, 0, &status);
    end = uregex_end(impl_->re, 0, &status);
    return U_SUCCESS(status) && start >= 0 && end >= start;
}

} // namespace platform
