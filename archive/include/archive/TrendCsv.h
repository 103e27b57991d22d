#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/Reader.h"

namespace orbilog::archive {

// A trend's points first to last (indices, first <= last) as CSV text
// (cells split by commas, lines ended by CR LF): the header "stamp, log_id,
// path, frame, value", then one line per point, its stamp in UTC as
// 1988-07-15T09:30:12Z and its value as the archive holds it, "." as
// decimal separator. pathOf gives a pass's path.
std::string TrendCsv(const std::vector<TrendPoint>& points, std::size_t first, std::size_t last,
                     const std::function<std::string(std::int64_t logId)>& pathOf);

// Unix seconds as 1988-07-15T09:30:12Z.
std::string UtcStampText(std::int64_t stamp);

}  // namespace orbilog::archive
