#pragma once

#include <QImage>
#include <QString>

namespace orbilog {

class ChartView;

// Pictures of a chart as it is shown: its zoom, its labels, its marker,
// under the chart's caption (one line of it per line of the text; a chart
// without a caption gives pictures without one).

// The chart drawn at scale times the size shown (1 for the size shown).
QImage ChartImage(ChartView& chart, int scale = 1);

// Writes the chart as a PNG picture, scale times the size shown, or as an
// SVG drawing of the size shown, after the file's suffix (.png or .svg, in
// any case). The SVG drawing keeps the line within the plot area and the
// text at its size on screen. Returns the reason when it cannot, else the
// empty text.
QString SaveChartImage(ChartView& chart, const QString& path, int scale = 1);

// Puts the chart, at the size shown, on the clipboard.
void CopyChartImage(ChartView& chart);

}  // namespace orbilog
