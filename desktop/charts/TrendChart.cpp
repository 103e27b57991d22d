/*
 * Turns trend points into a chart series and labels its time axis. SetTrend stores the points,
 * places each at its seconds after the first stamp, and hands them to ChartView with each point's
 * LogId as its group. LabelAxis rebuilds the category labels from TimeTicks whenever the view
 * changes. TimeTicks takes the first step in its table whose span yields no more than `most`
 * ticks; past a week it steps by calendar months. Readouts and activation look up the stored
 * points by item index.
 */
#include "desktop/charts/TrendChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QFontMetricsF>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace orbilog {

namespace {

// Fractional stamps are floored to whole seconds, so 12.7 reads as 12.
QDateTime Utc(double stamp) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(stamp)), QTimeZone::utc());
}

}  // namespace

std::vector<TimeTick> TimeTicks(double from, double to, int most) {
    std::vector<TimeTick> ticks;
    if (!(to > from) || most < 1) return ticks;
    const double span = to - from;
    static const double seconds[] = {1,    2,     5,     10,    15,    30,     60,     120,    300,     600,
                                     900,  1800,  3600,  7200,  10800, 21600,  43200,  86400,  172800,  604800};
    for (const double step : seconds) {
        // For a 600 s span with most 4, steps 60 (10 ticks) and 120 (5) are skipped and 300 (2) is
        // taken.
        if (span / step > most) continue;
        const QString format = step < 60      ? QStringLiteral("HH:mm:ss")
                               : step < 86400 ? QStringLiteral("dd.MM.yyyy HH:mm")
                                              : QStringLiteral("dd.MM.yyyy");
        // Ticks fall on multiples of the step counted from the epoch, so day steps land on UTC
        // midnights.
        for (double t = std::ceil(from / step) * step; t <= to; t += step) ticks.push_back({t, Utc(t).toString(format)});
        return ticks;
    }
    // Months and years, on the calendar.
    static const int months[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600};
    for (const int step : months) {
        if (span / (step * 2629746.0) > most) continue;
        const QDate start = Utc(from).date();
        // Months are counted from year 0 and rounded up to a multiple of step: March 2020 with
        // step 3 gives 24242, rounded up to 24243, which is April 2020.
        int index = (start.year() * 12 + start.month() - 1 + step - 1) / step * step;
        for (;; index += step) {
            const QDateTime at(QDate(index / 12, index % 12 + 1, 1), QTime(0, 0), QTimeZone::utc());
            const double t = static_cast<double>(at.toSecsSinceEpoch());
            // The first candidate month may begin before from; it is skipped rather than shown.
            if (t < from) continue;
            if (t > to) break;
            ticks.push_back({t, at.toString(step < 12 ? QStringLiteral("MM.yyyy") : QStringLiteral("yyyy"))});
        }
        return ticks;
    }
    return ticks;
}

TrendChart::TrendChart(QWidget* parent) : TrendChart(new QCategoryAxis, parent) {}

TrendChart::TrendChart(QCategoryAxis* axisX, QWidget* parent) : ChartView(axisX, parent), axisX_(axisX) {
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setTitleText(QStringLiteral("Time (UTC)"));
}

void TrendChart::SetTrend(std::vector<TrendPoint> points, const QString& title) {
    points_ = std::move(points);
    // Positions are seconds from the first stamp: every frame stands at its stamp.
    origin_ = points_.empty() ? 0 : static_cast<double>(points_.front().Stamp);
    std::vector<double> x, y;
    std::vector<std::int64_t> passes;
    x.reserve(points_.size());
    y.reserve(points_.size());
    passes.reserve(points_.size());
    for (const TrendPoint& point : points_) {
        x.push_back(static_cast<double>(point.Stamp) - origin_);
        y.push_back(point.Value);
        // Decimate breaks the line where neighbouring points belong to different passes and stand
        // more than a pixel column apart.
        passes.push_back(point.LogId);
    }
    chart()->setTitle(title);
    // A new trend drops the previous zoom and marker.
    SetSeries(std::move(x), std::move(y), std::move(passes), false);
}

void TrendChart::LabelAxis() {
    // Labels from the previous view are removed before the new ticks are added.
    for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
    // One label per 140 pixels of plot width, but never fewer than 2.
    const int most = std::max(2, static_cast<int>(PlotArea().width() / 140));
    // A label stands centred under its time: one that would reach past
    // either side of the chart, and be cut there, is left out.
    const QFontMetricsF metrics(axisX_->labelsFont());
    const double width = viewport()->width();
    for (const TimeTick& tick : TimeTicks(From(), To(), most)) {
        const double x = ViewX(tick.Stamp - origin_);
        const double half = metrics.horizontalAdvance(tick.Text) / 2;
        // Tick values are shifted by the origin to match the series positions.
        if (x - half >= 0 && x + half <= width) axisX_->append(tick.Text, tick.Stamp - origin_);
    }
}

QString TrendChart::ItemText(std::size_t item) const {
    if (item >= points_.size()) return {};
    const TrendPoint& point = points_[item];
    return QStringLiteral("%1 UTC   %2   pass %3, frame %4")
        .arg(Utc(static_cast<double>(point.Stamp)).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
             QString::number(point.Value, 'g', 7))
        .arg(point.LogId)
        .arg(point.Frame);
}

QString TrendChart::EveryItemText() const {
    return filtered_ ? QStringLiteral("CSV, the passes shown (*.csv)") : QStringLiteral("CSV, every value (*.csv)");
}

QString TrendChart::ShownItemsText() const { return QStringLiteral("CSV, the values shown (*.csv)"); }

bool TrendChart::Activate(std::size_t item) {
    if (item >= points_.size()) return false;
    // Returning true keeps a double click or Enter from falling back to resetting the zoom.
    emit PassChosen(points_[item].LogId, points_[item].Frame);
    return true;
}

}  // namespace orbilog
