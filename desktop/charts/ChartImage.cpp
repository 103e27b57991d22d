#include "desktop/charts/ChartImage.h"

#include <QBuffer>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

#include "desktop/charts/ChartView.h"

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

// Draws the caption and, under it, the chart into a painter whose device is
// width × (caption + chart height) pixels, times scale. The chart clips its
// line by hand, so that the SVG generator, which ignores clip regions, draws
// no line beyond the plot.
void Draw(QChartView& chart, QPainter& painter, const QString& caption) {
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
    chart.render(&painter, QRectF(QPointF(), size), chart.viewport()->rect());
    painter.translate(0, -top);
}

QSize PictureSize(const QChartView& chart, const QString& caption) {
    return chart.viewport()->size() + QSize(0, CaptionHeight(chart, caption));
}

}  // namespace

QImage ChartImage(ChartView& chart, int scale) {
    const QString caption = chart.PictureCaption();
    scale = std::max(scale, 1);
    const QSize size = PictureSize(chart, caption);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    Draw(chart, painter, caption);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

QString SaveChartImage(ChartView& chart, const QString& path, int scale) {
    const QString caption = chart.PictureCaption();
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
        Draw(chart, painter, caption);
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
        if (!writer.write(ChartImage(chart, scale))) return writer.errorString();
    } else {
        return QStringLiteral("Pictures are saved as .png or .svg files.");
    }
    if (!file.commit()) return file.errorString();
    return {};
}

void CopyChartImage(ChartView& chart) { QGuiApplication::clipboard()->setImage(ChartImage(chart)); }

}  // namespace orbilog
