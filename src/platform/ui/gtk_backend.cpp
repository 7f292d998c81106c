#include "platform/ui/backend.h"
namespace platform::ui::detail {
std::unique_ptr<Backend> MakeGtkBackend() {
    return nullptr;
}
} // namespace platform::ui::detail
