// The key-binding file reader: the bytes stored as the file beside a settings file and read into the
// command table. Holds: a refused file leaves the built-in bindings in force; an accepted one is written
// back and read again to the same accelerators.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "support/scratch_folder.h"
#include "viewer/key_binding_file.h"

namespace {

bool SameAccelerators(const std::vector<platform::ui::Accel>& a, const std::vector<platform::ui::Accel>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fVirt != b[i].fVirt || a[i].key != b[i].key || a[i].cmd != b[i].cmd) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    viewer::ResetCommandKeyTable();
    viewer::ClearCurrentAccelerators();
    viewer::BuildAcceleratorTable();
    const std::vector<platform::ui::Accel> builtIn = viewer::CurrentAccelerators();

    fuzz::WriteScratchFile("RektaViewer.kyb", data, size);
    const std::u16string ini = platform::Utf8ToUtf16(fuzz::ScratchFolder() + "/RektaViewer.ini");
    uint32_t error = 0;
    const int r = viewer::ReadKeyBindingFile(ini, error);
    if (r != frame::kKeyFileOk) {
        FUZZ_CHECK(SameAccelerators(viewer::CurrentAccelerators(), builtIn));
        return 0;
    }
    const std::vector<platform::ui::Accel> read = viewer::CurrentAccelerators();
    FUZZ_CHECK(viewer::WriteKeyBindingFile(ini, error) == frame::kKeyFileOk);
    FUZZ_CHECK(viewer::ReadKeyBindingFile(ini, error) == frame::kKeyFileOk);
    FUZZ_CHECK(SameAccelerators(viewer::CurrentAccelerators(), read));
    return 0;
}
