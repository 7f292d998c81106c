#include "compose/inline_image.h"

#include <algorithm>

#include "compose/annotation_vocabulary.h"
#include "platform/base/strings.h"
#include "platform/image/image_file.h"
#include "settings/paths.h"
#include "settings/work_folder.h"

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

// A decimal number of ASCII or full-width digits at text[at], 0 when none; at moves past it.
int32_t NumberAt(const WorkBuffer& buffer, int& at, int end) {
    int64_t value = 0;
    const int from = at;
    for (; at < end; ++at) {
        const char16_t u = buffer[at];
        int digit = -1;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        if (u >= u'０' && u <= u'９') digit = u - u'０';
        if (digit < 0) break;
        value = std::min<int64_t>(value * 10 + digit, 65535);
    }
    return at > from ? static_cast<int32_t>(value) : 0;
}

// "横" W "×" "縦" H between from and end, as the library writes it after the name.
void FindNoteSize(const WorkBuffer& buffer, int from, int end, InlineImageName& out) {
    for (int i = from; i < end; ++i) {
        if (buffer[i] != u'横') continue;
        int at = i + 1;
        const int32_t w = NumberAt(buffer, at, end);
        if (!w || at + 1 >= end || (buffer[at] != u'×' && buffer[at] != u'x' && buffer[at] != u'Ｘ')) continue;
        if (buffer[at + 1] != u'縦') continue;
        at += 2;
        const int32_t h = NumberAt(buffer, at, end);
        if (!h) continue;
        out.noteWidth = w;
        out.noteHeight = h;
        return;
    }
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
            out.noteWidth = out.noteHeight = 0;
            FindNoteSize(buffer, to, e, out);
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
    // Joined as the text's folder and the name, whole: a cut path is never another file.
    path.assign(documentPath.substr(0, documentPath.rfind(u'/') + 1));
    path += name;
    return true;
}

void ProbeInlineImage(const std::u16string& path, int& width, int& height) {
    // The header alone gives the size: a layout never decodes the picture, and never waits on a name
    // that is not a regular file.
    platform::image::ReadImageFileSize(platform::Utf16ToUtf8(path), &width, &height);
}

void InlineImageLayoutSize(const InlineImageName& name, const std::u16string* path, int& width, int& height) {
    width = height = 0;
    if (path) ProbeInlineImage(*path, width, height);
    if (width > 0 && height > 0) return;
    width = name.noteWidth;
    height = name.noteHeight;
}

} // namespace compose
