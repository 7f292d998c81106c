// OpaqueHandle: an owning handle to an object of a lower layer that this folder does not know (a named
// mutex or a mapping of platform/ipc). The creator stores the object with its deleter; users that know
// the type take it back with Get<T>(). Null until filled.
#pragma once

#include <memory>

namespace settings {

class OpaqueHandle {
public:
    OpaqueHandle() = default;
    template <typename T> static OpaqueHandle Own(std::unique_ptr<T> object) {
        OpaqueHandle h;
        h.ptr_ = std::unique_ptr<void, void (*)(void*)>(object.release(),
                                                        [](void* p) { delete static_cast<T*>(p); });
        return h;
    }
    template <typename T> T* Get() const { return static_cast<T*>(ptr_.get()); }
    explicit operator bool() const { return ptr_ != nullptr; }
    void Reset() { ptr_.reset(); }

private:
    std::unique_ptr<void, void (*)(void*)> ptr_{nullptr, [](void*) {}};
};

} // namespace settings
