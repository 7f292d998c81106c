// Dialog 1077 "見出し＆しおり一覧": the headings list, the bookmarks list, their buttons and options.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kHeadingsDialog = 1077;
inline constexpr int32_t kHeadingsList = 40335, kBookmarksList = 40336, kBookmarksLabel = 40416,
                         kHeadingsJump = 40407, kBookmarksDelete = 40337, kHeadingsAutoClose = 40477,
                         kHeadingsTrace = 40478;

platform::ui::DialogTemplate HeadingsDialogTemplate();

} // namespace resources
