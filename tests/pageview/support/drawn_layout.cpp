/*
 * Lays out a fixed text with the caller's settings, compares the text of its pages with the stored
 * text, then draws its first page into a 640 by 480 memory bitmap. The pixels are not inspected;
 * the result carries the page count and the outcome of the comparison.
 */
#include "drawn_layout.h"

#include <memory>

#include "pageview/detached_layout.h"
#include "pageview/page_draw.h"
#include "pageview/page_frame.h"
#include "platform/gfx/gdi.h"
#include "settings/app_settings.h"

namespace pageview::testing {
namespace {

namespace gfx = platform::gfx;

constexpr char16_t kText[] =
    u"灯台守の手紙\n"
    u"青井　湊\n"
    u"［＃５字下げ］一［＃「一」は大見出し］\n"
    u"　岬《みさき》の先に、白い灯台が立っている。｜灯台守《とうだいもり》は毎晩"
    u"12［＃「12」は縦中横］時に手紙を書く。誰にも読まれない［＃「読まれない」に傍点］。\n"
    u"項目\t値\t備考\n"
    u"［＃ここから２字下げ］\n今夜も、沖を通る船はない。\n［＃ここで字下げ終わり］\n"
    u"［＃改ページ］\n二ページ目の本文。";

} // namespace

DrawnLayout LayOutAndDrawFirstPage(const settings::WindowSettings& ws) {
    auto layout = std::make_unique<DetachedLayout>();
    layout->ws = ws;
    layout->SetText(kText);
    layout->Build();
    layout->Paginate();
    DrawnLayout out;
    out.pages = layout->PageCount();
    out.textKept = layout->PagesText() == layout->StoreText();

    auto app = std::make_unique<settings::AppSettings>();
    app->windowSettings = layout->ws;
    layout->view.settings = app.get();
    layout->view.currentPage = layout->view.firstPage;
    gfx::UniqueDC dc(gfx::CreateCompatibleDC(nullptr));
    gfx::HBITMAP bitmap = gfx::CreateCompatibleBitmap(dc.get(), 640, 480);
    gfx::SelectObject(dc.get(), bitmap);
    layout->view.viewRect = {0, 0, 640, 480};
    DrawPagesGdi(layout->view, dc.get(), {0, 0}, layout->ws, u"", false);
    gfx::DeleteObject(bitmap);
    // The app block is declared after the layout and so destroyed before it; clearing the borrowed
    // pointer keeps the view from holding a dangling one while the layout is torn down.
    layout->view.settings = nullptr;
    return out;
}

} // namespace pageview::testing
