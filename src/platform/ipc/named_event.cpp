#include "platform/ipc/named_event.h"

#include <chrono>
#include <map>

namespace platform {

namespace {

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::u16string, std::weak_ptr<NamedEvent>, std::less<>>& Registry() {
    static std::map<std::u16string, std::weak_ptr<NamedEvent>, std::less<>> r;
    return r;
}

} // namespace

std::shared_ptr<NamedEvent> NamedEvent::Create(std::u16string_view name, bool manualReset, bool signalled) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& r = Registry();
    auto it = r.find(name);
    if (it != r.end()) {
        if (auto living = it->second.lock()) return living;
    }
    auto event = std::make_shared<NamedEvent>(manualReset, signalled);
    if (!name.empty()) r[std::u16string(name)] = event;
    return event;
}

std::shared_ptr<NamedEvent> NamedEvent::Open(std::u16string_view name) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.lock();
}

void NamedEvent::Set() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signalled_ = true;
    }
    if (manual_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void NamedEvent::Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = false;
}

bool NamedEvent::IsSet() {
    std::lock_guard<std::mutex> guard(mutex_);
    return signalled_;
}

WaitResult NamedEvent::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signalled_; };
    if (timeoutMs == kInfinite) {
        changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return WaitResult::kTimeout;
    }
    if (!manual_) signalled_ = false;
    return WaitResult::kSignaled;
}

} // namespace platform
