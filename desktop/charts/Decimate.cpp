#include "desktop/charts/Decimate.h"

#include <algorithm>
#include <cmath>

namespace orbilog {

Decimation Decimate(std::span<const double> x, std::span<const double> y, std::span<const std::int64_t> groups,
                    double from, double to, int columns) {
    Decimation result;
    const std::size_t n = std::min({x.size(), y.size(), groups.size()});
    if (n == 0 || columns < 1 || !(to > from)) return result;

    // The points shown and one beyond either end, so the line reaches the edges.
    std::size_t first = static_cast<std::size_t>(std::lower_bound(x.begin(), x.begin() + n, from) - x.begin());
    std::size_t end = static_cast<std::size_t>(std::upper_bound(x.begin(), x.begin() + n, to) - x.begin());
    if (first > 0) --first;
    if (end < n) ++end;

    const double width = (to - from) / columns;
    // The point just outside either end has a column of its own; the right
    // edge belongs to the last column.
    const auto columnOf = [&](double at) {
        if (at < from) return -1.0;
        if (at > to) return columns + 1.0;
        return std::min(std::floor((at - from) / width), columns - 1.0);
    };

    std::size_t lastOfPrevious = n;  // the last point of the previous column, n before the first
    bool gap = false;                // a point without a value since then
    std::size_t i = first;
    while (i < end) {
        if (std::isnan(y[i])) {
            gap = true;
            ++i;
            continue;
        }
        // A point without a value ends the column as well, so that the line
        // breaks there even when the gap is narrower than a pixel.
        const double column = columnOf(x[i]);
        std::size_t low = i, high = i, last = i;
        for (std::size_t j = i + 1; j < end && !std::isnan(y[j]) && columnOf(x[j]) == column; ++j) {
            if (y[j] < y[low]) low = j;
            if (y[j] > y[high]) high = j;
            last = j;
        }
        const bool breaks = lastOfPrevious == n || gap ||
                            (groups[lastOfPrevious] != groups[i] && x[i] - x[lastOfPrevious] > width);
        if (breaks) result.RunStarts.push_back(result.Points.size());
        result.Points.push_back(std::min(low, high));
        if (low != high) result.Points.push_back(std::max(low, high));
        lastOfPrevious = last;
        gap = false;
        i = last + 1;
    }
    return result;
}

}  // namespace orbilog
