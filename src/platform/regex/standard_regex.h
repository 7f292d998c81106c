// The standard regular-expression search on UTF-16 text (what a program gets without the library):
// compiled once, matched case-sensitively, searched forwards from a given index of a text.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class StandardRegex {
public:
    StandardRegex();
    ~StandardRegex();
    StandardRegex(const StandardRegex&) = delete;
    StandardRegex& operator=(const StandardRegex&) = delete;

    // False when the pattern does not compile; the object then matches nothing.
    bool Compile(std::u16string_view pattern);
    bool Valid() const;
    // Sets the text to search; it must outlive the searches.
    bool SetText(std::u16string_view text);
    // The first match that begins at from or after it: its start and end within the text.
    bool Search(int32_t from, int32_t& start, int32_t& end);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
