// What the chart draws over Qt Charts' axes: the line and its points, the
// marker, the band of a zoom drag and the frame of the keyboard focus.

#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <optional>
#include <utility>

#include "desktop/charts/ChartView.h"

namespace orbilog {

namespace {

// Points carry markers while they stand far enough apart to tell them apart:
// while no more items than this are shown.
constexpr std::size_t MarkedItemLimit = 60;
// The size of the markers the pass chart's line series showed on screen
// (its pictures and the trend drew them half as large).
constexpr double PointRadius = 5;

// The part of the segment from a to b inside the rectangle, if any
// (Liang-Barsky).
std::optional<std::pair<QPointF, QPointF>> ClipSegment(QPointF a, QPointF b, const QRectF& box) {
    double from = 0;
    double to = 1;
    const QPointF d = b - a;
    const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        if (from > to) return std::nullopt;
    }
    return std::make_pair(a + from * d, a + to * d);
}

// Draws a run of the line as its segments, each cut at the plot area by
// hand for pictures on a device that cannot clip (the SVG generator ignores
// clip regions). Segments rather than one polyline: a polyline is stroked as
// one outline, which takes seconds where a thinned trend runs up and down
// every pixel column, while lines are drawn one by one in milliseconds. With
// flat ends they meet as the polyline's joins did, short of a sliver.
void DrawClippedRun(QPainter& painter, const QPolygonF& run, const QRectF& plot) {
    QList<QLineF> lines;
    lines.reserve(run.size());
    for (qsizetype i = 1; i < run.size(); ++i) {
        if (const auto inside = ClipSegment(run[i - 1], run[i], plot)) lines.append(QLineF(inside->first, inside->second));
    }
    painter.drawLines(lines);
}

// Draws a point's marker, cut at the plot's edges as the line is (by hand,
// for the same devices): a point near an edge keeps the part of its marker
// inside.
void DrawClippedPoint(QPainter& painter, const QPointF& centre, const QRectF& plot) {
    const QRectF dot(centre - QPointF(PointRadius, PointRadius), QSizeF(2 * PointRadius, 2 * PointRadius));
    if (plot.contains(dot)) {
        painter.drawEllipse(dot);
    } else if (plot.intersects(dot)) {
        QPainterPath whole;
        whole.addEllipse(dot);
        QPainterPath inside;
        inside.addRect(plot);
        painter.drawPath(whole.intersected(inside));
    }
}

}  // namespace

// The colour and width Qt Charts gives the first line series of its light
// theme, which the pass chart has always been drawn in.
QPen ChartView::LinePen() { return QPen(QColor(0x20, 0x9f, 0xdf), 2); }

// The keyboard focus is drawn as a frame inside the view's edge; pictures of
// the chart, which are drawn through render(), never show it.
void ChartView::paintEvent(QPaintEvent* event) {
    QChartView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

void ChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    viewport()->update();
}

void ChartView::focusOutEvent(QFocusEvent* event) {
    QChartView::focusOutEvent(event);
    viewport()->update();
}

// A new size is a new number of pixel columns to thin for.
void ChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    ApplyView();
}

void ChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    painter->save();
    // The line is also cut at the plot by hand (DrawLine), for the devices
    // that ignore a clip; the clip takes care of the pen's width at the edge.
    painter->setClipRect(PlotArea());
    DrawLine(*painter);
    // The keyboard's marker and a zoom drag are the user's tools, not the
    // data: a picture of the chart (Copy or Save Image) leaves them out.
    if (painter->device() == viewport()) {
        DrawMarker(*painter);
        DrawZoomBand(*painter);
    }
    painter->restore();
}

void ChartView::DrawLine(QPainter& painter) const {
    const QRectF plot = PlotArea();
    // Flat ends: a line cut at the plot stops at its edge, with no cap beyond.
    QPen pen = LinePen();
    pen.setCapStyle(Qt::FlatCap);
    const bool marked = EndShown() - FirstShown() <= MarkedItemLimit;
    const auto& points = drawn_.Points;
    for (std::size_t r = 0; r < drawn_.RunStarts.size(); ++r) {
        QPolygonF run;
        run.reserve(static_cast<qsizetype>(drawn_.RunEnd(r) - drawn_.RunStarts[r]));
        for (std::size_t k = drawn_.RunStarts[r]; k < drawn_.RunEnd(r); ++k) run.append(ItemPosition(points[k]));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        DrawClippedRun(painter, run, plot);
        // A lone point between two gaps would be no line at all: it keeps its marker.
        if (!marked && run.size() > 1) continue;
        painter.setBrush(pen.color());
        painter.setPen(Qt::NoPen);
        for (const QPointF& p : run) DrawClippedPoint(painter, p, plot);
    }
}

void ChartView::DrawMarker(QPainter& painter) const {
    if (marker_ < 0) return;
    const auto item = static_cast<std::size_t>(marker_);
    if (item < FirstShown() || item >= EndShown()) return;
    const QRectF plot = PlotArea();
    const QPointF point = ItemPosition(item);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawLine(QPointF(point.x(), plot.top()), QPointF(point.x(), plot.bottom()));
    if (HasValue(item)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(point, 5, 5);
    }
}

void ChartView::DrawZoomBand(QPainter& painter) const {
    if (drag_ != Drag::Zoom || !dragMoved_) return;
    const QRectF plot = PlotArea();
    QColor band = palette().color(QPalette::Highlight);
    painter.setPen(band);
    band.setAlpha(60);
    painter.setBrush(band);
    const double left = std::min(dragStart_.x(), dragNow_.x());
    const double right = std::max(dragStart_.x(), dragNow_.x());
    painter.drawRect(QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom())));
}

}  // namespace orbilog
