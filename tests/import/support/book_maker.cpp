/*
 * Builds the EPUB test books in two independent halves. Package, Container and Xhtml only join
 * strings into XML, and MakeZip writes whatever entries it is given to disk in their order. A
 * caller puts the strings into entries itself, so the entry names, the container's rootfile and
 * the package's hrefs must agree, unless a broken book is wanted. The strings go into the XML
 * unescaped, so markup in them stays markup.
 */
#include "book_maker.h"

#include <zip.h>

namespace testimport {

bool MakeZip(const std::string& path, const std::vector<BookEntry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const BookEntry& e : entries) {
        zip_fileinfo info{};
        // The fields run from seconds to year and the month counts from 0, so this is noon on 1
        // January 2021. A fixed time keeps the entries independent of the clock.
        info.tmz_date = {0, 0, 12, 1, 0, 2021};
        // The negative window size asks for raw deflate without a zlib header, as zip entries
        // need. 0x800 is the bit that declares the name to be UTF-8; without it the same bytes are
        // stored undeclared.
        if (zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, 0, e.utf8Flag ? 0x800 : 0, 0) != ZIP_OK) {
            // The loop ends but the archive is still closed below, so the handle is released on
            // this path too.
            ok = false;
            break;
        }
        if (!e.data.empty())
            ok &= zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return ok;
}

std::string Package(const std::string& version, const std::vector<std::string>& titles,
                    const std::string& creator, const std::vector<ManifestItem>& items,
                    const std::string& toc) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\"";
    // An empty version leaves the attribute out altogether, which differs from version="". The
    // properties and toc attributes below follow the same rule.
    if (!version.empty()) s += " version=\"" + version + "\"";
    s += "><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
    for (const std::string& t : titles)
        s += "<dc:title>" + t + "</dc:title>";
    s += "<dc:creator>" + creator + "</dc:creator></metadata><manifest>";
    for (const ManifestItem& i : items) {
        s += "<item id=\"" + i.id + "\" href=\"" + i.href + "\"";
        if (!i.properties.empty()) s += " properties=\"" + i.properties + "\"";
        // Every item gets the XHTML media type, whatever its href names.
        s += " media-type=\"application/xhtml+xml\"/>";
    }
    s += "</manifest><spine";
    if (!toc.empty()) s += " toc=\"" + toc + "\"";
    // The spine never has itemref children, so a book made here lists its documents in the
    // manifest alone.
    s += "/></package>";
    return s;
}

std::string Container(const std::string& rootfile) {
    return "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
           "version=\"1.0\"><rootfiles><rootfile full-path=\"" +
           rootfile + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

std::string Xhtml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>t</title></head><body>" +
           body + "</body></html>";
}

} // namespace testimport
