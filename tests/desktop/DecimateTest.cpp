// Thinning a series for drawing: every pixel column keeps its lowest and
// highest point, and lines never cross a gap between passes or a point
// without a value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "desktop/charts/Decimate.h"

namespace orbilog {
namespace {

struct Series {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

Series Wave(const char* name, int n, double step, std::vector<std::pair<int, double>> spikes) {
    Series s{name, {}, {}};
    for (int i = 0; i < n; ++i) {
        s.x.push_back(i * step);
        s.y.push_back(std::sin(i * 0.01));
    }
    for (const auto& [at, value] : spikes) s.y[static_cast<std::size_t>(at)] = value;
    return s;
}

TEST(Decimate, EveryColumnKeepsItsLowestAndHighestPoint) {
    const Series table[] = {
        Wave("one spike up", 100000, 1, {{31337, 50}}),
        Wave("spikes both ways in one column", 50000, 1, {{20000, 9}, {20003, -9}}),
        Wave("spike on the first and last point", 20000, 1, {{0, -7}, {19999, 7}}),
        Wave("uneven steps", 3000, 0.37, {{1500, 3}, {2999, -3}}),
        Wave("fewer points than columns", 300, 1, {{150, 4}}),
    };
    const int columns = 700;
    for (const Series& s : table) {
        const std::vector<std::int64_t> groups(s.x.size(), 1);
        const double from = s.x.front(), to = s.x.back();
        const Decimation d = Decimate(s.x, s.y, groups, from, to, columns);
        EXPECT_TRUE(std::is_sorted(d.Points.begin(), d.Points.end())) << s.name;
        EXPECT_LE(d.Points.size(), 2u * (columns + 1)) << s.name;

        // The lowest and highest value per column, of the input and of the output.
        const double width = (to - from) / columns;
        std::map<long, std::pair<double, double>> input, output;
        const auto add = [&](std::map<long, std::pair<double, double>>& m, std::size_t i) {
            const long c = std::min(static_cast<long>(std::floor((s.x[i] - from) / width)), long{columns - 1});
            auto [it, fresh] = m.try_emplace(c, s.y[i], s.y[i]);
            if (!fresh) it->second = {std::min(it->second.first, s.y[i]), std::max(it->second.second, s.y[i])};
        };
        for (std::size_t i = 0; i < s.x.size(); ++i) add(input, i);
        for (const std::size_t i : d.Points) add(output, i);
        EXPECT_EQ(output, input) << s.name;
        if (s.x.size() <= static_cast<std::size_t>(columns)) {
            EXPECT_EQ(d.Points.size(), s.x.size()) << s.name << ": every point is shown";
        }
    }
}

TEST(Decimate, ZoomedInEveryPointAndTheOnesJustOutsideAreKept) {
    const Series s = Wave("", 10000, 1, {});
    const std::vector<std::int64_t> groups(s.x.size(), 1);
    const Decimation d = Decimate(s.x, s.y, groups, 5000, 5100, 700);
    ASSERT_EQ(d.Points.size(), 103u);
    EXPECT_EQ(d.Points.front(), 4999u);
    EXPECT_EQ(d.Points.back(), 5101u);
    EXPECT_EQ(d.RunStarts, std::vector<std::size_t>{0});
}

TEST(Decimate, PassesJoinOnlyWhereTheyMeetInThePlot) {
    // Three passes of ten points a second apart: the second follows the
    // first at once, the third a month later.
    std::vector<double> x, y;
    std::vector<std::int64_t> groups;
    for (const auto& [start, group] : {std::pair{0.0, 1}, {10.0, 2}, {2.6e6, 3}})
        for (int i = 0; i < 10; ++i) {
            x.push_back(start + i);
            y.push_back(i);
            groups.push_back(group);
        }
    // Whole range: passes 1 and 2 share a column; 3 stands apart.
    Decimation whole = Decimate(x, y, groups, 0, 2.6e6 + 9, 1000);
    ASSERT_EQ(whole.RunStarts.size(), 2u);
    EXPECT_EQ(whole.Points[whole.RunStarts[1]], 20u);
    // Zoomed to the first two passes, one point per column: the step from
    // pass 1 to pass 2 is one second, as between frames, so they join; the
    // line to the third pass, just outside, breaks.
    Decimation near = Decimate(x, y, groups, 0, 19, 19);
    EXPECT_EQ(near.RunStarts, (std::vector<std::size_t>{0, 20}));
    EXPECT_EQ(near.Points.size(), 21u);
    // With a gap of a few columns between them they do not.
    Decimation apart = Decimate(x, y, groups, 0, 19, 100);
    EXPECT_EQ(apart.RunStarts.size(), 3u);
}

TEST(Decimate, NoLineCrossesAPointWithoutValue) {
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> y;
        int columns;
        std::vector<std::size_t> points;
        std::vector<std::size_t> runStarts;
    };
    // Ten points, x 0 to 9, the span 0 to 9.
    const Case table[] = {
        {"one missing, a column each", {1, 2, 3, None, 5, 6, 7, 8, 9, 10}, 100, {0, 1, 2, 4, 5, 6, 7, 8, 9}, {0, 3}},
        {"missing at both ends", {None, 2, 3, 4, None, None, 7, 8, 9, None}, 100, {1, 2, 3, 6, 7, 8}, {0, 3}},
        {"a lone point between gaps", {1, None, 3, None, 5, 6, 7, 8, 9, 10}, 100, {0, 2, 4, 5, 6, 7, 8, 9}, {0, 1, 2}},
        // Two columns: 0 to 4.5 and 4.5 to 9; each keeps its lowest and
        // highest on either side of the gap, which still breaks the line.
        {"a gap inside a column", {5, 1, None, 9, 4, 3, 8, 2, 7, 6}, 2, {0, 1, 3, 4, 6, 7}, {0, 2}},
        {"nothing but gaps", {None, None, None, None, None, None, None, None, None, None}, 100, {}, {}},
    };
    for (const Case& c : table) {
        std::vector<double> x;
        for (int i = 0; i < 10; ++i) x.push_back(i);
        const std::vector<std::int64_t> groups(10, 1);
        const Decimation d = Decimate(x, c.y, groups, 0, 9, c.columns);
        EXPECT_EQ(d.Points, c.points) << c.name;
        EXPECT_EQ(d.RunStarts, c.runStarts) << c.name;
    }
}

}  // namespace
}  // namespace orbilog
