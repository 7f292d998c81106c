/*
 * Keeps a pthread mutex in a mapped file, so that processes opening the same name lock the same
 * object. Open sizes and maps the file and initialises the mutex under a file lock; Wait and
 * Release then touch only the mapping. The pthread return codes become a WaitResult or the last
 * error.
 */
#include "platform/ipc/named_mutex.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/ipc/ipc_files.h"

namespace platform {

namespace {
constexpr uint64_t kReadyMagic = 0x5845'5455'4d41'544bull;
constexpr uint32_t kErrorNotOwner = 288;
} // namespace

// The file's whole content.
struct NamedMutex::Shared {
    pthread_mutex_t mutex;
    uint64_t ready;
};

std::unique_ptr<NamedMutex> NamedMutex::Open(std::u16string_view name) {
    using namespace ipc_detail;
    std::string path = RuntimeObjectPath(name, ".mutex");
    if (path.empty()) return nullptr;
    UniqueFd fd(OpenCloexec(path, O_RDWR | O_CREAT | O_NOFOLLOW));
    if (!fd.IsValid()) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    // Creation and initialisation happen under an exclusive flock, so a creator killed half-way leaves a
    // file without the ready mark, which the next opener initialises again.
    if (!LockFile(fd.Get(), LOCK_EX)) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    struct stat st {};
    // A new file has size 0 and grows with zeros, so its ready field cannot match the mark and the
    // mutex gets initialised below.
    if (::fstat(fd.Get(), &st) != 0 ||
        (st.st_size < static_cast<off_t>(sizeof(Shared)) && ::ftruncate(fd.Get(), sizeof(Shared)) != 0)) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (mem == MAP_FAILED) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    auto* shared = static_cast<Shared*>(mem);
    if (shared->ready != kReadyMagic) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        // Robust makes a holder's death show up as EOWNERDEAD in the next lock, where a plain
        // mutex would block for good.
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        int rc = pthread_mutex_init(&shared->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
        if (rc != 0) {
            ::munmap(mem, sizeof(Shared));
            // pthread calls return the error number and do not set errno, so rc is passed on.
            SetLastErrorFromErrno(rc);
            return nullptr;
        }
        // Stored last and with release order, so the mark cannot be seen ahead of the mutex it
        // vouches for.
        __atomic_store_n(&shared->ready, kReadyMagic, __ATOMIC_RELEASE);
    }
    LockFile(fd.Get(), LOCK_UN);
    return std::unique_ptr<NamedMutex>(new NamedMutex(shared));
}

NamedMutex::~NamedMutex() {
    ::munmap(shared_, sizeof(Shared));
}

WaitResult NamedMutex::Wait(uint32_t timeoutMs) {
    int rc;
    if (timeoutMs == kInfinite) {
        rc = pthread_mutex_lock(&shared_->mutex);
    } else {
        timespec deadline{};
        // pthread_mutex_timedlock takes an absolute CLOCK_REALTIME time, so the time-out is added
        // to the present.
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
        // tv_nsec must stay below one second or the lock call rejects it. 1500 ms from 10.7 s
        // gives 11 s and 1200000000 ns, carried to 12 s and 200000000 ns.
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000;
        }
        rc = pthread_mutex_timedlock(&shared_->mutex, &deadline);
    }
    switch (rc) {
    case 0:
        return WaitResult::kSignaled;
    case EOWNERDEAD:
        // We own it now; marking it consistent keeps it usable for everyone after us.
        pthread_mutex_consistent(&shared_->mutex);
        return WaitResult::kAbandoned;
    case ETIMEDOUT:
        return WaitResult::kTimeout;
    default:
        SetLastErrorFromErrno(rc);
        return WaitResult::kFailed;
    }
}

bool NamedMutex::Release() {
    int rc = pthread_mutex_unlock(&shared_->mutex);
    if (rc == 0) return true;
    // A robust or recursive mutex answers EPERM to a thread that does not own it.
    SetLastError(rc == EPERM ? kErrorNotOwner : ErrorFromErrno(rc));
    return false;
}

} // namespace platform
