// A temporary program folder for the viewer's tests: the program path, its INI and key-binding files
// and a runtime folder of its own live inside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testviewer {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& path() const { return dir_; }
    std::u16string IniPath() const;
    // Makes the process's command line that of <folder>/RektaViewer with these arguments.
    void UseCommandLine(const std::vector<std::string>& args = {}) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::filesystem::path dir_;
};

// A UTF-8 text as the bytes of a UTF-16LE file with BOM.
std::string Utf16File(std::string_view utf8);
// Little-endian int32 words.
std::string Words(std::initializer_list<int32_t> words);
// Key-binding records {modifier, 0, key, command}.
std::string Record(uint8_t fVirt, uint16_t key, uint16_t command);

} // namespace testviewer
