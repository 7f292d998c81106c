/*
 * Turns the text of an image note into a path, works out where a picture goes, and cuts captions
 * into pieces. PlaceImage does the geometry purely from the line values and a size, and
 * PlacePictureFromHeader feeds it the size probed from the file. Nothing is kept between calls.
 */
#include "render/image_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    // The unit after "入る" may be anything; it is kept out of the name search, hence count - 1.
    if (!compose::FindInlineImageName(*buffer, 0, count - 1, name)) return false;
    if (!compose::ResolveInlineImagePath(documentPath ? documentPath : u"", name, path)) path.clear();
    return true;
}

namespace {

int32_t Clamp32(double v) {
    // Only NaN differs from itself. Converting it to an integer would be undefined, so it becomes
    // 0.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

ImagePlace PlaceImage(const ImageLineValues& l, int32_t w, int32_t h, int32_t E) {
    // Fitted to the extent across the line; an image of no size stays so.
    if (l.vertical) {
        if (w != E && w != 0) {
            h = Clamp32(static_cast<int64_t>(E) * h / w);
            w = E;
        }
    } else if (h != E && h != 0) {
        // A 200 x 100 image with E = 50 becomes 100 x 50. The product is taken in 64 bits, and a
        // height of 0 never gets here as the divisor.
        w = Clamp32(static_cast<int64_t>(E) * w / h);
        h = E;
    }
    const int32_t W = Clamp32(w * l.zoom), H = Clamp32(h * l.zoom);
    const double thickness = l.lowerEdge - l.topEdge;
    const double s = l.position > 0 || l.hasText ? l.topEdge : l.ascentEdge;
    const double extent = std::trunc(E * l.zoom);
    ImagePlace out;
    double left = 0, top = 0;
    if (l.vertical) {
        double c = 0;
        if (l.hasText && thickness > W)
            c = std::trunc(((l.descentEdge - l.ascentEdge) - W) / 2.0 + (l.ascentEdge - l.topEdge));
        // Vertical lines follow each other leftwards, so offsets across the line are subtracted
        // from the area's right edge.
        left = l.area.right - l.origin.x - s - extent - c;
        top = l.area.top - l.origin.y + l.pen;
        out.along = H;
    } else {
        // Centred as if it had its size before the zoom.
        double c = 0;
        if (l.hasText && thickness > h) {
            const double d = (l.descentEdge - l.ascentEdge) - h;
            // For d = 5 the float model keeps 2.5 and the integer model takes 2.
            const double half = l.floatModel ? static_cast<double>(static_cast<float>(d) / 2.0f)
                                             : static_cast<double>(Clamp32(d) / 2);
            c = std::trunc(half + (l.ascentEdge - l.topEdge));
        }
        left = l.area.left - l.origin.x + l.pen;
        top = l.area.top - l.origin.y + s + c;
        out.along = W;
    }
    if (l.floatModel) {
        left = static_cast<float>(left);
        top = static_cast<float>(top);
    }
    const int32_t x = Clamp32(left), y = Clamp32(top);
    // Added in 64 bits, since x + W can pass the 32-bit range.
    out.rect = {x, y, Clamp32(int64_t{x} + W), Clamp32(int64_t{y} + H)};
    return out;
}

ImagePlace PlacePictureFromHeader(const PictureRun& run) {
    int width = 0, height = 0;
    if (!run.path.empty()) compose::ProbeInlineImage(run.path, width, height);
    return PlaceImage(run.line, width, height, run.extent);
}

std::vector<int> CaptionPieces(const int32_t* advances, int count, int32_t width) {
    std::vector<int> pieces;
    int at = 0;
    while (at < count) {
        int n = 0;
        int64_t sum = 0;
        while (at + n < count && sum + advances[at + n] <= width)
            sum += advances[at + n++];
        // A unit wider than width becomes a piece of its own, which also keeps the loop moving.
        // With width 25, advances 10, 10, 10, 30 give pieces 2, 1, 1.
        if (n == 0) n = 1;
        pieces.push_back(n);
        at += n;
    }
    return pieces;
}

} // namespace render
