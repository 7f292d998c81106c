#include "compose/inline_image.h"

#include <algorithm>
#include <array>

#include "compose/annotation_vocabulary.h"
#include "platform/base/strings.h"
#include "platform/image/image_file.h"
#include "settings/paths.h"
#include "settings/work_folder.h"
#include "text/note_helpers.h"

namespace compose {

namespace {

bool IsAsciiLetterNoCase(char16_t unit, char16_t lower) {
    return unit == lower || unit == lower - 0x20;
}

// The length of the image extension that starts at buffer[at], or 0.
int ExtensionAt(const WorkBuffer& buffer, int at, int end) {
    for (std::u16string_view ext : ImageExtensions()) {
        if (at + static_cast<int>(ext.size()) > end) continue;
        bool same = true;
        for (size_t k = 0; k < ext.size() && same; ++k)
            same = IsAsciiLetterNoCase(buffer[at + k], ext[k]);
        if (same) return static_cast<int>(ext.size());
    }
    return 0;
}

// Whether a "/"-separated name holds a ".." component.
bool LeadsUpward(std::u16string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(u'/', start);
        if (end == std::u16string_view::npos) end = name.size();
        if (name.substr(start, end - start) == u"..") return true;
        start = end + 1;
    }
    return false;
}

// The folders an imported document's images may come from: the importer's work folder.
bool InsideImporterFolders(std::u16string_view name) {
    const std::u16string work = settings::WorkFolder();
    return !work.empty() && name.size() > work.size() + 1 && name.starts_with(work) &&
           name[work.size()] == u'/';
}

} // namespace

bool FindInlineImageName(const WorkBuffer& buffer, int s, int e, InlineImageName& out) {
    for (int i = e - 3; i > s; --i) {
        if (buffer[i] == u'＃') return false;
        if (buffer[i] != u'.') continue;
        int extLength = ExtensionAt(buffer, i + 1, e);
        if (!extLength) continue;
        for (int j = i - 1; j > s; --j) {
            if (buffer[j] == u'＃') break; // no opening bracket: look for an earlier "."
            if (buffer[j] != u'（' && buffer[j] != u'(') continue;
            int from = j + 1, to = i + 1 + extLength;
            out.name.assign(buffer.data() + from, to - from);
            out.tooLong = out.name.size() > kMaxImageNameUnits;
            return true;
        }
    }
    return false;
}

bool ResolveInlineImagePath(std::u16string_view documentPath, const InlineImageName& image,
                            std::u16string& path, int (*classifyDocumentPath)(std::u16string_view)) {
    // Names written with the Windows separator are read with ours.
    std::u16string name = image.name;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    if (image.tooLong || name.empty() || name.find(u'\0') != std::u16string::npos || LeadsUpward(name))
        return false;
    const int kind =
        classifyDocumentPath ? classifyDocumentPath(documentPath) : settings::ClassifyPath(documentPath);
    if (kind != settings::kPathOther) {
        // The importers write absolute names of the files they unpacked or fetched.
        if (name.front() != u'/' || !InsideImporterFolders(name)) return false;
        path = name;
        return true;
    }
    // A plain text's image lies in the text's own folder, never elsewhere and never relative to the
    // current directory.
    if (name.front() == u'/' || documentPath.empty() || documentPath.front() != u'/') return false;
    std::array<char16_t, 512> joined{};
    std::u16string doc(documentPath.substr(0, 511));
    text::JoinWithDirectoryOf(doc.c_str(), name.c_str(), joined.data());
    path = platform::FixedView(joined);
    // The join cuts an overlong result; a cut name is not the file the note names.
    return path.size() < 511;
}

void ProbeInlineImage(const std::u16string& path, int& width, int& height) {
    // The header alone gives the size: a layout never decodes the picture, and never waits on a name
    // that is not a regular file.
    platform::image::ReadImageFileSize(platform::Utf16ToUtf8(path), &width, &height);
}

} // namespace compose
