// A page view laid out without a window: the document read from a file, the settings from an optional INI
// file, one font set and one page format built from them, and pagination through the line composer. The
// developer tools and the tests lay documents out with it.
#pragma once

#include <memory>
#include <string>

#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "platform/gfx/gdi.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "text/document_file.h"
#include "text/text_store.h"

namespace pageview {

class DetachedLayout {
public:
    DetachedLayout();
    ~DetachedLayout();
    DetachedLayout(const DetachedLayout&) = delete;
    DetachedLayout& operator=(const DetachedLayout&) = delete;

    // The window-settings block of an INI file over the defaults; false when the file cannot be read.
    bool LoadSettings(const std::u16string& iniPath);
    // Writing direction of the next Build: the main face gets or loses its "@".
    void SetVertical(bool vertical);
    // Reads the document; the text store's code (0 on success).
    int32_t LoadDocument(const std::u16string& path);
    // An empty document file over the emptied store, for a reader of the caller's choice (the importers).
    text::DocumentFile& NewDocument(const std::u16string& path);
    // Sets the text store directly (tests): CR LF ends every line of text, whether it ended in LF or CR LF.
    void SetText(std::u16string_view text);
    // Builds the font set and the page format from the settings (again when called again).
    void Build();
    void Paginate();

    int32_t PageCount() const;
    int64_t DisplayLineCount() const;
    // Every source unit of the text store and of the laid-out pages, in order.
    std::u16string StoreText() const;
    std::u16string PagesText() const;
    // Hashes to compare two layouts by: where each page starts in the source, and every record of the
    // pages, areas, display lines, runs and marks that drawing reads.
    uint64_t PageStartsDigest() const;
    uint64_t LineRecordsDigest() const;

    settings::WindowSettings ws{};
    settings::ScaleContext scale;
    PageFormatList formats;
    text::TextStore store;
    PageView view;
    Paginator paginator;
    int32_t lastError = 0;

private:
    std::unique_ptr<text::DocumentFile> doc_;
    platform::gfx::UniqueDC dc_;
    platform::ComPtr<platform::dwrite::IDWriteFactory> factory_;
};

} // namespace pageview
