// A temporary program folder for settings tests: the runtime folder and the INI file live inside it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../../support/scoped_env.h"
#include "settings/app_settings.h"

namespace testsettings {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& path() const { return dir_; }
    std::u16string Path16(const std::string& name) const;
    // A context as the program at <folder>/RektaViewer would build it, with the extra command-line tail.
    std::unique_ptr<settings::AppSettings> MakeApp(const std::u16string& tail = u"") const;
    std::string ReadFile(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path dir_;
    std::optional<rekta::testing::ScopedEnv> runtime_;
};

// A UTF-8 text as the bytes of a UTF-16LE file with BOM.
std::string Utf16File(std::string_view utf8);
// A fixture file of tests/fixtures/settings.
std::string Fixture(const std::string& name);

} // namespace testsettings
