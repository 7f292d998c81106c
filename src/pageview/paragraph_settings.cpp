/*
 * Copies paragraph values between the window settings and a paragraph format, in both directions
 * and without unit conversion. Each group of numbers travels with its own unit field, since the
 * numbers mean nothing without it.
 */
#include "compose/paragraph_format.h"
#include "pageview/page_format_settings.h"
#include "settings/window_settings.h"

namespace pageview {

void ApplyParagraphSettings(const settings::WindowSettings& ws, compose::ParagraphFormat& p) {
    p.alignment = ws.StyleRun;
    p.indentUnit = ws.UnitI;
    p.firstLineIndent = ws.Indent;
    p.followingIndent = ws.LPos;
    p.endIndent = ws.RPos;
    p.spacingUnit = ws.UnitG;
    p.spaceBefore = ws.BeforeL;
    p.spaceAfter = ws.AfterL;
    p.spacingMode = ws.FeedType;
    p.spacingValue = ws.Feed;
    p.tabUnit = ws.UnitT;
    p.tabWidth = ws.TabWidth;
}

// Exact mirror of ApplyParagraphSettings: a field added to one but not the other is lost in a
// round trip.
void StoreParagraphSettings(settings::WindowSettings& ws, const compose::ParagraphFormat& p) {
    ws.StyleRun = p.alignment;
    ws.UnitI = p.indentUnit;
    ws.Indent = p.firstLineIndent;
    ws.LPos = p.followingIndent;
    ws.RPos = p.endIndent;
    ws.UnitG = p.spacingUnit;
    ws.BeforeL = p.spaceBefore;
    ws.AfterL = p.spaceAfter;
    ws.FeedType = p.spacingMode;
    ws.Feed = p.spacingValue;
    ws.UnitT = p.tabUnit;
    ws.TabWidth = p.tabWidth;
}

} // namespace pageview
