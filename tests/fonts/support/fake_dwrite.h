// Stand-ins for the DirectWrite analyzer and fonts, so that run splitting and font-slot choice can be
// checked exactly without shaping: a font that has a chosen set of code points, and an analyzer that
// reports scripted ranges.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "platform/dwrite/dwrite.h"

namespace fonts::testing {

namespace dw = platform::dwrite;
using platform::BOOL;
using platform::Guid;
using platform::HRESULT;

// Not reference counted: owned by the test.
template <class I> struct Uncounted : I {
    // Every request is refused, with the out pointer cleared as COM expects, so a fake can be used
    // only through the interface pointer it is handed over as.
    HRESULT QueryInterface(const Guid&, void** out) override {
        *out = nullptr;
        return platform::E_NOINTERFACE;
    }
    // The count is kept but reaching zero deletes nothing, so a fake may live on the stack and
    // still be held by a smart pointer. It must outlive every such holder.
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    // Starts at 0, not at the usual 1 of a new COM object, so balanced calls bring it back to 0.
    int refs = 0;
};

// Only the character lookup depends on the test's data. Weight, stretch and style are fixed at
// normal, so slot choice can differ between fakes by coverage alone.
struct FakeFont : Uncounted<dw::IDWriteFont> {
    explicit FakeFont(std::set<uint32_t> cps) : codePoints(std::move(cps)) {}
    HRESULT GetFontFamily(dw::IDWriteFontFamily**) override { return platform::E_NOTIMPL; }
    dw::DWRITE_FONT_WEIGHT GetWeight() override { return dw::DWRITE_FONT_WEIGHT_NORMAL; }
    dw::DWRITE_FONT_STRETCH GetStretch() override { return dw::DWRITE_FONT_STRETCH_NORMAL; }
    dw::DWRITE_FONT_STYLE GetStyle() override { return dw::DWRITE_FONT_STYLE_NORMAL; }
    // All fields are zero, the design units per em included, so no scale can be derived from them.
    void GetMetrics(dw::DWRITE_FONT_METRICS* m) override { *m = {}; }
    // A missing character is a successful answer with 0, not an error; callers must read both the
    // result and the flag.
    HRESULT HasCharacter(uint32_t cp, BOOL* exists) override {
        *exists = codePoints.count(cp) ? 1 : 0;
        return platform::S_OK;
    }
    // Fails without writing the out pointer, so code run against this font must not need a face.
    HRESULT CreateFontFace(dw::IDWriteFontFace**) override { return platform::E_NOTIMPL; }
    std::set<uint32_t> codePoints;
};

// Reports nothing unless told to; each Analyze call runs the matching hook with the source and sink.
struct FakeAnalyzer : Uncounted<dw::IDWriteTextAnalyzer1> {
    using Hook = std::function<HRESULT(dw::IDWriteTextAnalysisSource1*, dw::IDWriteTextAnalysisSink1*)>;
    // An empty hook makes its analysis succeed with no ranges reported, so a test sets just those
    // it needs.
    Hook lineBreaks, bidi, script, numbers, orientation;
    // Names in call order, for checking which analyses ran. The entries are plain pointers, so
    // compare their text and not their addresses.
    std::vector<const char*> calls;

    // Shared path of the five Analyze methods. The call is recorded before the hook is looked at,
    // so an analysis without a hook still shows up in calls, and a hook's failure code goes back
    // to the caller unchanged.
    HRESULT Run(const char* name, const Hook& hook, dw::IDWriteTextAnalysisSource* source,
                dw::IDWriteTextAnalysisSink* sink) {
        calls.push_back(name);
        if (!hook) return platform::S_OK;
        // The casts are unchecked: the objects passed in must really implement the version 1
        // interfaces, even for the methods that accept the base ones.
        return hook(static_cast<dw::IDWriteTextAnalysisSource1*>(source),
                    static_cast<dw::IDWriteTextAnalysisSink1*>(sink));
    }
    // Text position and length are dropped here and in the other Analyze methods, so a hook
    // reports its scripted ranges whatever part of the text was asked for.
    HRESULT AnalyzeScript(dw::IDWriteTextAnalysisSource* so, uint32_t, uint32_t,
                          dw::IDWriteTextAnalysisSink* si) override {
        return Run("script", script, so, si);
    }
    HRESULT AnalyzeBidi(dw::IDWriteTextAnalysisSource* so, uint32_t, uint32_t,
                        dw::IDWriteTextAnalysisSink* si) override {
        return Run("bidi", bidi, so, si);
    }
    HRESULT AnalyzeNumberSubstitution(dw::IDWriteTextAnalysisSource* so, uint32_t, uint32_t,
                                      dw::IDWriteTextAnalysisSink* si) override {
        return Run("numbers", numbers, so, si);
    }
    HRESULT AnalyzeLineBreakpoints(dw::IDWriteTextAnalysisSource* so, uint32_t, uint32_t,
                                   dw::IDWriteTextAnalysisSink* si) override {
        return Run("breaks", lineBreaks, so, si);
    }
    // Already receives the version 1 interfaces; they pass through Run as base pointers and are
    // cast back for the hook.
    HRESULT AnalyzeVerticalGlyphOrientation(dw::IDWriteTextAnalysisSource1* so, uint32_t, uint32_t,
                                            dw::IDWriteTextAnalysisSink1* si) override {
        return Run("orientation", orientation, so, si);
    }
    // Shaping is refused and no output array or glyph count is written, so tests with this
    // analyzer must stop at run splitting.
    HRESULT GetGlyphs(const char16_t*, uint32_t, dw::IDWriteFontFace*, BOOL, BOOL,
                      const dw::DWRITE_SCRIPT_ANALYSIS*, const char16_t*, dw::IDWriteNumberSubstitution*,
                      const dw::DWRITE_TYPOGRAPHIC_FEATURES**, const uint32_t*, uint32_t, uint32_t, uint16_t*,
                      dw::DWRITE_SHAPING_TEXT_PROPERTIES*, uint16_t*, dw::DWRITE_SHAPING_GLYPH_PROPERTIES*,
                      uint32_t*) override {
        return platform::E_NOTIMPL;
    }
    HRESULT GetGlyphPlacements(const char16_t*, const uint16_t*, dw::DWRITE_SHAPING_TEXT_PROPERTIES*,
                               uint32_t, const uint16_t*, const dw::DWRITE_SHAPING_GLYPH_PROPERTIES*,
                               uint32_t, dw::IDWriteFontFace*, float, BOOL, BOOL,
                               const dw::DWRITE_SCRIPT_ANALYSIS*, const char16_t*,
                               const dw::DWRITE_TYPOGRAPHIC_FEATURES**, const uint32_t*, uint32_t, float*,
                               dw::DWRITE_GLYPH_OFFSET*) override {
        return platform::E_NOTIMPL;
    }
    HRESULT GetGlyphOrientationTransform(dw::DWRITE_GLYPH_ORIENTATION_ANGLE, BOOL,
                                         dw::DWRITE_MATRIX*) override {
        return platform::E_NOTIMPL;
    }
};

} // namespace fonts::testing
