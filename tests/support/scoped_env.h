// An environment variable set for one scope and put back as it was at its end, so that a test's runtime
// folder (or any other setting read from the environment) never outlives the test that made it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace rekta::testing {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    // Sets the variable again inside the same scope; the value from before the scope still comes back.
    void Set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace rekta::testing
