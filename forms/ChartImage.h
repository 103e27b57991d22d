#pragma once

#include <QImage>
#include <QString>

class QChartView;
class QWidget;

namespace orbilog {

// Pictures of a chart (the pass chart, the trend) as it is shown: its zoom,
// its labels, its marker.

// The chart drawn at scale times the size shown (1 for the size shown).
QImage ChartImage(QChartView& chart, int scale = 1);

// Writes the chart as a PNG picture, scale times the size shown, or as an
// SVG drawing of the size shown, after the file's suffix (.png or .svg, in
// any case). Returns the reason when it cannot, else the empty text.
QString SaveChartImage(QChartView& chart, const QString& path, int scale = 1);

// Puts the chart, at the size shown, on the clipboard.
void CopyChartImage(QChartView& chart);

}  // namespace orbilog
