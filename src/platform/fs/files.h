// Files and folders. Paths are UTF-16 with '/' as separator (converted to UTF-8 for the system).
// Listing order is by name without case; patterns match without case; a move never overwrites.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/system_time.h"

namespace platform {

// A name that is not valid UTF-8 keeps its bytes: each byte of a broken sequence becomes the lone
// surrogate U+DC00 + byte (no text holds one), which NativePath turns back into that byte, so such a
// file can be listed and opened again. Valid UTF-8 is taken as it is, U+FFFD included.
std::u16string NameFromNative(std::string_view name);
std::string NativePath(std::u16string_view path);
// A path as a person reads it: each part holding such bytes decoded as Windows-31J when its bytes are
// that, else each byte shown as U+FFFD. Only for showing; the path itself keeps its bytes.
std::u16string DisplayName(std::u16string_view path);
// Whether path[i] is such a kept byte (U+DC80-DCFF that is not the second half of a pair).
bool IsNameByte(std::u16string_view path, size_t i);

bool PathExists(std::u16string_view path);  // anything, links not followed
bool IsDirectory(std::u16string_view path); // a real folder (a link to one is not)
bool IsRegularFile(std::u16string_view path);
// Creates one folder (mode 0777 & umask); false with the last error set (kErrorAlreadyExists when it
// exists).
bool CreateDirectory(std::u16string_view path);
// Creates the folder and its missing parents; true when it exists afterwards as a folder.
bool CreateDirectories(std::u16string_view path);
bool RemoveDirectory(std::u16string_view path);
bool DeleteFile(std::u16string_view path); // a link itself, never its target
// Never overwrites: false (kErrorAlreadyExists) when the target exists.
bool MoveFile(std::u16string_view from, std::u16string_view to);
bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);

// The one opener of outside input (texts, archives, books, pages, settings and side files). The open
// does not wait (a FIFO without a writer would hold it for ever) and what was opened must be a regular
// file of at most maxBytes: a folder is refused with EISDIR, a FIFO, socket or device with ENODEV, a
// larger file with EFBIG. Returns the descriptor (blocking again; the caller closes it) or -1 with errno
// and the last error set; *size receives the file's size. flags are open(2)'s access and creation flags.
int OpenInputFile(std::u16string_view path, int flags = 0, uint64_t maxBytes = UINT64_MAX,
                  uint64_t* size = nullptr);
int OpenInputFileNative(const std::string& path, int flags = 0, uint64_t maxBytes = UINT64_MAX,
                        uint64_t* size = nullptr);

// The whole file, or nothing (last error set); a file larger than maxBytes is refused.
std::optional<std::string> ReadFileBytes(std::u16string_view path, size_t maxBytes = size_t{1} << 30);
// Reads up to n bytes from the start of the file; nothing when it cannot be opened.
std::optional<std::string> ReadFilePrefix(std::u16string_view path, size_t n);
// Writes a new file (fails when it exists and failIfExists is set).
bool WriteNewFile(std::u16string_view path, std::string_view bytes, bool failIfExists);
// Replaces a file's content at once: writes a temporary file in the same folder and renames it over
// path (a link is replaced, not followed), so readers see the old or the new content, never a mix.
// A failure leaves the old file as it was. kOpenFailed: the temporary file could not be created.
enum class ReplaceResult { kOk, kOpenFailed, kWriteFailed };
ReplaceResult ReplaceFileContents(std::u16string_view path, std::string_view bytes);
// Sets the modification time from a local broken-down time.
bool SetFileTimeLocal(std::u16string_view path, const SystemTime& local);

std::u16string GetCurrentDirectory();
// The path made absolute against the current folder and cleaned by its letters alone, as the other
// platform does it: no "." part, ".." takes the part before it away (none above "/"), no doubled or
// final "/" (except "/" itself). One file then has one name. Empty when the current folder is unknown
// and the path is relative.
std::u16string AbsolutePath(std::u16string_view path);
bool SetCurrentDirectory(std::u16string_view path);
// The running program's own path (/proc/self/exe).
std::u16string ModuleFileName();
// A program path as started: a bare name (found through the search path) becomes ModuleFileName(), a
// relative one is joined to the current folder. The programs derive their files from it and change the
// current folder later (archive unpacking), so a relative path would move them.
std::u16string AbsoluteProgramPath(std::u16string_view started);

struct DirEntry {
    std::u16string name;
    bool isDirectory = false; // a real folder; a link is never one
    bool isLink = false;
    uint64_t size = 0;
};
// The entries of a folder matching the pattern ("*", "*.syl", "a?c"; without case), "." and ".."
// excluded, sorted by name without case. Nothing (last error set) when the folder cannot be listed.
std::optional<std::vector<DirEntry>> ListDirectory(std::u16string_view folder,
                                                   std::u16string_view pattern = u"*");
bool MatchPattern(std::u16string_view pattern, std::u16string_view name);

} // namespace platform
