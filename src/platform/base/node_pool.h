// Nodes made and dropped by the thousand (a layout's pages, areas, lines and runs) are kept on a list of
// the freeing thread's own when dropped, and the next one made on that thread takes one from it: a page's
// chain freed and the next page's made then cost a push and a pop each, where the heap's shared bins and
// their consolidation would take the most of it. A thread that ends hands its kept nodes to the process's
// list, which the next thread short of nodes takes whole: a search's workers end with their last file's
// nodes, and freeing them one by one would hold up the search's end. The process's list is never freed
// (the system takes it back at the exit, which does not wait for it). A type opts in by deriving from
// PooledNew<Type>.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define REKTA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REKTA_POOL_ASAN 1
#endif
#endif

#if defined(REKTA_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define REKTA_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define REKTA_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define REKTA_POOL_POISON(p, n) ((void)(p), (void)(n))
#define REKTA_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace detail {

// A chain of kept nodes, each holding the next one's address in its first bytes.
struct NodeChain {
    void* head = nullptr;
    void* tail = nullptr;
    uint64_t count = 0;
};

// The nodes of one size that ended threads left.
struct SharedNodes {
    std::mutex lock;
    NodeChain chain;
    std::atomic<bool> any{false};
};

// One thread's kept nodes of one size. Plain data, so that it stays readable while the thread's other
// objects are destroyed at its end (a node freed after the hand-over goes back to the heap).
struct NodeList {
    NodeChain chain;
    bool closed = false;
};

// Hands a thread's kept nodes to the process's list when the thread ends.
struct NodeListCloser {
    NodeList& list;
    SharedNodes& shared;
    std::size_t size;
    ~NodeListCloser() {
        list.closed = true;
        NodeChain& own = list.chain;
        if (!own.head) return;
#if defined(REKTA_POOL_ASAN)
        // The leak check reads no poisoned memory: the handed-over nodes are left readable, or every node
        // but the first would count as lost.
        for (void* p = own.head; p; p = *static_cast<void**>(p))
            REKTA_POOL_UNPOISON(p, size);
#endif
        std::lock_guard<std::mutex> guard(shared.lock);
        *static_cast<void**>(own.tail) = shared.chain.head;
        if (!shared.chain.tail) shared.chain.tail = own.tail;
        shared.chain.head = own.head;
        shared.chain.count += own.count;
        shared.any.store(true, std::memory_order_relaxed);
        own = NodeChain{};
    }
};

} // namespace detail

template <class T, uint32_t kMostKept = 1u << 16> struct PooledNew {
    static void* operator new(std::size_t size) {
        detail::NodeList& list = Nodes();
        if (size != sizeof(T)) return ::operator new(size);
        detail::NodeChain& own = list.chain;
        if (!own.head && !list.closed && Shared().any.load(std::memory_order_relaxed)) {
            KeepUntilThreadEnd(list);
            TakeShared(own);
        }
        if (void* p = own.head) {
            REKTA_POOL_UNPOISON(p, sizeof(T));
            own.head = *static_cast<void**>(p);
            if (!own.head) own.tail = nullptr;
            --own.count;
            return p;
        }
        return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) {
        if (!p) return;
        detail::NodeList& list = Nodes();
        detail::NodeChain& own = list.chain;
        if (size == sizeof(T) && !list.closed && own.count < kMostKept) {
            KeepUntilThreadEnd(list);
            *static_cast<void**>(p) = own.head;
            if (!own.head) own.tail = p;
            own.head = p;
            ++own.count;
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
    // Makes sure the thread's list is handed over at its end (once it holds a node).
    static void KeepUntilThreadEnd(detail::NodeList& list) {
        thread_local detail::NodeListCloser closer{list, Shared(), sizeof(T)};
        (void)closer;
    }
    // Never destroyed: nodes may be dropped while the program's statics are.
    static detail::SharedNodes& Shared() {
        static detail::SharedNodes* shared = new detail::SharedNodes;
        return *shared;
    }
    static void TakeShared(detail::NodeChain& own) {
        detail::SharedNodes& shared = Shared();
        std::lock_guard<std::mutex> guard(shared.lock);
        own = shared.chain;
        shared.chain = detail::NodeChain{};
        shared.any.store(false, std::memory_order_relaxed);
#if defined(REKTA_POOL_ASAN)
        // Kept nodes are unreadable again, as on the list they came from.
        for (void* p = own.head; p;) {
            void* next = *static_cast<void**>(p);
            REKTA_POOL_POISON(p, sizeof(T));
            p = next;
        }
#endif
    }
};

} // namespace platform
