/*
 * Keeps one error code per thread and translates errno values into the codes callers compare
 * against. The errno overloads translate, store and return the code in one step, so a failing call
 * can report and return it together.
 */
#include "platform/base/last_error.h"

#include <cerrno>

namespace platform {
namespace {
// Thread-local, so a failure on one thread does not overwrite the code another is about to read.
thread_local uint32_t t_lastError = kErrorSuccess;
} // namespace

uint32_t GetLastError() {
    return t_lastError;
}
void SetLastError(uint32_t code) {
    t_lastError = code;
}

uint32_t ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EEXIST:
        return kErrorAlreadyExists;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameExcedRange;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case EBUSY:
        return kErrorBusy;
    case EISDIR:
        return kErrorDirectory;
    case EPIPE:
        return kErrorBrokenPipe;
    case ETIMEDOUT:
        return kErrorTimeout;
    case EAGAIN:
        return kErrorLockViolation;
    case ENOSYS:
    case EOPNOTSUPP:
        return kErrorNotSupported;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EFAULT:
        return kErrorInvalidAddress;
    default:
        // Keeps the errno readable in the low bits: an unlisted errno 5 becomes 0x20000005.
        return kErrorFromErrnoBase | static_cast<uint32_t>(err);
    }
}

uint32_t SetLastErrorFromErrno(int err) {
    uint32_t code = ErrorFromErrno(err);
    SetLastError(code);
    return code;
}

// Reads errno at the moment of the call, so it must come before any other call that may change
// errno.
uint32_t SetLastErrorFromErrno() {
    return SetLastErrorFromErrno(errno);
}

} // namespace platform
