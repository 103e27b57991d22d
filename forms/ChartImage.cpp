/*
 * Renders a chart view's viewport as a raster image, an SVG drawing or a clipboard picture. All
 * three paths go through Draw, which fills the window colour and then renders the whole viewport
 * into a rectangle of the size shown. The raster path gets its scale from the image's device pixel
 * ratio. SaveChartImage picks the format from the suffix and writes through a QSaveFile, so the
 * target file changes only when commit succeeds.
 */
#include "ChartImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include <QChartView>

namespace orbilog {

namespace {

// Draws the chart into a painter whose device is size × scale pixels.
void Draw(QChartView& chart, QPainter& painter, const QSize& size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(), size), chart.palette().color(QPalette::Window));
    chart.render(&painter, QRectF(QPointF(), size), chart.viewport()->rect());
}

}  // namespace

QImage ChartImage(QChartView& chart, int scale) {
    // A scale of zero or below is drawn as 1.
    scale = std::max(scale, 1);
    const QSize size = chart.viewport()->size();
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    // The painter works in the size shown while the image holds size × scale pixels: a 400×300
    // view at scale 2 becomes 800×600 pixels, drawn at 400×300 coordinates.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    Draw(chart, painter, size);
    painter.end();
    // With the ratio back at 1, the returned image reports its full pixel size as its own size.
    image.setDevicePixelRatio(1);
    return image;
}

QString SaveChartImage(QChartView& chart, const QString& path, int scale) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QSaveFile file(path);
    // The file is opened before the suffix is checked. Every early return skips commit, so
    // QSaveFile discards what was written and any existing file of that name is left as it was.
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (suffix == QLatin1String("svg")) {
        const QSize size = chart.viewport()->size();
        QBuffer drawing;
        drawing.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&drawing);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(chart.window()->windowTitle());
        QPainter painter(&svg);
        Draw(chart, painter, size);
        painter.end();
        // The generator gives the size in millimetres at its own resolution;
        // in pixels the drawing opens at the size shown in every viewer.
        QByteArray text = drawing.data();
        static const QRegularExpression outerSize(QStringLiteral(R"(width="[0-9.]+mm" height="[0-9.]+mm")"));
        // Only the first 1024 bytes are searched; when nothing matches, the millimetre size stays
        // in the drawing.
        const QRegularExpressionMatch found = outerSize.match(QString::fromLatin1(text.left(1024)));
        if (found.hasMatch()) {
            text.replace(found.capturedStart(), found.capturedLength(),
                         QStringLiteral(R"(width="%1" height="%2")").arg(size.width()).arg(size.height()).toLatin1());
        }
        // A short write returns before commit, so the target is not replaced.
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

void CopyChartImage(QChartView& chart) { QGuiApplication::clipboard()->setImage(ChartImage(chart)); }

}  // namespace orbilog
