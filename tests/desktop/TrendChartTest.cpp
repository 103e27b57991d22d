// The trend as drawn: its value axis on round steps, its time labels whole
// inside the view, and the points of a zoomed trend within the plot.

#include <QCategoryAxis>
#include <QChart>
#include <QPainter>
#include <QSvgRenderer>
#include <QValueAxis>
#include <QtTest>
#include <cmath>
#include <vector>

#include "desktop/charts/ChartImage.h"
#include "desktop/charts/ChartView.h"
#include "desktop/charts/TrendChart.h"

using namespace orbilog;

namespace {

// A pass of `count` values from the stamp on, one every `apart` seconds,
// rising evenly from `low` to `high`.
std::vector<archive::TrendPoint> Pass(std::int64_t start, int count, int apart, double low, double high) {
    std::vector<archive::TrendPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({start + i * apart, 1, i, count > 1 ? low + (high - low) * i / (count - 1) : low});
    return points;
}

// A shown trend chart of the points.
struct ShownTrend {
    TrendChart Chart;

    explicit ShownTrend(std::vector<archive::TrendPoint> points) {
        Chart.resize(900, 400);
        Chart.show();
        if (!QTest::qWaitForWindowExposed(&Chart)) qFatal("the chart does not show");
        Chart.SetTrend(std::move(points), QStringLiteral("Channel #46"));
    }
    QValueAxis& Values() { return *qobject_cast<QValueAxis*>(Chart.chart()->axes(Qt::Vertical).value(0)); }
    QCategoryAxis& Times() { return *qobject_cast<QCategoryAxis*>(Chart.chart()->axes(Qt::Horizontal).value(0)); }
};

constexpr std::int64_t Noon = 586526400;  // 02.08.1988 12:00:00 UTC

}  // namespace

class TrendChartTest : public QObject {
    Q_OBJECT

private slots:
    // Ticks of the value axis stand on multiples of 1, 2, 2.5 or 5 times a
    // power of ten, whatever the values.
    void valueTicksAreRound_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("340.7 to 461.5") << 340.7 << 461.5;
        QTest::newRow("0 to 461.5") << 0.0 << 461.5;
        QTest::newRow("-3.2 to 7.9") << -3.2 << 7.9;
        QTest::newRow("0.0012 to 0.0049") << 0.0012 << 0.0049;
        QTest::newRow("one value, 345.1") << 345.1 << 345.1;
    }

    void valueTicksAreRound() {
        QFETCH(double, low);
        QFETCH(double, high);
        ShownTrend trend(Pass(Noon, 30, 4, low, high));
        QValueAxis& axis = trend.Values();
        QVERIFY(axis.min() <= low && axis.max() >= high);
        QVERIFY(axis.tickCount() >= 2);
        const double step = (axis.max() - axis.min()) / (axis.tickCount() - 1);
        const double scale = std::pow(10.0, std::floor(std::log10(step)));
        const double mantissa = step / scale;
        QVERIFY2(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 2.5) < 1e-9 ||
                     std::abs(mantissa - 5) < 1e-9,
                 qPrintable(QString::number(step)));
        QVERIFY2(std::abs(axis.min() / step - std::round(axis.min() / step)) < 1e-6, qPrintable(QString::number(axis.min())));
    }

    // Every label of the time axis shows whole within the chart, also one
    // whose time lies next to an end of the span.
    void timeLabelsStayInTheView_data() {
        QTest::addColumn<int>("fromOffset");  // seconds from noon; both 0 for the whole trend
        QTest::addColumn<int>("toOffset");
        QTest::newRow("the whole trend") << 0 << 0;
        QTest::newRow("a tick by the right end") << -600 << 2;
        QTest::newRow("a tick by the left end") << -2 << 600;
        QTest::newRow("an hour's tick by the right end") << -6 * 3600 << 30;
    }

    void timeLabelsStayInTheView() {
        QFETCH(int, fromOffset);
        QFETCH(int, toOffset);
        ShownTrend trend(Pass(Noon - 8 * 3600, 4 * 3600, 4, 0, 100));
        if (fromOffset != toOffset)
            trend.Chart.ShowSpan(static_cast<double>(Noon + fromOffset), static_cast<double>(Noon + toOffset));
        QCategoryAxis& axis = trend.Times();
        const QRectF plot = trend.Chart.PlotArea();
        const QFontMetricsF metrics(axis.labelsFont());
        const double right = trend.Chart.viewport()->width();
        QVERIFY(!axis.categoriesLabels().isEmpty());
        for (const QString& label : axis.categoriesLabels()) {
            const double x = plot.left() + (axis.endValue(label) - axis.min()) / (axis.max() - axis.min()) * plot.width();
            const double half = metrics.horizontalAdvance(label) / 2;
            QVERIFY2(x - half >= 0 && x + half <= right, qPrintable(QStringLiteral("%1 at %2 of %3").arg(label).arg(x).arg(right)));
        }
    }

    // Zoomed in far enough for every value to carry its point, a value next
    // to an end of the span draws its point inside the plot: nothing of the
    // line's colour stands beside the plot, on screen or in an SVG drawing.
    void pointsStayInThePlot_data() {
        QTest::addColumn<int>("edge");  // -1 the left end, 1 the right end
        QTest::addColumn<bool>("svg");
        QTest::newRow("left end") << -1 << false;
        QTest::newRow("right end") << 1 << false;
        QTest::newRow("left end, SVG") << -1 << true;
        QTest::newRow("right end, SVG") << 1 << true;
    }

    void pointsStayInThePlot() {
        QFETCH(int, edge);
        QFETCH(bool, svg);
        ShownTrend trend(Pass(Noon, 300, 4, 0, 100));
        // Twenty values shown; the one at the end named stands a fifth of a
        // second, two pixels or so, inside it.
        const double from = edge < 0 ? Noon + 100 * 4 - 0.2 : Noon + 100 * 4 - 77.8;
        trend.Chart.ShowSpan(from, from + 78);
        QVERIFY(trend.Chart.EndShown() - trend.Chart.FirstShown() <= 60);
        QImage image = trend.Chart.grab().toImage();
        QRectF plot = trend.Chart.PlotArea();
        if (svg) {
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("trend.svg"));
            QCOMPARE(SaveChartImage(trend.Chart, path), QString());
            QSvgRenderer drawing(path);
            image = QImage(drawing.defaultSize(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            drawing.render(&painter);
            plot.translate(0, image.height() - trend.Chart.viewport()->height());  // under the caption
        }
        for (int beside = 1; beside <= 3; ++beside) {
            const int x = edge < 0 ? qFloor(plot.left()) - beside : qCeil(plot.right()) + beside;
            for (int y = qCeil(plot.top()); y < plot.bottom(); ++y) {
                // The line's colour is a clear blue; the axes and the grid are grey.
                const QColor seen = image.pixelColor(x, y);
                QVERIFY2(seen.blue() - seen.red() < 40, qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(x).arg(y)));
            }
        }
    }
};

QTEST_MAIN(TrendChartTest)
#include "TrendChartTest.moc"
