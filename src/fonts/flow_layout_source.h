// FlowLayoutSource: the small companion every FlowLayout carries. It feeds no text; it holds two
// extents of 300.0 and a position that each draw resets to (0, 0).
#pragma once

#include <cstdint>

#include "fonts/com_base.h"

namespace fonts {

class FlowLayoutSource : public ComBase<QiListSelf<FlowLayoutSource, QiList<IUnknown, QiListNil>>> {
public:
    static constexpr Guid kIid = {
        0x84600D90, 0x8F09, 0x480F, {0x92, 0x75, 0xD7, 0x11, 0x25, 0xFC, 0xD0, 0xC3}};

    // A source with count 1 in the caller's hands; null when memory runs out.
    static platform::ComPtr<FlowLayoutSource> Create() { return MakeCounted<FlowLayoutSource>(); }

    float width = 300.0f;
    float height = 300.0f;
    int32_t positionX = 0;
    int32_t positionY = 0;
};

} // namespace fonts
