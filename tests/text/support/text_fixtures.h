// Helpers of the text tests: a temporary folder, files made from bytes, and the store read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/text_store.h"

namespace text::testing {

// Owns one new directory for the span of a test: the constructor creates it and the destructor
// removes it with all it holds. Pass it by reference, because a copy would hold the same path and
// delete the folder when it goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rekta-text-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer and not a
        // constant.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Widens char by char without decoding, so only ASCII comes through right: a three-byte UTF-8
// character would become three units.
inline std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

inline std::string WriteBytes(const TempFolder& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir.File(name);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the lines in chain order and puts nothing between them.
inline std::u16string StoreText(const TextStore& store) {
    std::u16string out;
    for (const TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            out += LineText(*b, i);
    return out;
}

inline std::vector<int> LineLengths(const TextStore& store) {
    std::vector<int> out;
    for (const TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            out.push_back(static_cast<int>(LineText(*b, i).size()));
    return out;
}

// No line passes 1024 units and none ends inside a surrogate pair.
inline void ExpectStoreLinesSound(const TextStore& store) {
    for (const TextBlock* b = store.firstBlock; b; b = b->next) {
        for (int i = 0; i < b->lineCount; ++i) {
            std::u16string_view line = LineText(*b, i);
            EXPECT_LE(line.size(), 1024u);
            // back() on an empty view is undefined, so empty lines are skipped.
            if (!line.empty()) {
                EXPECT_FALSE(line.back() >= 0xD800 && line.back() <= 0xDBFF)
                    << "line " << i << " ends in a high surrogate";
            }
        }
    }
}

} // namespace text::testing
