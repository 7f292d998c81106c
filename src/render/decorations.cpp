/*
 * Computes the emphasis marks and the line geometry that decorate a text run, without drawing
 * anything. SideLineGeometry turns a style code into straight segments or, through WavyLinePoints,
 * a wave, and BoxSegments places its edges at the same distances from the band as the single side
 * lines. All results are in whole pixels, and nothing is kept between calls.
 */
#include "render/decorations.h"

#include <cmath>
#include <numbers>

namespace render {

namespace {

constexpr char16_t kEmphasisMarks[9] = {u'﹅', u'﹆', u'●', u'○', u'▲', u'△', u'◎', u'◉', u'×'};

// A segment that runs in the line's direction: across is its fixed coordinate, x for vertical text
// and y for horizontal.
Segment Along(bool vertical, int across, int start, int length) {
    return vertical ? Segment{{across, start}, {across, start + length}}
                    : Segment{{start, across}, {start + length, across}};
}

} // namespace

// Kinds 9-17 repeat the marks of 0-8: kind 12 gives 12 % 9 = 3, the mark ○. The caller's marks
// buffer must hold count units, and no terminator is written.
bool EmphasisGlyphForKind(const char16_t* text, char16_t* marks, int kind, int count) {
    if (kind < 0 || kind > 17) return false;
    const char16_t mark = kEmphasisMarks[kind % 9];
    for (int i = 0; i < count; ++i)
        marks[i] = text[i] == 0x3099 || text[i] == 0x309A ? u' ' : mark;
    return true;
}

std::vector<platform::Point> WavyLinePoints(double ratio, double zoom, int x1, int y1, int x2, int y2) {
    std::vector<platform::Point> points;
    const double scale = ratio * zoom;
    // Written as a negation so that NaN is refused along with zero and negative values; the scale
    // is a divisor below.
    if (!(scale > 0)) return points;
    const bool horizontal = y1 == y2;
    const int length = horizontal ? x2 - x1 : y2 - y1;
    if (length < 0) return points;
    const double amplitude = 2 * scale;
    // One point per pixel up to and including the end, so the loop ends for any length.
    for (int h = 0; h <= length; ++h) {
        // The phase advances 40 degrees per pixel divided by the scale, so one wave is 9 * scale
        // pixels long: 18 pixels at scale 2, with a swing of at most 4 to either side. The swing
        // is truncated towards zero.
        const double s = std::sin(h * 40 * std::numbers::pi / 180 / scale + 270);
        const int swing = static_cast<int>(s * amplitude);
        points.push_back(horizontal ? platform::Point{x1 + h, y1 + swing}
                                    : platform::Point{x1 + swing, y1 + h});
    }
    return points;
}

SideLine SideLineGeometry(bool vertical, double ratio, double zoom, int code, const platform::Rect& band,
                          int start, int length, int offset) {
    SideLine line;
    // Distance between the lines of a double line, truncated: ratio 1 and zoom 1.3 give 2.6, so 2
    // pixels.
    const int w = static_cast<int>(2 * ratio * zoom);
    // Across-line positions: "outer" is below / right, "inner" above / left.
    const int outer = vertical ? band.right - offset + 2 : band.bottom - offset;
    const int inner = vertical ? band.left + offset - 2 : band.top + offset - 4;
    auto wavyAt = [&](int across) {
        line.wavy = vertical ? WavyLinePoints(ratio, zoom, across, start, across, start + length)
                             : WavyLinePoints(ratio, zoom, start, across, start + length, across);
    };
    // In the double lines the second segment is the one further from the text, which
    // DrawDoubleLineD2D relies on. Waves stand 2 pixels further out than a straight line on the
    // same side, leaving room for their swing.
    switch (code) {
    case 0:
    case 2:
    case 3:
        line.straight.push_back(Along(vertical, outer, start, length));
        break;
    case 1:
        line.straight.push_back(Along(vertical, outer, start, length));
        line.straight.push_back(Along(vertical, outer + w, start, length));
        break;
    case 4:
        wavyAt(vertical ? band.right - offset + 4 : band.bottom - offset + 2);
        break;
    case 6:
        line.straight.push_back(Along(vertical, inner, start, length));
        line.straight.push_back(Along(vertical, inner - w, start, length));
        break;
    case 9:
        wavyAt(vertical ? band.left + offset - 4 : band.top + offset - 6);
        break;
    case 10:
        // The middle of the band, whatever the offset: a band from 10 to 31 gives 10 + 21 / 2 =
        // 20.
        line.straight.push_back(Along(vertical,
                                      vertical ? band.left + (band.right - band.left) / 2
                                               : band.top + (band.bottom - band.top) / 2,
                                      start, length));
        break;
    default: // 5, 7, 8 and unknown codes stand on the inner side
        line.straight.push_back(Along(vertical, inner, start, length));
        break;
    }
    return line;
}

// The first two edges run along the text, the last two close its ends. For horizontal text with a
// band from 100 to 120 and offset 0, the long edges lie at y = 120 and y = 96.
std::vector<Segment> BoxSegments(bool vertical, const platform::Rect& band, int start, int length,
                                 int offset) {
    const int end = start + length;
    if (!vertical) {
        const int bottom = band.bottom - offset, top = band.top + offset - 4;
        return {Segment{{start, bottom}, {end, bottom}}, Segment{{start, top}, {end, top}},
                Segment{{start, bottom}, {start, top}}, Segment{{end, bottom}, {end, top}}};
    }
    const int right = band.right + 2 - offset, left = band.left + offset - 2;
    return {Segment{{right, start}, {right, end}}, Segment{{left, start}, {left, end}},
            Segment{{right, start}, {left, start}}, Segment{{right, end}, {left, end}}};
}

} // namespace render
