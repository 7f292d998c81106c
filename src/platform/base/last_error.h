// The thread's last-error code, as the failing call left it. Codes keep the values our callers compare
// against and show ("LastCode=%d"); POSIX failures are mapped from errno.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorBrokenPipe = 109;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorBusy = 170;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;
inline constexpr uint32_t kErrorWaitTimeout = 258;
inline constexpr uint32_t kErrorDirectory = 267;
inline constexpr uint32_t kErrorInvalidAddress = 487;
inline constexpr uint32_t kErrorCantResolveFilename = 1921;
inline constexpr uint32_t kErrorTimeout = 1460;
// errno values without a closer match: this bit plus the errno.
inline constexpr uint32_t kErrorFromErrnoBase = 0x20000000;

uint32_t GetLastError();
void SetLastError(uint32_t code);
// Maps an errno value to a last-error code.
uint32_t ErrorFromErrno(int err);
// SetLastError(ErrorFromErrno(errno)); returns the code.
uint32_t SetLastErrorFromErrno();
uint32_t SetLastErrorFromErrno(int err);

} // namespace platform
