/*
 * Answers message boxes through a replaceable display backend and keeps a record of each answered
 * one. A call copies the backend and the preset reply out of the shared state, gets its answer
 * with the mutex released, then locks again to append the record. The setters therefore affect
 * calls that read the state after them.
 */
#include "platform/ui/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/strings.h"

namespace platform {
namespace {

struct State {
    std::mutex mutex;
    std::vector<MessageBoxRecord> records;
    MessageBoxBackend backend;
    MessageBoxBackend defaultBackend;
    int reply = 0;
};

State& GetState() {
    static State state;
    return state;
}

// Masks off the icon and default-button bits: 0x24 leaves 0x4 and gives kIdYes. OK, OK/Cancel and
// unlisted values give kIdOk.
int FirstButton(uint32_t flags) {
    switch (flags & 0xF) {
    case kMbAbortRetryIgnore:
        return kIdAbort;
    case kMbYesNoCancel:
    case kMbYesNo:
        return kIdYes;
    case kMbRetryCancel:
        return kIdRetry;
    default:
        return kIdOk;
    }
}

bool Headless() {
    const char* ui = std::getenv("REKTA_UI");
    return ui && std::strcmp(ui, "headless") == 0;
}

} // namespace

int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view title, uint32_t flags) {
    State& s = GetState();
    MessageBoxRecord record{owner, std::u16string(title), std::u16string(text), flags, 0};
    std::fprintf(stderr, "[%s] %s (flags 0x%x)\n", Utf16ToUtf8(title).c_str(), Utf16ToUtf8(text).c_str(),
                 flags);
    MessageBoxBackend backend;
    int reply;
    {
        // This lock must end before the backend runs: std::mutex is not recursive, and a backend
        // may open another box.
        std::lock_guard lock(s.mutex);
        backend = s.backend ? s.backend : s.defaultBackend;
        reply = s.reply;
    }
    // A backend's answer replaces the preset reply.
    if (backend && !Headless())
        reply = backend(record);
    else if (reply == 0)
        reply = FirstButton(flags);
    record.reply = reply;
    // Recorded after the answer, so a box opened by the backend stands before the outer one.
    std::lock_guard lock(s.mutex);
    s.records.push_back(std::move(record));
    return reply;
}

void SetMessageBoxBackend(MessageBoxBackend backend) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.backend = std::move(backend);
}

void SetDefaultMessageBoxBackend(MessageBoxBackend backend) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.defaultBackend = std::move(backend);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    return s.records;
}

void ClearRecordedMessageBoxes() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.records.clear();
}

void SetMessageBoxReply(int reply) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.reply = reply;
}

} // namespace platform
