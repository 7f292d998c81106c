/*
 * Turns window settings into a linked, built font set. FontSetOptionsOf and MainLogFontOf prepare
 * the two inputs, and AddFontSet links a new set behind the list's current one, copies the inputs
 * into it and has GDI or DirectWrite create the fonts. The list's current pointer moves last,
 * because the linking still needs the old one.
 */
#include "fonts/add_font_set.h"

#include <new>

#include "fonts/dwrite_font_set.h"
#include "fonts/gdi_font_set.h"
#include "fonts/size_steps.h"
#include "platform/base/strings.h"
#include "platform/base/version.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"

namespace fonts {
namespace {

// A null face is stored as an empty name.
void CopyFace(char16_t (&field)[32], const char16_t* face) {
    platform::CopyToFixed(field, std::u16string_view(face ? face : u""));
}

} // namespace

// The face names are pointers into ws, not copies, so ws must stay alive and unchanged until
// AddFontSet has copied them.
FontSetOptions FontSetOptionsOf(const settings::WindowSettings& ws) {
    FontSetOptions o;
    o.FaceNameSub = ws.FaceNameSub;
    o.AntiAliasing = ws.AntiAliasing;
    o.AntiAliasingSub = ws.AntiAliasingSub;
    o.FaceNameDotmark = ws.FaceNameDotmark;
    o.FaceNameOdorizi = ws.FaceNameOdorizi;
    o.FaceNameDash = ws.FaceNameDash;
    o.AntiAliasingOdorizi = ws.AntiAliasingOdorizi;
    o.AntiAliasingDash = ws.AntiAliasingDash;
    o.Font2Rate = ws.Font2Rate;
    o.Font3Rate = ws.Font3Rate;
    o.Font4Rate = ws.Font4Rate;
    o.Font5Rate = ws.Font5Rate;
    o.FaceMainBold = ws.FaceMainBold;
    o.FaceSubBold = ws.FaceSubBold;
    o.FaceDotmarkBold = ws.FaceDotmarkBold;
    o.FaceOdoriziBold = ws.FaceOdoriziBold;
    o.FaceDashBold = ws.FaceDashBold;
    o.FontSizeMain = ws.FontSizeMain;
    // A leading "@" marks a GDI face for vertical text, so the main face alone decides the writing
    // mode.
    o.writingMode = ws.FaceNameMain[0] == u'@' ? kVerticalWritingMode : kHorizontalWritingMode;
    o.DWriteFlag = ws.DWriteFlag;
    o.ColorFont = ws.ColorFont;
    o.Ligature = ws.Ligature;
    return o;
}

platform::LogFontW MainLogFontOf(const settings::WindowSettings& ws, const settings::ScaleContext& sc) {
    platform::LogFontW lf{};
    // A negative height asks GDI for the character height instead of the cell height; 10.5 points
    // at 96 dpi give -14.
    lf.lfHeight = settings::PointsToPixelsY(sc, -ws.FontSizeMain);
    lf.lfWeight = 400;
    lf.lfCharSet = platform::kDefaultCharset;
    platform::CopyToFixed(lf.lfFaceName, platform::FixedView(ws.FaceNameMain));
    return lf;
}

int AddFontSet(FontSetList& list, platform::gfx::HDC dc, const platform::LogFontW& source,
               const FontSetOptions& o, const settings::ScaleContext& sc) {
    FontSet* set = new (std::nothrow) FontSet();
    // Without memory the list and its current set stay as they were.
    if (!set) return 0;
    InitFontSet(*set);

    if (!list.current) {
        list.head = list.last = set;
    } else {
        // Inserts between current and its successor: A, B with A current becomes A, set, B. The
        // tail moves only when current was the tail.
        set->next = list.current->next;
        if (set->next) set->next->prev = set;
        list.current->next = set;
        set->prev = list.current;
        if (list.last == list.current) list.last = set;
    }

    platform::LogFontW& lf = set->logFont;
    lf = source;
    // The source name may fill the field without a terminator.
    platform::TerminateFixed(lf.lfFaceName);
    if (o.FaceMainBold) lf.lfWeight = 700;
    CopyFace(set->FaceNameSub, o.FaceNameSub);
    CopyFace(set->FaceNameDotmark, o.FaceNameDotmark);
    CopyFace(set->FaceNameOdorizi, o.FaceNameOdorizi);
    CopyFace(set->FaceNameDash, o.FaceNameDash);
    set->AntiAliasing = o.AntiAliasing;
    set->AntiAliasingSub = o.AntiAliasingSub;
    set->AntiAliasingOdorizi = o.AntiAliasingOdorizi;
    set->AntiAliasingDash = o.AntiAliasingDash;
    set->Font2Rate = o.Font2Rate;
    set->Font3Rate = o.Font3Rate;
    set->Font4Rate = o.Font4Rate;
    set->Font5Rate = o.Font5Rate;
    set->FaceMainBold = o.FaceMainBold;
    set->FaceSubBold = o.FaceSubBold;
    set->FaceDotmarkBold = o.FaceDotmarkBold;
    set->FaceOdoriziBold = o.FaceOdoriziBold;
    set->FaceDashBold = o.FaceDashBold;
    set->dwriteFactory = o.factory;
    set->FontSizeMain = o.FontSizeMain;
    set->writingMode = o.writingMode;
    lf.lfQuality = QualityOfOption(o.AntiAliasing);
    // Tenths of a degree: "@" faces run at 270 degrees.
    lf.lfEscapement = lf.lfFaceName[0] == u'@' ? 2700 : 0;
    set->DWriteFlag = o.DWriteFlag;
    // Windows 6.3 is 8.1; on earlier systems both switches are stored as off, whatever the options
    // say.
    const bool modern = platform::IsWindowsVersionOrGreater(6, 3);
    set->ColorFont = modern ? o.ColorFont : 0;
    set->Ligature = modern ? o.Ligature : 0;

    // The choice is made from the set itself, so its options must be filled in before this point.
    // The 0 passed to the DirectWrite build keeps the set's own FontSizeMain.
    if (UsesDirectWrite(*set)) {
        BuildDWriteFontSet(*set, sc, 0, o.pixelsPerDip);
    } else {
        BuildGdiFontSet(*set, dc, sc, 0);
    }
    list.current = set;
    return 0;
}

} // namespace fonts
