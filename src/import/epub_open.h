// Opening an EPUB book: the book unpacked into its folder under the work folder's "ePub", its container,
// package and navigation files read, title and author taken from the package, and every HTML document of
// the manifest converted in manifest order into the window's text, each preceded by its two labels
// ("rektaviewer_file_label" + its number, and its href as written) and followed by one page break unless
// it is the manifest's last item.
//
// Our rules beyond the book's own: the folder is emptied before unpacking unless another viewer shows a
// book unpacked there (it holds a lock on "<folder>.lock" while it does; then the book takes "name~2" …); the
// current directory is never changed; a manifest href's escapes are undone, and an href leading out of the
// book is no document of it; a close request stops the import before the next document (result 9999).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/archive_extract.h"
#include "settings/work_folder.h"

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}
namespace platform::xml {
class XmlDocument;
}

namespace import {

// The result of the last HTML document's last attempt (0 when the book has none), 1 when the book has
// no container, rootfile or readable package, 9999 after a close request.
// report (may be null) receives what the unpacking damaged or refused; a limit set in it lowers the
// book's cap, an entry limit set in it the largest item unpacked.
int32_t OpenEpubFile(text::DocumentFile& file, settings::AppSettings& app, std::u16string_view path,
                     uint32_t& lastError, const settings::FolderInUse& inUse = {},
                     settings::ExtractionReport* report = nullptr);

// Unpacks into the book's folder what the book uses (its container, its package and the package's
// manifest items); true when a container file was found (containerPath set).
bool UnpackEpub(std::u16string_view epubPath, std::u16string& containerPath, std::u16string& unpackFolder,
                const settings::FolderInUse& inUse = {}, settings::ExtractionReport* report = nullptr);
// Depth first in name order: the first file named CONTAINER.XML in any case.
bool FindContainerXml(std::u16string_view folder, std::u16string& containerPath);
// 0 with the rootfile's full-path, 1 when the container cannot be read.
int ReadContainerRootfile(std::u16string_view containerPath, std::u16string& rootfilePath);
int32_t ReadOpfPackage(std::u16string_view opfPath, text::DocumentFile& file, settings::AppSettings& app,
                       uint32_t& lastError);
// 0 when the navigation control file was read into the table of contents, 1 when not.
int ReadNcxNavMap(std::u16string_view ncxPath);

// Element lookups of a loaded XML document (false only when a lookup fails).
bool SelectXmlText(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                   std::u16string_view attributeName, std::vector<std::u16string>& values);
bool ReadManifestItems(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                       std::u16string_view attributeName, std::u16string_view flagAttributeName,
                       std::vector<std::u16string>& values, std::vector<int32_t>& flags);
bool FindManifestItem(const platform::xml::XmlDocument& doc, std::u16string_view tagName,
                      std::u16string_view attributeName, std::u16string_view id,
                      std::vector<std::u16string>& values);

} // namespace import
