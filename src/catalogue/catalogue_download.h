// The downloads of the catalogue program (the catalogue archive, the page counts, the works). Each goes to
// a temporary file beside its target, which replaces the target only when the whole body came and the
// caller's check accepts what came; the progress dialog's bar follows it, its キャンセル and a close of
// the window end it at once, and a server that never finishes is given up at the deadline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/url_download.h"

namespace catalogue {

struct CatalogueContext;
struct CatalogueProgress;

// 0 on success; otherwise the code of platform::URLDownloadToFile (-kCancelled after a cancel or a
// close, -kTimeout past the deadline, -kRefused when the check refused what came). barFollows: the
// progress bar shows the share received (a batch's bar shows its works instead).
int32_t DownloadForCatalogue(CatalogueContext& context, CatalogueProgress* progress, std::u16string_view url,
                             std::u16string_view path, int32_t deadlineSeconds,
                             const platform::DownloadCheck& check, bool barFollows);

inline constexpr int32_t kDownloadCancelled = -static_cast<int32_t>(platform::NetError::kCancelled);
inline constexpr int32_t kDownloadRefused = -static_cast<int32_t>(platform::NetError::kRefused);

} // namespace catalogue
