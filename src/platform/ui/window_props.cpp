// Window properties.
#include <algorithm>

#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {

namespace {

// Linear search by exact name. The iterator points into the window's own vector, so it must not be
// used after an entry is added or erased.
auto FindProp(detail::Window& w, std::u16string_view name) {
    return std::find_if(w.properties.begin(), w.properties.end(),
                        [&](const auto& p) { return p.first == name; });
}

} // namespace

bool SetProp(WindowHandle h, std::u16string_view name, intptr_t value) {
    detail::Window* w = detail::Find(h);
    if (!w) return false;
    auto it = FindProp(*w, name);
    // Overwriting in place keeps each name at most once in the list, so RemoveProp needs to erase
    // only one entry.
    if (it != w->properties.end())
        it->second = value;
    else
        w->properties.emplace_back(std::u16string(name), value);
    return true;
}

intptr_t GetProp(WindowHandle h, std::u16string_view name) {
    detail::Window* w = detail::Find(h);
    if (!w) return 0;
    auto it = FindProp(*w, name);
    // A stored 0 reads the same as a missing name.
    return it != w->properties.end() ? it->second : 0;
}

intptr_t RemoveProp(WindowHandle h, std::u16string_view name) {
    detail::Window* w = detail::Find(h);
    if (!w) return 0;
    auto it = FindProp(*w, name);
    if (it == w->properties.end()) return 0;
    // Copied out first because erase invalidates the iterator.
    const intptr_t value = it->second;
    w->properties.erase(it);
    return value;
}

} // namespace platform::ui
