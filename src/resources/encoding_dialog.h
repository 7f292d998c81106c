// Dialog 1056 "文字コード設定": a fixed encoding, or automatic detection among eleven encodings with the
// shares that decide between them and the size of the sample read.
#pragma once

#include <cstdint>

#include "platform/ui/resource.h"

namespace resources {

inline constexpr uint32_t kEncodingDialog = 1056;
inline constexpr int32_t kEncodeFixCheck = 40090, kFixedEncodeList = 40028;
inline constexpr int32_t kDetectSjis = 40041, kDetectEucJp = 40050, kDetectJis = 40054, kDetectUtf8 = 40057,
                         kDetectUtf16Le = 40059, kDetectUtf16Be = 40061, kDetectUtf7 = 40064,
                         kDetectCp1252 = 40068, kDetectUhc = 40018, kDetectUtf32Le = 40011,
                         kDetectUtf32Be = 40015;
inline constexpr int32_t kUtf7RateEdit = 40080, kUtf7RateSpin = 40026;
inline constexpr int32_t kJisRateEdit = 40076, kJisRateSpin = 40030;
inline constexpr int32_t kEucJpRateEdit = 40083, kEucJpRateSpin = 40034;
inline constexpr int32_t kUhcRateEdit = 40020, kUhcRateSpin = 40021;
inline constexpr int32_t kCp1252RateEdit = 40095, kCp1252RateSpin = 40043;
inline constexpr int32_t kCheckSizeEdit = 40266, kCheckSizeSpin = 40267;

platform::ui::DialogTemplate EncodingDialogTemplate();

} // namespace resources
