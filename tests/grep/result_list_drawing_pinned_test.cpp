// The result list as drawn, pinned as the Direct2D calls it makes in a table of states: at the top,
// scrolled down by whole rows and by part of one, scrolled across, a row under the pointer, each path
// mode, and the empty list. Each row holds a digest of every call with its arguments and colour and the
// count of each kind of call, the glyphs drawn and the highlight rectangles, so a slip in where a row,
// a column or a match highlight goes, or in its colour, changes the row of some state.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "../render/support/recording_target.h"
#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "grep/grep_settings.h"
#include "grep/result_list.h"
#include "grep/result_list_view.h"
#include "platform/base/strings.h"
#include "platform/dwrite/d2d.h"
#include "platform/dwrite/dwrite.h"
#include "support/grep_fixtures.h"

namespace grep::testing {
namespace {

namespace dw = platform::dwrite;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;
using render::testing::D2DCall;
using render::testing::D2DOp;
using render::testing::D2DOpName;
using render::testing::RecordingRenderTarget;

// Every state is drawn at this size into a target that records calls instead of painting. The
// fixture fixes the font, scale and column positions once; the test then refills the list, places
// the pointer if the state asks for it, draws header, rows and footer in that order, and compares
// the recording with the pinned row of the same name. One list and one view serve all states, so
// whatever a drawing leaves in them has to be reset before the next.
constexpr int kWidth = 900, kHeight = 300;

// The name is the key that finds the state's row in kPinned, so the two tables must agree on it.
// The scroll offsets are pixels handed straight to the drawing functions, with no scroll bar
// involved.
struct DrawState {
    const char* name;
    bool empty;
    int32_t scrollX, scrollY;
    int16_t pathMode;
    int hoverRow; // -1 none, else the row the pointer is over (0 the first)
};

using Pinned = rekta::testing::PinnedRow;

// A row counts as 21 pixels here: 42 scrolls two rows away, and 9 leaves the first one cut. With
// the list scrolled by 21, hover row 3 is the third row in view, the same place as row 2
// unscrolled.
const DrawState kStates[] = {
    {"top", false, 0, 0, 0, -1},
    {"scrolled by two rows", false, 0, 2 * 21, 0, -1},
    {"scrolled by part of a row", false, 0, 9, 0, -1},
    {"scrolled across", false, 130, 0, 0, -1},
    {"the pointer over a row", false, 0, 0, 0, 2},
    {"the pointer over a row, scrolled", false, 0, 21, 0, 3},
    {"file names", false, 0, 0, 1, -1},
    {"paths under the folder", false, 0, 0, 2, -1},
    {"the empty list", true, 0, 0, 0, -1},
    {"the empty list, scrolled across", true, 7, 0, 0, -1},
};

// The counts can be checked against each other. Between "top" and "file names" 58 glyphs go: four
// rows lose the 7 characters of /d/sub/ and ten lose the 3 of /e/. A hovered row without scrolling
// adds six lines and no glyphs. Some states differ in the digest alone, such as the two empty
// lists, where a shift of 7 pixels moves things without changing any count. Clip pushes and pops
// are equal in every row.
const Pinned kPinned[] = {
    {"top", 0x95fce8d7e59633e7ull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 79 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 84 PushAxisAlignedClip 84 SetAntialiasMode 1 SetTransform 189 "
     "glyphs 445"},
    {"scrolled by two rows", 0x7596a9ddd23aa5bcull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 79 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 90 PushAxisAlignedClip 90 SetAntialiasMode 1 SetTransform 195 "
     "glyphs 500"},
    {"scrolled by part of a row", 0xcb17e0884059098full,
     "BeginDraw 1 Clear 1 DrawGlyphRun 79 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 84 PushAxisAlignedClip 84 SetAntialiasMode 1 SetTransform 189 "
     "glyphs 445"},
    {"scrolled across", 0x25e510d7616a3759ull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 65 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 70 PushAxisAlignedClip 70 SetAntialiasMode 1 SetTransform 161 "
     "glyphs 426"},
    {"the pointer over a row", 0xaab616b1a142503eull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 79 DrawLine 13 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 84 PushAxisAlignedClip 84 SetAntialiasMode 1 SetTransform 195 "
     "glyphs 445"},
    {"the pointer over a row, scrolled", 0xfbfa7742a53dce6full,
     "BeginDraw 1 Clear 1 DrawGlyphRun 83 DrawLine 13 EndDraw 1"
     " FillRectangle 19 PopAxisAlignedClip 90 PushAxisAlignedClip 90 SetAntialiasMode 1 SetTransform 206 "
     "glyphs 491"},
    {"file names", 0x9538ebbaa48dced4ull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 75 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 84 PushAxisAlignedClip 84 SetAntialiasMode 1 SetTransform 185 "
     "glyphs 387"},
    {"paths under the folder", 0x9baf0ea009ab2feaull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 79 DrawLine 7 EndDraw 1"
     " FillRectangle 18 PopAxisAlignedClip 84 PushAxisAlignedClip 84 SetAntialiasMode 1 SetTransform 189 "
     "glyphs 423"},
    {"the empty list", 0x9e12acdc95ca055cull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 7 DrawLine 7 EndDraw 1"
     " FillRectangle 2 SetAntialiasMode 1 SetTransform 17 glyphs 27"},
    {"the empty list, scrolled across", 0xdc80bd409435f514ull,
     "BeginDraw 1 Clear 1 DrawGlyphRun 7 DrawLine 7 EndDraw 1"
     " FillRectangle 2 SetAntialiasMode 1 SetTransform 17 glyphs 27"},
};

class ResultListDrawingPinned : public ::testing::Test {
protected:
    // The order matters: the paths come before the settings are loaded, and the style needs the
    // loaded font and the DirectWrite factory before its layout is built. A failed ASSERT here
    // makes gtest skip the test body.
    void SetUp() override {
        SetUpGrepPaths(u"\"" + folder.U16File("kibGrep") + u"\"", settings);
        LoadGrepSettings(settings, 96);
        ConstructResultList(list);
        platform::ComPtr<platform::IUnknown> unknown;
        dw::DWriteCreateFactory(dw::DWRITE_FACTORY_TYPE_SHARED, dw::IDWriteFactory4::kIid, unknown.Put());
        ASSERT_TRUE(unknown);
        unknown.As(&view.dwrite);
        platform::CopyToFixed(list.style.logFont.lfFaceName, platform::FixedView(settings.own.FaceNameMain));
        list.style.pointSize = settings.own.FontSizeMain;
        ASSERT_TRUE(BuildResultStyleLayout(list.style, view.dwrite.Get(), 96, 96, 1.0f));
        view.list = &list;
        view.settings = &settings;
        view.listRect = {0, 0, kWidth, kHeight};
        // Written out here so that the pinned figures do not hang on the column positions in the
        // settings. The last one, 880, leaves 20 pixels of the width free.
        const int32_t columns[kColumnCount] = {0, 40, 220, 300, 360, 420, 880};
        std::copy(std::begin(columns), std::end(columns), list.columnPositions);
    }
    // Eighteen rows in two files, more than the 300 pixels hold at 21 each, so rows at the bottom
    // stay out of view. Any change to a text, match or line number here changes the pinned values.
    void Fill() {
        const uint32_t a = AddHitFile(list, u"/d/sub/雪国.txt", u"雪国", u"川端");
        AppendHitRow(list, a, 3, u"国境の長いトンネルを抜けると雪国であった。\r\n", {0, 2});
        AddMatchToLastRow(list, {13, 2});
        // The two matches meet at unit 3, so their highlights adjoin without a gap.
        AppendHitRow(list, a, 7, u"abcabc 雪 ｶﾀｶﾅ\n", {0, 3});
        AddMatchToLastRow(list, {3, 3});
        // The match is unit 10, the last of the line, and no line end follows it.
        AppendHitRow(list, a, 12000, u"夜の底が白くなった。雪", {10, 1});
        // A match that stops one unit short of the line's end.
        AppendHitRow(list, a, 12001, u"雪の駅。", {0, 3});
        const uint32_t b = AddHitFile(list, u"/e/top.txt", u"", u"");
        // Texts grow from 2 to 41 characters, and only the leading 雪 is marked although another
        // one ends the line. This file has no title or author, so those columns are drawn empty.
        for (int i = 0; i < 14; ++i)
            AppendHitRow(list, b, 20 + i, u"雪" + std::u16string(size_t(i * 3), u'あ') + u"雪\r\n", {0, 1});
        // Done once all rows are in; the hover step reads a row's top afterwards.
        RelayoutResultRows(list);
    }
    std::string Figure(const RecordingRenderTarget& r) {
        // The map keeps the kinds in name order, so the figure does not depend on which call came
        // first. A kind never called is left out, as the clips are for the empty list.
        std::map<std::string, int> kinds;
        int glyphs = 0;
        for (const D2DCall& c : r.calls) {
            ++kinds[D2DOpName(c.op)];
            glyphs += int(c.run.indices.size());
        }
        std::string out;
        for (const auto& [name, n] : kinds)
            out += name + " " + std::to_string(n) + " ";
        return out + "glyphs " + std::to_string(glyphs);
    }

    // The view points at the list and the settings. Members are destroyed in reverse order, so it
    // goes before both of them.
    TempFolder folder;
    GrepSettings settings;
    ResultList list;
    ResultListView view;
};

TEST_F(ResultListDrawingPinned, EachStateDrawsThePinnedCalls) {
    for (const DrawState& k : kStates) {
        SCOPED_TRACE(k.name);
        ClearResultList(list);
        if (!k.empty) Fill();
        list.runFinished = true;
        auto target = RecordingRenderTarget::Create({kWidth, kHeight});
        ASSERT_TRUE(target);
        // Brushes belong to the render target that made them, so the last state's brush cannot
        // serve this one. The flags below are cleared with the snapshot so that the state is drawn
        // from nothing.
        view.brush.Reset();
        view.snapshot.Reset();
        view.pictureShown = view.snapshotTaken = view.hasUpdateRect = false;
        view.scrollDistanceX = view.scrollDistanceY = 0;
        target->CreateSolidColorBrush(dw::ColorF(0, 0, 0, 1), view.brush.Put());
        if (k.hoverRow >= 0 && list.first) {
            HitRecord* r = list.first;
            // Stops at the last row if the list is shorter than the state asks.
            for (int i = 0; i < k.hoverRow && r->next; ++i)
                r = r->next;
            platform::ui::Rect out{};
            // Five pixels into the column that starts at 420 and three below the row's top, with
            // the vertical scroll taken off to turn a list position into one in the view.
            const platform::ui::Point at{view.listRect.left + list.columnPositions[5] + 5,
                                         view.listRect.top + r->top - k.scrollY + 3};
            TrackResultListMouse(view, at, k.scrollX, k.scrollY, &out, false);
        }
        // Drops anything recorded while the state was set up, so that only the drawing below is
        // counted.
        target->calls.clear();
        target->BeginDraw();
        DrawResultListHeader(view, target.Get(), k.scrollX);
        DrawResultList(view, target.Get(), k.scrollX, k.scrollY, k.pathMode);
        FillResultListFooter(view, target.Get());
        target->EndDraw();
        // The calls, and the glyphs each run draws (the dump gives their places alone).
        const std::string dump = target->Dump();
        // The digest runs over the dump first and the glyph indices after it, so the order of
        // calls counts too. An equal figure with another digest means that a place, colour,
        // argument or glyph changed.
        TextDigest d;
        d.AddBytes(dump.data(), dump.size());
        for (const D2DCall& c : target->calls)
            d.AddBytes(c.run.indices.data(), c.run.indices.size() * sizeof(uint16_t));
        const uint64_t digest = d.value();
        const std::string figure = Figure(*target.Get());
        // Built in the form of a kPinned entry, so the row can be put into the table as it stands
        // when a change in the drawing is intended.
        std::string row =
            "    {\"" + std::string(k.name) + "\", " + DigestText(digest) + ",\n     \"" + figure + "\"},";
        ExpectPinnedRow(kPinned, k.name, figure, digest, row, "\nthe calls:\n" + dump);
        // Both are let go while this pass's target still exists; it is released at the end of the
        // loop body.
        view.brush.Reset();
        view.snapshot.Reset();
    }
}

} // namespace
} // namespace grep::testing
