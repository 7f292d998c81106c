// Nodes made and dropped by the thousand (a layout's pages, areas, lines and runs) are kept on a list of
// the freeing thread's own when dropped, and the next one made on that thread takes one from it: a page's
// chain freed and the next page's made then cost a push and a pop each, where the heap's shared bins and
// their consolidation would take the most of it. A type opts in by deriving from PooledNew<Type>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define REKTA_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define REKTA_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define REKTA_POOL_POISON(p, n) ((void)(p), (void)(n))
#define REKTA_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace detail {

// One thread's kept nodes of one size. Plain data, so that it stays readable while the thread's other
// objects are destroyed at its end (a node freed then goes back to the heap).
struct NodeList {
    void* head = nullptr;
    uint32_t count = 0;
    bool closed = false;
};

// Gives a thread's kept nodes back to the heap when the thread ends.
struct NodeListCloser {
    NodeList& list;
    std::size_t size;
    ~NodeListCloser() {
        list.closed = true;
        while (void* p = list.head) {
            REKTA_POOL_UNPOISON(p, size);
            list.head = *static_cast<void**>(p);
            ::operator delete(p);
        }
        list.count = 0;
    }
};

} // namespace detail

template <class T, uint32_t kMostKept = 1u << 16> struct PooledNew {
    static void* operator new(std::size_t size) {
        detail::NodeList& list = Nodes();
        if (size == sizeof(T) && list.head) {
            void* p = list.head;
            REKTA_POOL_UNPOISON(p, sizeof(T));
            list.head = *static_cast<void**>(p);
            --list.count;
            return p;
        }
        return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) {
        if (!p) return;
        detail::NodeList& list = Nodes();
        if (size == sizeof(T) && !list.closed && list.count < kMostKept) {
            thread_local detail::NodeListCloser closer{list, sizeof(T)};
            (void)closer;
            *static_cast<void**>(p) = list.head;
            list.head = p;
            ++list.count;
            REKTA_POOL_POISON(p, sizeof(T));
            return;
        }
        ::operator delete(p);
    }

private:
    static detail::NodeList& Nodes() {
        static_assert(sizeof(T) >= sizeof(void*));
        thread_local detail::NodeList list;
        return list;
    }
};

} // namespace platform
