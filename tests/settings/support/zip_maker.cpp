/*
 * Writes a ZIP archive entry by entry with minizip, keeping each name's bytes as given so that
 * tests can choose the encoding and the flag separately.
 */
#include "zip_maker.h"

#include <zip.h>

namespace testzip {

bool MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // The month counts from 0, so 4 is May.
        info.tmz_date = {30, 20, 10, 17, 4, 2020}; // 2020-05-17 10:20:30
        // Negative window bits give raw deflate data without a zlib header, as ZIP entries need.
        // Flag 0x800 marks the name as UTF-8.
        int r = zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                        Z_DEFAULT_STRATEGY, nullptr, 0, 0, e.utf8Flag ? 0x800 : 0, 0);
        if (r != ZIP_OK) {
            ok = false;
            break;
        }
        // An entry without data, such as a folder name ending in a slash, gets only its header.
        if (!e.data.empty())
            ok &= zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        zipCloseFileInZip(zf);
    }
    // Closing writes the central directory, so it also runs after a failed entry.
    zipClose(zf, nullptr);
    return ok;
}

} // namespace testzip
