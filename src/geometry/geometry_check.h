// The agreement of a geometry pass with its renderer: the lines of an area drawn by the renderer (every
// glyph's place recorded on the way to the real surface) and walked by the pass, and every piece the pass
// would test checked against the places drawn. The benchmark runs it over whole documents, the tests over
// our fixtures.
#pragma once

#include <string>
#include <vector>

#include "render/area_lines.h"
#include "render/line_walk_d2d.h"

namespace geometry {

struct AgreementCount {
    long lines = 0;
    long pieces = 0;
    long mismatches = 0;
    std::vector<std::string> firstMismatches; // a few, for the report
};

// One area's lines as they are drawn; device measures (a GDI surface, or a Direct2D one without target).
void CheckAreaAgreement(const render::AreaLines& area, const render::AreaDrawRequest& request,
                        render::LineSurface& device, bool vertical, AgreementCount& out);
void CheckAreaAgreement(const render::AreaLines& area, const render::AreaDrawRequest& request,
                        render::D2DLineSurface& device, bool vertical, AgreementCount& out);

} // namespace geometry
