// PageView: the one page view of a viewer window. It owns the laid-out document (the chain of pages with
// their areas and lines), the page index used for scrolling, the bookmarks and the view geometry the main
// window sets; links to the window's other long-lived objects are borrowed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/display_line.h"
#include "compose/heading_table.h"
#include "compose/line_fitting.h"
#include "compose/measure_context.h"
#include "compose/paragraph_format.h"
#include "fonts/flow_layout.h"
#include "fonts/flow_layout_sink.h"
#include "fonts/flow_layout_source.h"
#include "pageview/page_frame.h"
#include "platform/base/geometry.h"
#include "platform/base/handles.h"
#include "platform/dwrite/com.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/print_dialog_ex.h"
#include "render/animation_slots.h"

namespace settings {
struct ScaleContext;
struct AppSettings;
} // namespace settings
namespace fonts {
struct FontSetList;
struct FontSetListDeleter {
    void operator()(FontSetList* list) const;
};
using OwnedFontSetList = std::unique_ptr<FontSetList, FontSetListDeleter>;
} // namespace fonts
namespace text {
struct TextStore;
}
namespace platform::image {
struct IWICImagingFactory;
}

namespace pageview {

struct PageFormatList;

inline constexpr int kBookmarkSlots = 10;
inline constexpr int16_t kNoBookmarkTag = -1;

struct BookmarkSlot {
    int32_t position = -1; // TextPosition; -1 free
    int32_t page = 0;      // page number shown for it
    std::array<char16_t, 32> name{};
};

// One entry of the page index: the bottom edge of a page and the page. Bottoms never decrease.
struct PageIndexEntry {
    int32_t bottom = 0;
    PageFrame* page = nullptr;
};

// Deletes a GDI object when its owner goes; a selected object lives until it is deselected.
struct GdiObjectDeleter {
    void operator()(platform::gfx::GdiObject* object) const {
        if (object) platform::gfx::DeleteObject(object);
    }
};
template <class T> using OwnedGdiObject = std::unique_ptr<T, GdiObjectDeleter>;

inline constexpr size_t kPageIndexFirstCapacity = 10000;
inline constexpr size_t kPageIndexMaxPages = 2000000;

struct PageView {
    // Page chain, owned; freed one page at a time.
    PageFrame* firstPage = nullptr;
    PageFrame* lastPage = nullptr;
    PageFrame* currentPage = nullptr; // being filled during pagination, afterwards the page shown

    std::array<platform::Rect, 2> redrawRects{}; // all zero: the whole page area

    fonts::OwnedFontSetList fontSets; // the document's font sets, never null
    compose::ParagraphFormatList paragraphFormats;

    // Borrowed links.
    PageFormatList* pageFormats = nullptr;
    text::TextStore* textStore = nullptr;
    settings::AppSettings* settings = nullptr;
    settings::ScaleContext* scale = nullptr;

    std::array<BookmarkSlot, kBookmarkSlots> bookmarks;
    std::array<int16_t, kBookmarkSlots> bookmarkTags;
    uint8_t bookmarksChanged = 0;

    // The composer's work cells, reused for every line (a display line holds at most 4,096 units).
    std::unique_ptr<compose::CellArray> cells = std::make_unique<compose::CellArray>();
    // The composer's tab stops and measuring context, kept from line to line; the context is made on
    // the device context pagination measures with (measureDc).
    std::unique_ptr<compose::TabStopList> tabStops = std::make_unique<compose::TabStopList>();
    std::unique_ptr<compose::MeasureBackend> measure;
    platform::gfx::HDC measureDc = nullptr;

    // DirectWrite and Direct2D resources of the view. The two factories are borrowed from the main window
    // (or the detached layout); the rest are the view's own references.
    platform::dwrite::IDWriteFactory* dwriteFactory = nullptr;
    platform::ComPtr<platform::dwrite::IDWriteRenderingParams> renderingParams;
    platform::dwrite::IDWriteBitmapRenderTarget* bitmapRenderTarget = nullptr;
    // The picture of the last Direct2D paint without the page outlines (null: none to reuse).
    platform::ComPtr<platform::dwrite::ID2D1Bitmap> previousFrame;
    platform::image::IWICImagingFactory* wicFactory = nullptr;
    int32_t scrollDistance = 0; // pixels the last scroll moved the picture (Direct2D path)
    float pixelsPerDip = 1.0f;
    platform::ComPtr<platform::dwrite::ID2D1Factory> d2dFactory;
    platform::ComPtr<platform::dwrite::ID2D1RenderTarget> renderTarget;
    platform::ComPtr<platform::dwrite::ID2D1SolidColorBrush> solidBrush;

    std::array<const compose::DisplayLine*, 2> selectionLines{};
    uint8_t importRunning = 0;
    compose::TitleLineTable titleLines;
    platform::WindowHandle mainWindow = platform::kNoWindow; // owns the animation timer
    render::AnimationTable animations;

    // Page index.
    int32_t pageCount = 0;
    std::vector<PageIndexEntry> pageIndex; // capacity is the index's room: 10,000, then 2,000,000
    int32_t currentPageNumber = 0;         // 1-based, cover pages included

    // Headings found by the composer. The table keeps its full room reserved, so the texts that running
    // heads point at never move while the pages live.
    compose::HeadingTable headings;
    std::vector<int32_t> headingPages; // page number shown for each heading, beside the table
    int32_t headingsInOrder = 0;       // first heading whose position falls back, or the count

    // View geometry, set by the main window.
    platform::Rect viewRect{};
    int32_t pageAreaOffsetX = 0, pageAreaOffsetY = 0;
    int32_t pageAreaInsetRight = 0, pageAreaInsetBottom = 0;
    double pageGapX = 0, pageGapY = 0;
    int16_t pageGapUnit = 0; // 0 centimetres, otherwise inches
    uint8_t laidOut = 0;
    uint8_t pagesPlaced = 0;
    int32_t vScrollBarWidth = 0, hScrollBarHeight = 0;
    uint8_t vScrollBarShown = 0, hScrollBarShown = 0;
    int32_t layoutExtent = 0; // largest right edge of a placed page

    uint8_t dragRunning = 0;
    platform::Point dragAnchor{};
    int16_t coverPages = 0; // leading pages not counted in the page numbers shown
    int16_t hoveredLinkCount = 0;
    std::array<compose::MarkRange*, 3> hoveredLinks{}; // the link pieces lit under the pointer

    // ---- Page drawing (page_draw.h, page_numbers.h, background_image.h) ----
    platform::gfx::HDC offscreenDc = nullptr;  // the main window's memory DC pages are composed in
    platform::gfx::HDC backgroundDc = nullptr; // the main window's memory DC holding the picture
    // The off-screen picture the pages are composed in, kept from paint to paint while the view keeps its
    // size (a page turn paints some twenty times); selected into offscreenDc only during a paint.
    OwnedGdiObject<platform::gfx::Bitmap> offscreenBitmap;
    platform::Size offscreenSize{};
    OwnedGdiObject<platform::gfx::Bitmap> backgroundBitmap; // selected into backgroundDc; null: none
    OwnedGdiObject<platform::gfx::Font> pageNumberFont;     // page numbers and the bookmark mark
    OwnedGdiObject<platform::gfx::Font> runningHeadFont;    // running heads, titles, scrap titles
    // The DirectWrite forms of the two (each kind has either its GDI font or these three objects).
    platform::ComPtr<fonts::FlowLayoutSource> pageNumberSource;
    platform::ComPtr<fonts::FlowLayoutSink> pageNumberSink;
    platform::ComPtr<fonts::FlowLayout> pageNumberLayout; // font slot 0 only
    platform::ComPtr<fonts::FlowLayoutSource> runningHeadSource;
    platform::ComPtr<fonts::FlowLayoutSink> runningHeadSink;
    platform::ComPtr<fonts::FlowLayout> runningHeadLayout; // slot 0 and the nine fallback slots
    platform::ComPtr<platform::dwrite::ID2D1Bitmap> backgroundBitmapD2D; // on renderTarget; null: none
    const compose::SelectionRange* currentHit = nullptr;    // the search hit drawn highlighted
    // The rest of the current search hit (currentHit is its first range) and the pages holding the first
    // and the last hit; every layout reset forgets them with the pages they point into.
    PageFrame* hitPage = nullptr; // null: no current hit
    TextArea* hitArea = nullptr;
    compose::DisplayLine* hitLine = nullptr;
    PageFrame* firstSelectedPage = nullptr;
    PageFrame* lastSelectedPage = nullptr;
    // ---- end of page drawing ----

    // ---- Print set-up (print_setup.h): the ranges the dialog fills, its record, and the printer's
    // device mode and names kept from one print to the next (null until the first print). ----
    std::array<platform::ui::PrintPageRange, 100> pageRanges{};
    platform::ui::PrintDialogRecord printDialog;
    std::shared_ptr<platform::print::DevMode> keptDevMode;
    std::shared_ptr<platform::print::DevNames> keptDevNames;

    PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;
    ~PageView();
};

// Resets a zero-filled view to an empty one: no pages, free bookmarks and tags.
PageView& ConstructPageView(PageView& view);
// Frees the page chain with everything it owns.
void FreePageChain(PageView& view);
// Points the font of every work cell at the current font set's main font.
void ResetCharCellFonts(PageView& view);
// Destroys every font set of the view and installs a new empty list, which it returns.
fonts::FontSetList& ResetFontSetList(PageView& view);
// Empties the heading table, keeping its room for the whole table.
void ClearHeadings(PageView& view);
// Frees every paragraph format and installs an empty list.
compose::ParagraphFormatList& ResetParagraphFormatList(PageView& view);
void ResetBookmarks(PageView& view);

// Inserts an empty page (with one empty area) after the current page and makes it current; the caller
// sets its format.
PageFrame* AppendPageFrame(PageView& view);
void SetCurrentPageFrameFormat(PageView& view, struct PageFormat* format);
inline PageFormat* GetPageFrameFormat(const PageFrame& page) {
    return page.format;
}
// Forgets the current search hit and the first and last selected pages.
inline void ForgetSearchHit(PageView& view) {
    view.currentHit = nullptr;
    view.hitPage = nullptr;
    view.hitArea = nullptr;
    view.hitLine = nullptr;
    view.firstSelectedPage = view.lastSelectedPage = nullptr;
}
inline void ResetHoveredLinkCount(PageView& view) {
    view.hoveredLinkCount = 0;
}

// The page number shown to the user for a 1-based place in the chain.
inline int32_t ShownPageNumber(const PageView& view, int64_t place) {
    return static_cast<int32_t>(place - view.coverPages);
}

} // namespace pageview
