#include "desktop/charts/ChartImage.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>
#include <functional>
#include <optional>

#include "desktop/charts/ChannelChart.h"

namespace orbilog {

namespace {

constexpr int CaptionPadding = 6;

QFont CaptionFont(const QChartView& chart) {
    QFont font = chart.font();
    font.setBold(false);
    return font;
}

// The height of the band the caption takes above the chart.
int CaptionHeight(const QChartView& chart, const QString& caption) {
    if (caption.isEmpty()) return 0;
    const QFontMetricsF metrics(CaptionFont(chart));
    const auto lines = caption.count(u'\n') + 1;
    return static_cast<int>(std::ceil(metrics.lineSpacing() * static_cast<double>(lines))) + 2 * CaptionPadding;
}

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

// Where a chart's lines are drawn: its plot area, its line series and the
// place of a point of one of them, in the chart view's pixels.
struct LineGeometry {
    QRectF Plot;
    QList<QLineSeries*> Lines;
    std::function<QPointF(const QLineSeries*, QPointF)> Position;
};

LineGeometry GeometryOf(QChartView& chart) {
    if (auto* pass = dynamic_cast<ChannelChart*>(&chart)) {
        return {pass->PlotArea(), pass->LineSeries(),
                [pass](const QLineSeries*, QPointF p) { return pass->ValuePosition(p.x(), p.y()); }};
    }
    QChart* inner = chart.chart();
    LineGeometry geometry;
    geometry.Plot = chart.mapFromScene(inner->mapToScene(inner->plotArea())).boundingRect();
    for (QAbstractSeries* series : inner->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (line != nullptr && line->isVisible()) geometry.Lines.append(line);
    }
    geometry.Position = [&chart, inner](const QLineSeries* series, QPointF p) {
        return QPointF(chart.mapFromScene(inner->mapToScene(inner->mapToPosition(p, const_cast<QLineSeries*>(series)))));
    };
    return geometry;
}

// Draws the line's runs clipped to the plot area by hand, for a device that
// cannot clip (the SVG generator ignores clip regions): whole polylines,
// broken where the line leaves the plot, and the markers inside it.
void DrawClippedLine(const LineGeometry& geometry, QPainter& painter) {
    const QRectF plot = geometry.Plot;
    for (const QLineSeries* series : geometry.Lines) {
        const QList<QPointF> points = series->points();
        QList<QPointF> view;
        view.reserve(points.size());
        for (const QPointF& p : points) view.append(geometry.Position(series, p));
        painter.setPen(series->pen());
        painter.setBrush(Qt::NoBrush);
        QPolygonF run;
        auto flush = [&] {
            if (run.size() > 1) painter.drawPolyline(run);
            run.clear();
        };
        for (qsizetype i = 1; i < view.size(); ++i) {
            const auto part = ClipSegment(view[i - 1], view[i], plot);
            if (!part) {
                flush();
                continue;
            }
            if (run.isEmpty() || run.back() != part->first) {
                flush();
                run.append(part->first);
            }
            run.append(part->second);
            if (part->second != view[i]) flush();
        }
        flush();
        if (series->pointsVisible()) {
            painter.setBrush(series->pen().color());
            const double radius = series->markerSize() / 2;
            for (const QPointF& p : view)
                if (plot.contains(p)) painter.drawEllipse(p, radius, radius);
        }
    }
}

// Draws the caption and, under it, the chart into a painter whose device is
// width × (caption + chart height) pixels, times scale.
void Draw(QChartView& chart, QPainter& painter, const QString& caption, bool drawLineByHand) {
    const QSize size = chart.viewport()->size();
    const int top = CaptionHeight(chart, caption);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, size.width(), size.height() + top), chart.palette().color(QPalette::Window));
    if (top > 0) {
        painter.save();
        painter.setFont(CaptionFont(chart));
        painter.setPen(chart.palette().color(QPalette::WindowText));
        painter.drawText(QRectF(CaptionPadding, CaptionPadding, size.width() - 2 * CaptionPadding,
                                top - 2 * CaptionPadding),
                         Qt::AlignLeft | Qt::AlignTop, caption);
        painter.restore();
    }
    painter.translate(0, top);
    const LineGeometry geometry = drawLineByHand ? GeometryOf(chart) : LineGeometry{};
    for (QLineSeries* series : geometry.Lines) series->setVisible(false);
    chart.render(&painter, QRectF(QPointF(), size), chart.viewport()->rect());
    for (QLineSeries* series : geometry.Lines) series->setVisible(true);
    if (drawLineByHand) DrawClippedLine(geometry, painter);
    painter.translate(0, -top);
}

QSize PictureSize(const QChartView& chart, const QString& caption) {
    return chart.viewport()->size() + QSize(0, CaptionHeight(chart, caption));
}

}  // namespace

QImage ChartImage(QChartView& chart, const QString& caption, int scale) {
    scale = std::max(scale, 1);
    const QSize size = PictureSize(chart, caption);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    Draw(chart, painter, caption, true);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

QString SaveChartImage(QChartView& chart, const QString& path, const QString& caption, int scale) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (suffix == QLatin1String("svg")) {
        const QSize size = PictureSize(chart, caption);
        QBuffer drawing;
        drawing.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&drawing);
        // At the screen's resolution, text keeps the size it has on screen.
        svg.setResolution(chart.logicalDpiY());
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(caption.isEmpty() ? chart.window()->windowTitle() : caption.section(u'\n', 0, 0));
        QPainter painter(&svg);
        Draw(chart, painter, caption, true);
        painter.end();
        // The generator gives the size in millimetres at its own resolution;
        // in pixels the drawing opens at the size shown in every viewer.
        QByteArray text = drawing.data();
        static const QRegularExpression outerSize(QStringLiteral(R"(width="[0-9.]+mm" height="[0-9.]+mm")"));
        const QRegularExpressionMatch found = outerSize.match(QString::fromLatin1(text.left(1024)));
        if (found.hasMatch()) {
            text.replace(found.capturedStart(), found.capturedLength(),
                         QStringLiteral(R"(width="%1" height="%2")").arg(size.width()).arg(size.height()).toLatin1());
        }
        if (file.write(text) != text.size()) return file.errorString();
    } else if (suffix == QLatin1String("png")) {
        QImageWriter writer(&file, "png");
        if (!writer.write(ChartImage(chart, caption, scale))) return writer.errorString();
    } else {
        return QStringLiteral("Pictures are saved as .png or .svg files.");
    }
    if (!file.commit()) return file.errorString();
    return {};
}

void CopyChartImage(QChartView& chart, const QString& caption) {
    QGuiApplication::clipboard()->setImage(ChartImage(chart, caption));
}

QString ShownFramesText(const ChannelChart& chart) {
    if (chart.RowCount() == 0) return {};
    const QString first = chart.RowLabel(chart.FirstVisibleRow());
    const QString last = chart.RowLabel(chart.LastVisibleRow());
    if (first.isEmpty() && last.isEmpty()) return {};
    return first == last ? QStringLiteral("frame %1").arg(first) : QStringLiteral("frames %1 to %2").arg(first, last);
}

}  // namespace orbilog
