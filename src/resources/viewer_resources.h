// The viewer's menus and dialog templates, registered with the window layer at start-up.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kScrapbookMainMenu = 104;
inline constexpr uint32_t kMainMenu = 105;
inline constexpr uint32_t kContextMenu = 106;
inline constexpr uint32_t kScrapbookContextMenu = 107;
inline constexpr uint32_t kProgressDialog = 1074;
inline constexpr int32_t kProgressBar = 40287;
inline constexpr int32_t kProgressCaption = 40288;

// Idempotent.
void RegisterViewerResources();

// The template of one of the four menus above (the help pages are made from them); empty when unknown.
platform::ui::MenuTemplate ViewerMenuTemplate(uint32_t id);

} // namespace resources
