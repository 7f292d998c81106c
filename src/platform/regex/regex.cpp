#include "platform/regex/regex.h"

#include <oniguruma.h>

#include <algorithm>
#include <chrono>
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
    // The search's budget, shared by every call on the slot: the time its matching took so far, and
    // whether a call ran out of steps; once spent, every later call ends as too complex at once.
    std::chrono::steady_clock::duration spent{};
    bool exhausted = false;
    // An expression with a large counted repeat is tried start by start, so that the clock can stop it.
    bool perPosition = false;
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
// The time one search (every call on a slot) may spend matching. Counted repeats take no steps back,
// so only time stops them.
constexpr std::chrono::milliseconds kSearchTimeBudget{4000};

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the expression holds a counted repeat of 100 or more, or two counted repeats (which may nest).
// \G means where the search began, which a match tried at each start would move: such an expression is
// searched whole.
bool HasLargeCountedRepeat(std::u16string_view p) {
    if (p.find(u"\\G") != std::u16string_view::npos) return false;
    int repeats = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == u'\\') {
            ++i;
            continue;
        }
        if (p[i] != u'{') continue;
        size_t j = i + 1;
        unsigned long most = 0, number = 0;
        bool digits = false;
        for (; j < p.size() && ((p[j] >= u'0' && p[j] <= u'9') || p[j] == u','); ++j) {
            if (p[j] == u',') {
                number = 0;
                continue;
            }
            digits = true;
            number = std::min<unsigned long>(number * 10 + (p[j] - u'0'), 1'000'000);
            most = std::max(most, number);
        }
        if (!digits || j >= p.size() || p[j] != u'}') continue;
        ++repeats;
        if (most >= 100 || repeats >= 2) return true;
    }
    return false;
}

std::optional<std::chrono::steady_clock::duration> g_timeBudgetOverride;

std::chrono::steady_clock::duration TimeBudget() {
    if (g_timeBudgetOverride) return *g_timeBudgetOverride;
    return kSearchTimeBudget;
}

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
        compiled->perPosition = HasLargeCountedRepeat(compiled->pattern);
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
    BRegexp::Compiled& c = *rx->compiled;
    if (c.exhausted) return fail(std::u16string(kTooComplexMessage));
    OnigRegion* region = c.region;
    OnigMatchParam* param = c.param;
    const size_t units = static_cast<size_t>(targetEnd - textStart);
    onig_set_retry_limit_in_match_of_match_param(param, RetryLimit(kRetryLimitInMatch, units));
    onig_set_retry_limit_in_search_of_match_param(param, RetryLimit(kRetryLimitInSearch, units));
    using SteadyClock = std::chrono::steady_clock;
    const SteadyClock::duration budget = TimeBudget();
    int r = ONIG_MISMATCH;
    const auto t0 = SteadyClock::now();
    if (!c.perPosition) {
        r = onig_search_with_param(c.regex, Bytes(textStart), Bytes(targetEnd), Bytes(targetStart),
                                   Bytes(targetEnd), region, ONIG_OPTION_NONE, param);
    } else {
        // Each start is tried in turn, as the search itself does, with a look at the clock now and then:
        // a large counted repeat costs the rest of the text at every start and takes no steps back.
        unsigned tries = 0;
        for (const char16_t* at = targetStart; at <= targetEnd;) {
            r = onig_match_with_param(c.regex, Bytes(textStart), Bytes(targetEnd), Bytes(at), region,
                                      ONIG_OPTION_NONE, param);
            if (r != ONIG_MISMATCH) break;
            if (at == targetEnd) break;
            at += at + 1 < targetEnd && IsHighSurrogate(at[0]) && IsLowSurrogate(at[1]) ? 2 : 1;
            if ((++tries & 63) == 0 && c.spent + (SteadyClock::now() - t0) > budget) {
                c.spent += SteadyClock::now() - t0;
                c.exhausted = true;
                return fail(std::u16string(kTooComplexMessage));
            }
        }
        if (r >= 0) {
            // onig_match gives the length matched; the region holds the places.
            r = static_cast<int>(region->beg[0]);
        }
    }
    c.spent += SteadyClock::now() - t0;
    if (r == ONIGERR_RETRY_LIMIT_IN_MATCH_OVER || r == ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER ||
        r == ONIGERR_MATCH_STACK_LIMIT_OVER) {
        c.exhausted = true;
        return fail(std::u16string(kTooComplexMessage));
    }
    if (c.spent > budget) c.exhausted = true; // this call's answer stands; the next ones end at once
    if (r == ONIG_MISMATCH) return 0;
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

void SetRegexTimeBudgetForTest(std::chrono::milliseconds budget) {
    if (budget.count() > 0)
        g_timeBudgetOverride = budget;
    else
        g_timeBudgetOverride.reset();
}

void SetRegexLibraryMissingForTest(bool missing) {
    g_missingOverride = missing;
}

} // namespace platform
