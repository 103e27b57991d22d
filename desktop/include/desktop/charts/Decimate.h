#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orbilog {

// A series thinned for drawing: indices into the series, in order, split
// into runs; a line joins the points of a run and never two runs.
struct Decimation {
    std::vector<std::size_t> Points;
    std::vector<std::size_t> RunStarts;  // positions in Points where a run begins; the first is 0

    // One past the position in Points where run r ends.
    std::size_t RunEnd(std::size_t r) const { return r + 1 < RunStarts.size() ? RunStarts[r + 1] : Points.size(); }
};

// Thins the points of a series (x ascending) that lie from `from` to `to`,
// and the one just outside at either end, for a plot `columns` pixels wide:
// of the points in each pixel column it keeps the lowest and the highest
// (both, in their order), so no peak is lost; a column of one point keeps
// it, so a span narrow enough shows every point. groups[i] names the pass of
// point i: a line runs between two passes only where they meet in one pixel
// column or in neighbouring ones, never across a gap in the plot. A point
// whose y is NaN has no value: it is never kept, and no line crosses it.
Decimation Decimate(std::span<const double> x, std::span<const double> y, std::span<const std::int64_t> groups,
                    double from, double to, int columns);

}  // namespace orbilog
