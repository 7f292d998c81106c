// Helpers of the search program's tests: a temporary folder with files made from bytes or UTF-16 text,
// Shift_JIS bytes of a text, and a document laid out with the search layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grep/engine/grep_document.h"
#include "grep/result_list.h"
#include "platform/base/strings.h"
#include "platform/codepage/codepage.h"
#include "settings/ini_keys.h"
#include "text/text_store.h"

namespace grep::testing {

// A result row as the hit tests compare them: its line, its text and the hit ranges in it.
struct Row {
    int32_t line;
    std::u16string text;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    bool operator==(const Row&) const = default;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rekta-grep-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::u16string U16File(const std::string& name) const { return platform::Utf8ToUtf16(File(name)); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes the list write its texts to a scratch file in folder from its second chunk of chunkBytes on
// (the folder may be kept in memory: the test reads the texts back, it does not save memory).
inline void KeepTextsOnDisk(ResultList& list, const TempFolder& folder, size_t chunkBytes = 256) {
    list.chunkBytes = chunkBytes;
    list.textMemoryBytes = 0;
    list.openScratchFile = [path = folder.U16File("")] {
        return platform::ScratchFile::CreateIn(path, true);
    };
}

inline std::string WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The text in UTF-16LE with its byte-order mark.
inline std::string Utf16Le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

inline std::string ShiftJis(std::u16string_view text) {
    int n = platform::WideCharToMultiByte(932, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::string out(static_cast<size_t>(n), '\0');
    platform::WideCharToMultiByte(932, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// A document of the search layout on its own page format list; text lines end in CR LF.
struct SearchLayout {
    pageview::PageFormatList formats;
    std::unique_ptr<GrepDocument> doc = CreateGrepDocument();
    settings::WindowSettings ws{};
    text::TextStore store;

    explicit SearchLayout(bool vertical = true, uint8_t aozora = 1,
                          const std::function<void(settings::WindowSettings&)>& adjust = {}) {
        settings::SetDefaults(ws);
        ws.Aozora = aozora;
        if (adjust) adjust(ws);
        if (!vertical && ws.FaceNameMain[0] == u'@') {
            std::u16string face(ws.FaceNameMain + 1);
            std::fill(std::begin(ws.FaceNameMain), std::end(ws.FaceNameMain), u'\0');
            std::copy(face.begin(), face.end(), ws.FaceNameMain);
        }
        pageview::InitPageFormatList(formats);
        AppendSearchPageFormat(formats, aozora);
        settings::ScaleContext scale;
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        settings::SetConversionDpi(scale, 96, 96);
        BuildGrepLayoutContext(*doc, nullptr, scale, ws, formats);
        text::InitTextStore(store);
    }
    ~SearchLayout() { text::FreeTextBlocks(store); }

    void Lay(std::u16string_view text, std::u16string_view path = u"/t/a.txt") {
        text::FreeTextBlocks(store);
        text::InitTextStore(store);
        bool startsBlock = true;
        for (size_t at = 0; at < text.size(); at += 1024)
            text::AddStoreLine(store, startsBlock, text.substr(at, 1024));
        GrepPaginateDocument(*doc, store, ws, path);
    }
};

} // namespace grep::testing
