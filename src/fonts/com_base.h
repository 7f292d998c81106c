// ComBase: the reference-counted base of the text-layout classes. The object holds one interface table
// per interface of its list that has a table of its own, then the count; QueryInterface answers exactly
// the identifiers of the list, in list order, and every table of one object shares the one count.
//
// A creator constructs the object (count 0) and calls AddRef once; the last Release frees it, unless the
// class is a local object that overrides OnLastRelease (TextAnalysis). No exception leaves these objects:
// operations that can run out of memory catch and return HResultFromCaughtException().
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/dwrite/com.h"

namespace fonts {

using platform::Guid;
using platform::HRESULT;
using platform::IUnknown;

// Inside a catch handler: E_OUTOFMEMORY for an allocation failure, E_FAIL for anything else.
HRESULT HResultFromCaughtException() noexcept;

// Interface lists: QiList<I, Rest> is an interface with its own table; QiListSelf<C, Rest> stands for
// the class itself, identified by C::kIid; QiListNil ends the list.
struct QiListNil {};
template <class I, class Rest> struct QiList {};
template <class Self, class Rest> struct QiListSelf {};

namespace detail {

// One table of I; the wrapper keeps two tables that share a base (IUnknown) apart.
template <class I> struct InterfaceTable : I {};

template <class List> struct Tables {};
template <class I, class Rest> struct Tables<QiList<I, Rest>> : InterfaceTable<I>, Tables<Rest> {};
template <class Self, class Rest> struct Tables<QiListSelf<Self, Rest>> : Tables<Rest> {};

// The first table of a list: the one the self entry and the IUnknown of a one-table class stand for.
template <class List> struct FirstTable;
template <class I, class Rest> struct FirstTable<QiList<I, Rest>> { using type = I; };
template <class Self, class Rest> struct FirstTable<QiListSelf<Self, Rest>> : FirstTable<Rest> {};

} // namespace detail

template <class List> class ComBase : public detail::Tables<List> {
public:
    ComBase(const ComBase&) = delete;
    ComBase& operator=(const ComBase&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (!out) return platform::E_POINTER;
        *out = nullptr;
        if (!Find(static_cast<List*>(nullptr), iid, out)) return platform::E_NOINTERFACE;
        AddRef();
        return platform::S_OK;
    }
    uint32_t AddRef() override { return static_cast<uint32_t>(count_.fetch_add(1) + 1); }
    uint32_t Release() override {
        const int32_t n = count_.fetch_sub(1) - 1;
        if (n == 0) OnLastRelease();
        return static_cast<uint32_t>(n);
    }
    int32_t RefCount() const { return count_.load(); }

protected:
    ComBase() = default;
    virtual ~ComBase() = default;
    virtual void OnLastRelease() { delete this; }

    // The table pointer of interface I (I must be in the list with its own table).
    template <class I> I* TableOf() { return static_cast<detail::InterfaceTable<I>*>(this); }

private:
    bool Find(QiListNil*, const Guid&, void**) { return false; }
    template <class I, class Rest> bool Find(QiList<I, Rest>*, const Guid& iid, void** out) {
        if (iid == I::kIid) {
            *out = TableOf<I>();
            return true;
        }
        return Find(static_cast<Rest*>(nullptr), iid, out);
    }
    template <class Self, class Rest> bool Find(QiListSelf<Self, Rest>*, const Guid& iid, void** out) {
        if (iid == Self::kIid) {
            *out = TableOf<typename detail::FirstTable<List>::type>();
            return true;
        }
        return Find(static_cast<Rest*>(nullptr), iid, out);
    }

    std::atomic<int32_t> count_{0};
};

// Constructs a T (count 0) and takes the creator's reference; null when memory runs out.
template <class T, class... Args> platform::ComPtr<T> MakeCounted(Args&&... args) {
    T* object = nullptr;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (...) {
        return {};
    }
    return platform::ComPtr<T>(object, true);
}

} // namespace fonts
