// Small EPUB books for the tests, written with minizip: a container, a package and the documents, each
// entry name as raw bytes with or without the UTF-8 flag.
#pragma once

#include <string>
#include <vector>

namespace testimport {

struct BookEntry {
    std::string name;
    std::string data;
    bool utf8Flag = true;
};

bool MakeZip(const std::string& path, const std::vector<BookEntry>& entries);

struct ManifestItem {
    std::string id, href, properties;
};
// A package document: version (empty: no attribute), titles, creator, items, the spine's toc id.
std::string Package(const std::string& version, const std::vector<std::string>& titles,
                    const std::string& creator, const std::vector<ManifestItem>& items,
                    const std::string& toc = "");
std::string Container(const std::string& rootfile = "OEBPS/content.opf");
// An XHTML document with this body content.
std::string Xhtml(const std::string& body);

} // namespace testimport
