#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace orbilog {

class QtMSChart1;

// Pictures of the chart as it is shown: its zoom, its labels, its marker.

// The chart drawn at scale times the size shown (1 for the size shown).
QImage ChartImage(QtMSChart1& chart, int scale = 1);

// Writes the chart as a PNG picture, scale times the size shown, or as an
// SVG drawing of the size shown, after the file's suffix (.png or .svg, in
// any case). Returns the reason when it cannot, else the empty text.
QString SaveChartImage(QtMSChart1& chart, const QString& path, int scale = 1);

// Puts the chart, at the size shown, on the clipboard.
void CopyChartImage(QtMSChart1& chart);

}  // namespace orbilog
