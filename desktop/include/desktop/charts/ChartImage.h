#pragma once

#include <QImage>
#include <QString>

class QChartView;

class QWidget;

namespace orbilog {

class ChannelChart;

// Pictures of a chart (the pass chart, the trend) as it is shown: its zoom,
// its labels, its marker, under a caption that says what they show (one line
// of it per line of the text; an empty caption leaves the picture without
// one).

// The chart drawn at scale times the size shown (1 for the size shown).
QImage ChartImage(QChartView& chart, const QString& caption, int scale = 1);

// Writes the chart as a PNG picture, scale times the size shown, or as an
// SVG drawing of the size shown, after the file's suffix (.png or .svg, in
// any case). The SVG drawing keeps the line within the plot area and the
// text at its size on screen. Returns the reason when it cannot, else the
// empty text.
QString SaveChartImage(QChartView& chart, const QString& path, const QString& caption, int scale = 1);

// Puts the chart, at the size shown, on the clipboard.
void CopyChartImage(QChartView& chart, const QString& caption);

// "frames 09:30:12 to 09:41:07": the times of the first and last rows shown.
QString ShownFramesText(const ChannelChart& chart);

}  // namespace orbilog
