// Reference-counted interfaces in the COM style the text-layout classes are written against: an
// HRESULT-style result code, 16-byte interface identifiers, IUnknown with QueryInterface/AddRef/Release,
// and ComPtr, a holder that releases on destruction. Counts are atomic; nothing here throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {

using HRESULT = int32_t;
using BOOL = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    friend bool operator==(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }
};
static_assert(sizeof(Guid) == 16);

struct IUnknown {
    static constexpr Guid kIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Sets *out to null first; on success *out holds a counted reference.
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Identifier of an interface type (each interface declares kIid).
template <class T> constexpr const Guid& IidOf() {
    return T::kIid;
}

// Holds one counted reference; releases it when destroyed or reset.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p, bool addRef = false) : p_(p) {
        if (p_ && addRef) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Out-parameter slot: releases what is held and hands out the address.
    T** Put() {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    // Gives up ownership without releasing.
    T* Detach() { return std::exchange(p_, nullptr); }
    template <class U> HRESULT As(ComPtr<U>* out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(IidOf<U>(), out->PutVoid());
    }

private:
    T* p_ = nullptr;
};

// Implementation helper: an object that implements interface I (and its bases, each naming its parent as
// `Base`) with an atomic count starting at 1 in the creator's hands.
template <class I> bool QueryChain(I* self, const Guid& iid, void** out) {
    if (iid == I::kIid) {
        *out = self;
        return true;
    }
    if constexpr (requires { typename I::Base; })
        return QueryChain<typename I::Base>(self, iid, out);
    else
        return false;
}

template <class I> class RefCounted : public I {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Accepts(iid) || !QueryChain<I>(this, iid, out)) return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        uint32_t n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) delete this;
        return n;
    }

protected:
    virtual ~RefCounted() = default;
    // Lets an object refuse an interface of its chain (e.g. a newer factory version on an older system).
    virtual bool Accepts(const Guid&) const { return true; }

private:
    std::atomic<uint32_t> count_{1};
};

// Makes a RefCounted object (count 1) or returns null when memory runs out.
template <class T, class... Args> T* MakeCom(Args&&... args) {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}

} // namespace platform
