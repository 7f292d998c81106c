/*
 * Prepares the window's data without a window, in the order the steps build on one another, runs
 * the start on it and counts the rows by walking the chain from firstRow; the exit code is 0 only
 * for kDone.
 */
#include "catalogue/catalogue_program.h"

#include <cstdio>

#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"
#include "settings/error_box.h"

namespace catalogue {

int RunCatalogueProgram() {
    settings::SetProgramName(kProgramName);
    auto data = std::make_unique<CatalogueWindowData>();
    InitCatalogueContext(data->context);
    LoadCatalogueSettings(data->context, 96.0);
    PrepareCatalogueWindowData(*data);
    UpdateResult r = StartCatalogue(*data);
    int rows = 0;
    for (CatalogueRow* row = data->model.firstRow; row; row = row->next)
        ++rows;
    std::printf("catalogue mode=%d rows=%d result=%d\n", data->context.mode, rows, static_cast<int>(r));
    return r == UpdateResult::kDone ? 0 : 1;
}

} // namespace catalogue
