#include "platform/regex/regex.h"

#include <oniguruma.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/base/strings.h"

namespace platform {

struct BRegexp::Compiled {
    OnigRegex regex = nullptr;
    OnigRegion* region = nullptr;
    OnigMatchParam* param = nullptr;
    std::u16string pattern;
    OnigOptionType options = ONIG_OPTION_NONE;
};

namespace {

// Bounds on one search, so that an expression that backtracks without end over a long line ends with an
// error instead of holding the program: entries of the backtracking stack, and steps back (retries) in
// one match attempt and in the whole search. A step back can cost as much as the text is long (a
// back-reference compares what it captured), so the steps allowed shrink as the text grows: about a
// second's work at most, and never fewer than an ordinary search of a long line needs.
constexpr unsigned long kRetryLimitInMatch = 10'000'000;
constexpr unsigned long kRetryLimitInSearch = 20'000'000;
constexpr unsigned long kRetryWorkBudget = 1'000'000'000; // steps back × text length
constexpr unsigned long kRetryLimitFloor = 10'000;
constexpr unsigned int kMatchStackLimit = 2'000'000;

unsigned long RetryLimit(unsigned long most, size_t textUnits) {
    const unsigned long scaled = kRetryWorkBudget / std::max<size_t>(textUnits, 1);
    return std::clamp(scaled, std::min(kRetryLimitFloor, most), most);
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
        onig_initialize(encodings, 1);
        onig_set_match_stack_limit_size(kMatchStackLimit);
    });
}

const OnigUChar* Bytes(const char16_t* p) {
    return reinterpret_cast<const OnigUChar*>(p);
}

std::u16string ErrorText(int code, OnigErrorInfo* info) {
    OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN + 1] = {};
    if (info)
        onig_error_code_to_str(buf, code, info);
    else
        onig_error_code_to_str(buf, code);
    return Utf8ToUtf16(reinterpret_cast<const char*>(buf));
}

void FreeCompiled(BRegexp::Compiled* c) {
    if (!c) return;
    if (c->region) onig_region_free(c->region, 1);
    if (c->param) onig_free_match_param(c->param);
    if (c->regex) onig_free(c->regex);
    delete c;
}

OnigOptionType ParseOptions(const char16_t* options) {
    OnigOptionType o = ONIG_OPTION_NONE;
    for (const char16_t* p = options; p && *p; ++p) {
        if (*p == u'm') o |= ONIG_OPTION_NEGATE_SINGLELINE;
        if (*p == u'i') o |= ONIG_OPTION_IGNORECASE;
    }
    return o;
}

std::optional<bool> g_missingOverride;

bool LibraryMissing() {
    if (g_missingOverride) return *g_missingOverride;
    const char* env = std::getenv("REKTA_REGEX_MISSING");
    return env && std::strcmp(env, "1") == 0;
}

} // namespace

int BoMatch(const char16_t* pattern, const char16_t* options, const char16_t* textStart,
            const char16_t* targetStart, const char16_t* targetEnd, int /*flag*/, BRegexp** slot,
            std::u16string* message) {
    auto fail = [&](std::u16string text) {
        if (message) *message = std::move(text);
        return -1;
    };
    if (!slot || !textStart || !targetStart || !targetEnd || targetStart < textStart ||
        targetEnd < targetStart)
        return fail(u"invalid argument");
    InitOnce();
    OnigOptionType opts = ParseOptions(options);
    BRegexp* rx = *slot;
    bool reuse = rx && rx->compiled &&
                 (!pattern || (rx->compiled->pattern == pattern && rx->compiled->options == opts));
    if (!reuse) {
        if (!pattern) return fail(u"no expression compiled");
        auto compiled = new BRegexp::Compiled;
        compiled->pattern = pattern;
        compiled->options = opts;
        OnigErrorInfo info{};
        const char16_t* pEnd = pattern + compiled->pattern.size();
        int r = onig_new(&compiled->regex, Bytes(pattern), Bytes(pEnd), opts, ONIG_ENCODING_UTF16_LE,
                         ONIG_SYNTAX_PERL_NG, &info);
        if (r != ONIG_NORMAL) {
            compiled->regex = nullptr;
            FreeCompiled(compiled);
            return fail(ErrorText(r, &info));
        }
        compiled->region = onig_region_new();
        compiled->param = onig_new_match_param();
        if (!compiled->region || !compiled->param) {
            FreeCompiled(compiled);
            return fail(u"out of memory");
        }
        onig_initialize_match_param(compiled->param);
        if (!rx) {
            rx = new BRegexp;
            *slot = rx;
        }
        FreeCompiled(rx->compiled);
        rx->compiled = compiled;
    }
    OnigRegion* region = rx->compiled->region;
    onig_region_clear(region);
    OnigMatchParam* param = rx->compiled->param;
    const size_t units = static_cast<size_t>(targetEnd - textStart);
    onig_set_retry_limit_in_match_of_match_param(param, RetryLimit(kRetryLimitInMatch, units));
    onig_set_retry_limit_in_search_of_match_param(param, RetryLimit(kRetryLimitInSearch, units));
    int r = onig_search_with_param(rx->compiled->regex, Bytes(textStart), Bytes(targetEnd), Bytes(targetStart),
                                   Bytes(targetEnd), region, ONIG_OPTION_NONE, param);
    if (r == ONIG_MISMATCH) return 0;
    if (r == ONIGERR_RETRY_LIMIT_IN_MATCH_OVER || r == ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER ||
        r == ONIGERR_MATCH_STACK_LIMIT_OVER)
        return fail(std::u16string(kTooComplexMessage));
    if (r < 0) return fail(ErrorText(r, nullptr));
    rx->startp = textStart + region->beg[0] / 2;
    rx->endp = textStart + region->end[0] / 2;
    return 1;
}

void BRegfree(BRegexp* slot) {
    if (!slot) return;
    FreeCompiled(slot->compiled);
    delete slot;
}

const char16_t* BRegexpVersion() {
    static const std::u16string text = u"Oniguruma " + Utf8ToUtf16(onig_version());
    return text.c_str();
}

bool LoadRegexLibrary(RegexLibrary* out) {
    *out = {};
    if (LibraryMissing()) return false;
    out->boMatch = &BoMatch;
    out->bRegfree = &BRegfree;
    out->bRegexpVersion = &BRegexpVersion;
    return true;
}

void SetRegexLibraryMissingForTest(bool missing) {
    g_missingOverride = missing;
}

} // namespace platform
