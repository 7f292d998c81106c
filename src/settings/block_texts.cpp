// Terminators for the text fields of the stored blocks, so that a block read from a file or from
// shared memory can never be read past a field's end.
#include <span>

#include "platform/base/strings.h"
#include "settings/ini_keys.h"
#include "settings/style_settings.h"

namespace settings {
namespace {

template <size_t N> void Terminate(char16_t (&field)[N]) {
    platform::TerminateFixed(std::span<char16_t>(field, N));
}

void TerminateBlock(void* block, IniBlock which) {
    for (const IniKey& k : AllIniKeys()) {
        if (k.block != which || k.kind != IniKind::Text) continue;
        auto* field = reinterpret_cast<char16_t*>(static_cast<uint8_t*>(block) + k.offset);
        platform::TerminateFixed(std::span<char16_t>(field, k.capacity));
    }
}

} // namespace

void TerminateTexts(WindowSettings& ws) {
    TerminateBlock(&ws, IniBlock::Window);
}
void TerminateTexts(SharedSettings& ss) {
    TerminateBlock(&ss, IniBlock::Shared);
}

void TerminateTexts(StyleSettings& s) {
    for (auto* f : {s.Charset, s.FaceNameMain, s.FaceNameRuler, s.FaceNamePageN, s.FaceNameSub,
                    s.FaceNamePole, s.FaceNameDotmark, s.FaceNameOdorizi, s.FaceNameDash})
        platform::TerminateFixed(std::span<char16_t>(f, 32));
    Terminate(s.KinsokuT);
    Terminate(s.KinsokuH);
    Terminate(s.KinsokuB);
    Terminate(s.Yokofont);
}

} // namespace settings
