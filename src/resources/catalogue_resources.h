// The catalogue program's dialog templates, registered once per process.
#pragma once

#include <cstdint>

namespace resources {

inline constexpr uint32_t kCatalogueProgressDialog = 1074;
inline constexpr int32_t kCatalogueProgressBar = 40287;
inline constexpr int32_t kCatalogueProgressText = 40288;
inline constexpr int32_t kCatalogueProgressCancel = 2;

void RegisterCatalogueResources();

} // namespace resources
