// Dialog 1057 "検索" (the modeless find dialog) and dialog 1061 "カラム指定検索" (the record-search
// conditions), with their control ids.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kFindDialog = 1057;
inline constexpr int32_t kFindText = 40004, kFindWordUnit = 40002, kFindUppercase = 40013,
                         kFindRegularExpression = 40007, kFindAutoClose = 40008, kFindVersion = 40143,
                         kFindUp = 40016, kFindDown = 40019;

inline constexpr uint32_t kColumnSearchDialog = 1061;
// Row i (from 0): regular expressions check 40144 + 3i, column 40145 + 3i, pattern 40146 + 3i; numbers
// check 40174 + 5i, column, length, value, operator after it; texts the same from 40204 + 5i.
inline constexpr int32_t kColumnRegexFirst = 40144, kColumnNumberFirst = 40174, kColumnTextFirst = 40204,
                         kColumnVersion = 40230;

platform::ui::DialogTemplate FindDialogTemplate();
platform::ui::DialogTemplate ColumnSearchDialogTemplate();

} // namespace resources
