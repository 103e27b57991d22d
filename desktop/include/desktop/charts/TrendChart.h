#pragma once

#include <QString>
#include <vector>

#include "archive/Reader.h"
#include "desktop/charts/ChartView.h"

class QCategoryAxis;

namespace orbilog {

// A channel's values across every archived pass, on a time axis of UTC
// stamps: each value an item at its stamp, the passes runs of their own, so
// passes apart in the plot are not joined by a line. Thinned per pixel
// column, a full trend of half a million values draws at once and no peak
// is hidden; a narrow enough span shows every frame.
//
// The user explores it as any ChartView; the readout names a value's time,
// value, pass and frame, and a double click on a value, or Return on the
// marker, asks for its pass.
class TrendChart final : public ChartView {
    Q_OBJECT

public:
    using TrendPoint = archive::TrendPoint;

    explicit TrendChart(QWidget* parent = nullptr);

    // A new trend, shown whole; title names the channel and its unit.
    void SetTrend(std::vector<TrendPoint> points, const QString& title);
    const std::vector<TrendPoint>& Points() const { return points_; }
    // The trend holds the passes a date range leaves, not every pass: the
    // export says so.
    void SetFiltered(bool filtered) { filtered_ = filtered; }

    // The span shown, in Unix seconds.
    double From() const { return origin_ + Zoom().Min(); }
    double To() const { return origin_ + Zoom().Max(); }
    void ShowSpan(double from, double to) { ShowPositions(from - origin_, to - origin_); }

    QString ItemText(std::size_t item) const override;
    QString EveryItemText() const override;
    QString ShownItemsText() const override;

signals:
    // A value's pass and frame, asked for.
    void PassChosen(qint64 logId, int frame);

protected:
    void LabelAxis() override;
    bool Activate(std::size_t item) override;

private:
    TrendChart(QCategoryAxis* axisX, QWidget* parent);

    std::vector<TrendPoint> points_;
    double origin_ = 0;  // the first stamp, where position 0 stands
    bool filtered_ = false;
    QCategoryAxis* axisX_;
};

// Stamps of the time axis's labels from `from` to `to` (Unix seconds): at a
// round step (seconds, minutes, hours, days, months or years) that gives at
// most `most` labels, and each label's text in UTC at the step's precision.
struct TimeTick {
    double Stamp;
    QString Text;
};
std::vector<TimeTick> TimeTicks(double from, double to, int most);

}  // namespace orbilog
