// What the catalogue list's drawing tests share: a bitmap of its own with a memory device context, and
// the list set up in it as the window sets it up (its font, column places and insets) and queried.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"

namespace cattest {

namespace gfx = platform::gfx;

struct ListCanvas {
    ListCanvas(int w, int h)
        : width(w), height(h), dc(gfx::CreateCompatibleDC(nullptr)),
          bitmap(gfx::CreateCompatibleBitmap(dc, w, h)), old(gfx::SelectObject(dc, bitmap)) {}
    ~ListCanvas() {
        gfx::SelectObject(dc, old);
        gfx::DeleteObject(bitmap);
        gfx::DeleteDC(dc);
    }
    ListCanvas(const ListCanvas&) = delete;
    ListCanvas& operator=(const ListCanvas&) = delete;

    // The pixel's colour as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const {
        cairo_surface_t* s = gfx::GetBitmapSurface(bitmap);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    }

    const int width, height;
    gfx::HDC dc;
    gfx::HBITMAP bitmap;
    gfx::HGDIOBJ old;
};

// The list over the whole canvas with the window's list font (メイリオ, 14 pixels), its column places and
// the footer's inset; the memory device context it draws through is the caller's to delete.
inline void SetUpDrawnList(catalogue::CatalogueListModel& m, const ListCanvas& canvas) {
    platform::LogFontW lf{};
    lf.lfHeight = -14;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    platform::CopyToFixed(lf.lfFaceName, u"メイリオ");
    catalogue::AddCatalogueListFont(m, lf, 0, 60.0, false);
    catalogue::MeasureCatalogueListFonts(m, canvas.dc);
    m.listLeft = m.listTop = 0;
    m.listRight = canvas.width;
    m.listBottom = canvas.height;
    m.bottomInset = 31;
    m.memoryDc = gfx::CreateCompatibleDC(canvas.dc);
    static constexpr int32_t kColumns[10] = {0, 153, 210, 633, 720, 840, 933, 1000, 1106, 1193};
    std::copy(std::begin(kColumns), std::end(kColumns), m.columnX);
}

// The list's rows for the window's query, every author open or closed.
inline void QueryDrawnList(catalogue::CatalogueWindowData& data, bool allOpen) {
    catalogue::CatalogueListModel& m = data.model;
    ASSERT_EQ(catalogue::OpenCatalogueDatabase(m, 0), 0);
    catalogue::CatalogueSession session(m);
    data.query.querySelect = allOpen ? 1 : 0;
    catalogue::QueryCatalogueList(m, 0, data.query, -1, allOpen);
}

} // namespace cattest
