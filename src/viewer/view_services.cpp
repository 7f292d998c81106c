/*
 * Joins the main window's state to the page view, the rulers and the history store: the functions
 * take what they need from MainWindowState and the settings and hand it to pageview and databases
 * calls. Pagination fills s.pageView, whose current page and its format then decide how the rulers
 * are laid out and drawn. Ruler and drawing calls share s.ruler, s.pageView and s.view, so the
 * rulers are laid out again when the page format or the client area changes. History travels both
 * ways between s.pageView's bookmarks and the store, with the reading position beside them.
 */
#include "viewer/view_services.h"

#include "fonts/font_set.h"
#include "pageview/background_image.h"
#include "pageview/line_composer.h"
#include "pageview/main_font_set.h"
#include "pageview/page_draw.h"
#include "pageview/page_draw_d2d.h"
#include "pageview/page_format.h"
#include "pageview/page_frame.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/pagination_hooks.h"
#include "pageview/ruler.h"
#include "pageview/view_position.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "text/text_store.h"
#include "viewer/headings_commands.h"
#include "viewer/main_window.h"
#include "viewer/view_d2d.h"

namespace viewer {
namespace gfx = platform::gfx;
namespace ui = platform::ui;

void PaginateWindowDocument(MainWindowState& s, gfx::HDC dc, std::function<void()> pageFilled) {
    pageview::Paginator paginator;
    paginator.dc = dc;
    // The window's hooks are taken first and two of them replaced afterwards; in the other order
    // this assignment would overwrite both.
    paginator.hooks = pageview::WindowPaginationHooks(*s.pageView, s.progress.get(), s.window);
    // A full layout has the headings and their pages the dialog lists.
    paginator.hooks.finished = [&s] { RefreshHeadingsDialog(s, 0); };
    // Without an argument from the caller this hook becomes empty, whatever the window's hooks had
    // put there.
    paginator.hooks.pageFilled = std::move(pageFilled);
    paginator.documentPath = std::u16string(settings::Text(s.app->documentPath));
    paginator.windowNumber = s.app->windowNumber;
    pageview::AttachLineComposer(paginator, *s.pageView);
    // The composer measures a set without DirectWrite layouts with GDI by itself.
    ++s.paginating;
    // The count around this call is a counter and not a flag: if a hook starts a second run, the
    // inner one leaves it at 1 and only the outer one brings it to 0, so a waiting size is handled
    // once, at the end.
    pageview::PaginateTextStore(*s.pageView, paginator, s.app->windowSettings);
    --s.paginating;
    ++s.paginations;
    // A size that came during the pagination is laid out once, after the work that asked for this one.
    if (s.paginating == 0 && s.sizePending) {
        // Cleared before the message goes out, so one waiting size gives one message. It is
        // posted, not sent, so the caller finishes its own work before the window handles it.
        s.sizePending = false;
        ui::PostMessage(s.window, ui::WM_SIZE,
                        ui::IsZoomed(s.window) ? ui::SIZE_MAXIMIZED : ui::SIZE_RESTORED, 0);
    }
    // The hits of the last search are gone with the old pages: the next press searches anew.
    if (s.findEngine) s.findEngine->block.LastSearchValid = 0;
}

// Both strips are read from s.ruler, so they are as current as the last change made there.
platform::Rect TopRulerRect(const MainWindowState& s) {
    return pageview::GetTopRulerExtent(s.ruler);
}

platform::Rect LeftRulerRect(const MainWindowState& s) {
    return pageview::GetLeftRulerExtent(s.ruler);
}

namespace {

gfx::COLORREF Colour(settings::ColorRgb c) {
    return gfx::RGB(c.red, c.green, c.blue);
}

// The current page's own format goes first; without a current page, or when it has no format, the
// current entry of the format list stands in. The result can be null, which the caller checks.
const pageview::PageFormat* RulerFormat(const MainWindowState& s) {
    if (const pageview::PageFrame* page = s.pageView->currentPage; page && page->format) return page->format;
    return pageview::GetCurrentEntry(*s.pageFormats);
}

} // namespace

void LayoutWindowRuler(MainWindowState& s, gfx::HDC dc) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    s.rulerScale[0] = s.rulerScale[1] = 1.0;
    pageview::SetTopRulerShown(s.ruler, ws.RulerTop);
    pageview::SetLeftRulerShown(s.ruler, ws.RulerLeft);
    platform::Rect client{};
    ui::GetClientRect(s.window, &client);
    pageview::SetRulerViewRect(s.ruler, client);
    const pageview::PageFormat* f = RulerFormat(s);
    // Without a format the shown flags and the view rectangle are already updated, but the ruler's
    // layout and band sizes stay as they were.
    if (!f) return;
    pageview::LayoutRuler(s.ruler, *s.scale, dc, s.rulerScale[0], s.rulerScale[1],
                          pageview::GetEffectivePageWidth(*f), pageview::GetEffectivePageHeight(*f),
                          f->PageUnit, f->writingDirection);
    // The bands take the page area's offsets, the same margins that scrolling leaves out of the
    // moved picture.
    pageview::SetRulerBandSizes(s.ruler, s.pageView->pageAreaOffsetX, s.pageView->pageAreaOffsetY);
}

void DrawWindowRulers(MainWindowState& s, gfx::HDC dc, const platform::Rect& paint) {
    // Before any page is current the rulers follow the first page; with no pages at all they are
    // drawn for an empty rectangle.
    const pageview::PageFrame* page =
        s.pageView->currentPage ? s.pageView->currentPage : s.pageView->firstPage;
    const platform::Rect pageRect =
        page ? platform::Rect{page->left, page->top, page->right, page->bottom} : platform::Rect{};
    // The rulers start at the client area's top-left corner.
    pageview::DrawRulers(s.ruler, dc, pageRect, {s.pageView->viewRect.left, s.pageView->viewRect.top}, paint,
                         s.view.position);
}

void CreateWindowRulerTools(MainWindowState& s) {
    const settings::ColorTable& c = s.app->windowSettings.NormalColor;
    pageview::CreateRulerPen(s.ruler, Colour(c.Ruler));
    pageview::CreateRulerBrush(s.ruler, Colour(c.Border));
}

void CreateRunningHeadLayout(MainWindowState& s) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    pageview::CreateRunningHeadTextFormat(*s.pageView, settings::Text(ws.FaceNamePole), ws.FontSizePole,
                                          ws.FacePoleBold, ws.ColorFont, *s.scale);
}

void CreatePageFurnitureFonts(MainWindowState& s) {
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(*s.app));
}

// Only one kind of page number and running head font is built per call, while the ruler font is
// built in both cases. The anti-aliasing setting reaches the GDI running head only.
void CreatePageFurnitureFonts(MainWindowState& s, bool directWrite) {
    const settings::WindowSettings& ws = s.app->windowSettings;
    if (directWrite) {
        pageview::CreatePageNumberTextFormat(*s.pageView, settings::Text(ws.FaceNamePageN), ws.FontSizePageN,
                                             *s.scale);
        CreateRunningHeadLayout(s);
    } else {
        pageview::CreatePageNumberFont(*s.pageView, settings::Text(ws.FaceNamePageN), ws.FontSizePageN);
        pageview::CreateRunningHeadFont(*s.pageView, settings::Text(ws.FaceNamePole), ws.FontSizePole,
                                        ws.AntiAliasingPole, ws.FacePoleBold);
    }
    // The counters rise in either branch; CreateRunningHeadLayout called by itself does not count.
    ++s.fontBuilds.pageNumber;
    ++s.fontBuilds.runningHead;
    pageview::CreateRulerFont(s.ruler, *s.scale, settings::Text(ws.FaceNameRuler), ws.FontSizeRuler);
    ++s.fontBuilds.ruler;
}

void LoadWindowBackgroundImage(MainWindowState& s) {
    pageview::LoadBackgroundImageGdi(*s.pageView, s.measureDc.get());
}

void LoadWindowBackgroundPictures(MainWindowState& s) {
    LoadWindowBackgroundImage(s);
    pageview::LoadBackgroundBitmapD2D(*s.pageView);
}

// The paint rectangle is not used: the view is drawn at its current position, and any limit has to
// come from the clipping of the device context.
void DrawWindowPagesGdi(MainWindowState& s, gfx::HDC dc, const platform::Rect&) {
    DrawWindowPagesAt(s, dc, s.view.position);
}

// The position comes from the caller and s.view is not changed, so another position can be drawn
// without scrolling.
void DrawWindowPagesAt(MainWindowState& s, gfx::HDC dc, platform::Point position) {
    pageview::DrawPagesGdi(*s.pageView, dc, position, s.app->windowSettings,
                           settings::Text(s.app->documentPath), settings::IsScrapbookWindow(*s.app));
}

void DrawWindowPageFrames(MainWindowState& s, gfx::HDC dc) {
    pageview::DrawPageFrames(*s.pageView, dc, s.view.position, s.app->windowSettings);
}

int32_t LoadWindowHistory(MainWindowState& s, int16_t& charSelect) {
    settings::AppSettings& app = *s.app;
    databases::HistoryLoad loaded;
    const int r = databases::LoadHistoryDocument(*s.historyStore, s.window, settings::Text(app.historyDbPath),
                                                 databases::MakeHistoryKey(settings::Text(app.documentPath)),
                                                 app.windowSettings, loaded);
    // Reset before the result is looked at, so a failed load or an unknown document does not keep
    // the position of the one before. On that early return charSelect and the bookmarks stay
    // untouched.
    s.history.storedPosition = 0;
    if (r != 0 || loaded.rowCount <= 0) return 0;
    s.history.storedPosition = loaded.buffPosition;
    charSelect = loaded.charSelect;
    // Bounded by both array sizes, so a difference between them cannot run past either.
    for (int k = 0; k < pageview::kBookmarkSlots && k < databases::kHistoryBookmarks; ++k) {
        pageview::BookmarkSlot& slot = s.pageView->bookmarks[k];
        slot.position = loaded.bookmarks[k];
        // Zeroed first because the copy below writes no terminator. It stops one unit short of the
        // end: in an array of 4 units, "abcdef" would become "abc" and a zero.
        slot.name.fill(u'\0');
        const databases::HistoryDescription& d = loaded.descriptions[k];
        for (size_t i = 0; i + 1 < slot.name.size() && i < d.size() && d[i]; ++i)
            slot.name[i] = d[i];
    }
    return loaded.rowCount;
}

void StoreWindowHistory(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // Documents without history leave here, so the favourite and folder position messages at the
    // end are not sent for them either.
    if (!databases::IsHistoryDocument(app)) return;
    // Has to come before the entry is made, which reads s.view.topPage and s.view.topPosition.
    TakeTopPosition(s);
    pageview::PageView& pv = *s.pageView;
    databases::HistoryEntry e = databases::MakeHistoryEntry(
        app, *s.documentFile, s.view.topPage, pv.coverPages, pageview::StoredPosition(s.view.topPosition));
    for (int k = 0; k < pageview::kBookmarkSlots && k < databases::kHistoryBookmarks; ++k) {
        e.bookmarks[k] = pv.bookmarks[k].position;
        const auto& name = pv.bookmarks[k].name;
        // Same bounds as when loading, but nothing is cleared here: the copy counts on the new
        // entry's descriptions starting out as zeros.
        for (size_t i = 0; i + 1 < e.descriptions[k].size() && i < name.size() && name[i]; ++i)
            e.descriptions[k][i] = name[i];
    }
    databases::SaveHistoryEntry(*s.historyStore, s.window, settings::Text(app.historyDbPath), e,
                                pv.bookmarksChanged != 0);
    // Cleared only after the save has read it; the other way round, the save would always be told
    // that no bookmark changed.
    pv.bookmarksChanged = 0;
    // The favourites keep their own reading position.
    SendSelf(s, databases::kUpdateFavoritePositionMessage, 0, 0);
    SendSelf(s, databases::kUpdateFolderPositionMessage, 0, 0);
}

} // namespace viewer
