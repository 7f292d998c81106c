#include "render/image_runs.h"

#include <algorithm>
#include <memory>

#include "compose/display_line.h"
#include "compose/inline_image.h"

namespace render {

bool ImageNotePath(const char16_t* text, int count, const char16_t* documentPath, std::u16string& path) {
    path.clear();
    if (count < 4 || count > compose::kCellCapacity || text[count - 3] != u'入' || text[count - 2] != u'る')
        return false;
    auto buffer = std::make_unique<compose::WorkBuffer>();
    std::copy_n(text, count, buffer->data());
    compose::InlineImageName name;
    if (!compose::FindInlineImageName(*buffer, 0, count - 1, name)) return false;
    if (!compose::ResolveInlineImagePath(documentPath ? documentPath : u"", name, path)) path.clear();
    return true;
}

ImagePlace PlaceImage(const ImageLineValues& l, int32_t w, int32_t h, int32_t E) {
    // Fitted to the extent across the line; an image of no size stays so.
    if (l.vertical) {
        if (w != E && w != 0) {
            h = static_cast<int32_t>(static_cast<int64_t>(E) * h / w);
            w = E;
        }
    } else if (h != E && h != 0) {
        w = static_cast<int32_t>(static_cast<int64_t>(E) * w / h);
        h = E;
    }
    const int32_t W = static_cast<int32_t>(w * l.zoom), H = static_cast<int32_t>(h * l.zoom);
    const int32_t thickness = l.lowerEdge - l.topEdge;
    const int32_t s = l.position > 0 || l.hasText ? l.topEdge : l.ascentEdge;
    ImagePlace out;
    if (l.vertical) {
        int32_t c = 0;
        if (l.hasText && thickness > W)
            c = static_cast<int32_t>(((l.descentEdge - l.ascentEdge) - W) / 2.0 + (l.ascentEdge - l.topEdge));
        const int32_t left = l.area.right - l.origin.x - s - static_cast<int32_t>(E * l.zoom) - c;
        const int32_t top = l.area.top - l.origin.y + l.pen;
        out.rect = {left, top, left + W, top + H};
        out.along = H;
    } else {
        // Centred as if it had its size before the zoom.
        int32_t c = 0;
        if (l.hasText && thickness > h) c = ((l.descentEdge - l.ascentEdge) - h) / 2 + (l.ascentEdge - l.topEdge);
        const int32_t left = l.area.left - l.origin.x + l.pen;
        const int32_t top = l.area.top - l.origin.y + s + c;
        out.rect = {left, top, left + W, top + H};
        out.along = W;
    }
    return out;
}

std::vector<int> CaptionPieces(const int32_t* advances, int count, int32_t width) {
    std::vector<int> pieces;
    int at = 0;
    while (at < count) {
        int n = 0;
        int64_t sum = 0;
        while (at + n < count && sum + advances[at + n] <= width)
            sum += advances[at + n++];
        if (n == 0) n = 1;
        pieces.push_back(n);
        at += n;
    }
    return pieces;
}

} // namespace render
