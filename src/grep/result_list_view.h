// The result list on screen: a header row with six column titles, then one row per hit (number, path,
// title, author, line number, line text with its matches highlighted), drawn with Direct2D through the
// result style's flow layout. The main window owns the scroll bars and the messages; it hands the scroll
// offsets in. Rows and column positions are list pixels; on screen a row lies at its top minus the
// vertical offset plus the list top. Every reader of the list takes its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "grep/grep_settings.h"
#include "grep/result_list.h"
#include "platform/dwrite/d2d.h"
#include "platform/ui/ui_types.h"

namespace grep {

namespace dw = platform::dwrite;

inline constexpr std::u16string_view kNoHitsText = u"該当データ無し";

struct ResultListView {
    ResultList* list = nullptr;
    GrepSettings* settings = nullptr;
    platform::ui::Rect listRect{}; // the list's rectangle in client pixels (header included)
    int32_t leftInset = 0, rightInset = 0, bottomInset = 0;
    int32_t vBarWidth = 0, hBarHeight = 0;
    bool vBarShown = false, hBarShown = false;
    float dpiScale = 1.0f; // device pixels per DIP
    bool dragging = false;
    int dragMode = 0; // 2 to 7: the column position being dragged
    // The next paint redraws only this (client pixels) when set.
    bool hasUpdateRect = false;
    platform::ui::Rect updateRect{};
    // A scroll since the last paint: the picture moves by the distance, only the band is drawn anew.
    int32_t scrollDistanceX = 0, scrollDistanceY = 0;
    // The last paint stays on the target until the next one; only a partial paint copies it into the
    // snapshot (before the header clears the target), so a full repaint copies nothing.
    bool pictureShown = false; // a paint has finished on this target
    bool snapshotTaken = false;
    platform::ui::Rect snapshotSource{}; // what the snapshot holds, where it stood on the target
    platform::ComPtr<dw::ID2D1Bitmap> snapshot;
    platform::ComPtr<dw::ID2D1SolidColorBrush> brush;
    platform::ComPtr<dw::IDWriteFactory> dwrite;
    platform::ComPtr<dw::IDWriteRenderingParams> params;
    std::vector<float> advances;
    std::vector<int32_t> glyphs;
    // Opens a clicked hit (the registry's hand-over or a new viewer); tests watch through it.
    std::function<void(std::u16string_view path, int32_t line)> openHit;
};

// Per-unit advances of a piece of text in the style (the search program's cluster rule); the width.
float GrepMeasureRunAdvances(const char16_t* text, int32_t count, ResultTextStyle& style, float scale,
                             float* advances, int32_t* glyphs);

// Builds the style's flow layout for its face, size and bold flag (size in points at the conversion DPI)
// and takes ascent, descent and line gap from it; false when it could not be built.
bool BuildResultStyleLayout(ResultTextStyle& style, dw::IDWriteFactory* factory, double conversionDpiY,
                            double deviceDpiY, float pixelsPerDip);

// The list area (header excluded) in client pixels.
platform::ui::Rect ResultListArea(const ResultListView& view);
// The list rectangle widened by 10 pixels to the left and the top (a full repaint).
platform::ui::Rect GetResultListPaintRect(const ResultListView& view);

void DrawResultListHeader(ResultListView& view, dw::ID2D1RenderTarget* target, int32_t scrollX);
void DrawResultList(ResultListView& view, dw::ID2D1RenderTarget* target, int32_t scrollX, int32_t scrollY,
                    int16_t pathMode);
void FillResultListFooter(ResultListView& view, dw::ID2D1RenderTarget* target);

// 0 over a column border (or dragging), 1 a row is now marked, 2 busy, 3 nothing; *out the area to
// repaint (empty when none).
int TrackResultListMouse(ResultListView& view, platform::ui::Point p, int32_t scrollX, int32_t scrollY,
                         platform::ui::Rect* out, bool busy);
// 0 a border was grabbed (drag mode set), 1 a row was opened, 2 refused, 3 nothing.
int HitTestResultList(ResultListView& view, platform::ui::Point p, int32_t scrollX, int32_t scrollY,
                      platform::ui::Rect* out, bool refuse);
bool IsResultListPlainCursor(const ResultListView& view, platform::ui::Point p, int32_t scrollX);
// Marks the last row as the mouse marks a row (the row marked before loses its mark); *out the rows to
// repaint. False with an empty list.
bool MarkLastResultRow(ResultListView& view, int32_t scrollY, platform::ui::Rect* out);

} // namespace grep
