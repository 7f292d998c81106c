// The registry mapping "REKTAVIEWER_MAP" and its hand-over mailbox are written by every running viewer,
// the search program and the catalogue, any of which may be damaged or hostile: the bytes become the
// block (from its start, the rest zero), and a viewer registers, reads the window list, the shared and
// first window's settings, the mailbox and a handed-over search, steps to the next window, hands a
// document over and unregisters. Holds: no crash, no read outside the block, every text read ends
// inside its field, the list never holds more windows than the block has slots, the mutex is free again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "platform/ipc/named_mapping.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/handover_mailbox.h"
#include "settings/instance_map.h"

namespace {

template <size_t N> bool Terminated(const char16_t (&field)[N]) {
    return std::find(field, field + N, u'\0') != field + N;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sizeof(settings::InstanceMap)) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    static std::unique_ptr<platform::NamedMapping> mapping =
        platform::NamedMapping::Open(settings::kRegistryMapName, sizeof(settings::InstanceMap));
    FUZZ_CHECK(mapping);
    {
        platform::MappedView view = mapping->Map(true);
        FUZZ_CHECK(view);
        std::memset(view.Data(), 0, view.Size());
        if (size) std::memcpy(view.Data(), data, size);
    }

    auto app = settings::CreateAppSettings(u"\"/fuzz/RektaViewer\" \"/fuzz/本.txt\"");
    settings::SetOpenedFilePath(*app, u"/fuzz/本.txt");
    settings::RegisterInstance(*app, 0);
    settings::RefreshWindowList(*app);
    FUZZ_CHECK(app->listCount >= 0 && app->listCount <= settings::kInstanceSlotCount);
    for (int i = 0; i < app->listCount; ++i) {
        FUZZ_CHECK(Terminated(app->windowList[i].title));
        FUZZ_CHECK(Terminated(app->windowList[i].path));
    }
    settings::LoadSharedSettings(*app);
    settings::LoadFirstEncodingSettings(*app);
    settings::LoadFirstFindOptions(*app);
    settings::LoadOwnEncodingSettings(*app);
    settings::LoadOwnFindOptions(*app);

    char16_t path[512] = {}, style[65] = {};
    settings::ReadHandOverMailbox(*app, std::span<char16_t>(path), std::span<char16_t>(style));
    FUZZ_CHECK(Terminated(path) && Terminated(style));
    settings::ReadHandOverFindRequest(*app);
    settings::FindHandOverTarget(*app);
    settings::ActivatePreviousWindow(*app);
    settings::ActivateNextWindow(*app);
    settings::HandOverDocument(*app, 0, u"/fuzz/別.txt", u"様式");
    settings::UpdateInstanceSlot(*app, u"題");
    settings::PublishSharedSettings(*app);
    settings::UnregisterInstance(*app);

    platform::NamedMutex* mutex = settings::RegistryMutex(*app);
    // Ownership is recursive: a level left held would take one more release.
    FUZZ_CHECK(mutex && mutex->Wait(0) != platform::WaitResult::kTimeout);
    FUZZ_CHECK(mutex->Release());
    FUZZ_CHECK(!mutex->Release());
    platform::ClearRecordedMessageBoxes();
    return 0;
}
