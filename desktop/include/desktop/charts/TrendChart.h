#pragma once

#include <QChartView>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

#include "archive/Reader.h"
#include "desktop/charts/ChartZoom.h"
#include "desktop/charts/Decimate.h"

class QCategoryAxis;
class QChart;
class QValueAxis;

namespace orbilog {

// A channel's values across every archived pass, on a time axis of UTC
// stamps. What is drawn is thinned per pixel column (the lowest and the
// highest point of each), so a full trend of half a million values draws
// at once and no peak is hidden; a narrow enough span shows every frame,
// each with a marker. Passes apart in the plot are not joined by a line.
//
// The user explores it as the pass chart: the wheel, + and - zoom; a drag
// with any button and Shift with Left or Right pan; Home shows everything.
// A click on a point puts the marker there and Left or Right move it from
// frame to frame; the readout names its time, value, pass and frame. A
// double click on a point asks for its pass, elsewhere shows everything.
class TrendChart final : public QChartView {
    Q_OBJECT

public:
    using TrendPoint = archive::TrendPoint;

    explicit TrendChart(QWidget* parent = nullptr);

    // A new trend, shown whole; title names the channel and its unit.
    void SetTrend(std::vector<TrendPoint> points, const QString& title);
    const std::vector<TrendPoint>& Points() const { return points_; }
    bool HasPoints() const { return !points_.empty(); }

    // The span shown, in Unix seconds, and whether that is less than all.
    double From() const { return origin_ + zoom_.Min(); }
    double To() const { return origin_ + zoom_.Max(); }
    bool Zoomed() const { return zoom_.Zoomed(); }
    void ShowSpan(double from, double to);
    void ZoomAround(double stamp, double factor);
    void Pan(double seconds);
    void ResetZoom();

    // The points drawn (indices into Points), split into unbroken runs, and
    // the indices of the points from first to last shown.
    const Decimation& Drawn() const { return drawn_; }
    std::size_t FirstShown() const;
    std::size_t EndShown() const;

    // The marker's point (an index into Points, -1 when there is none), and its readout.
    int MarkerIndex() const { return marker_; }
    void SetMarker(int index);
    QString PointText(int index) const;
    QString MarkerText() const { return marker_ >= 0 ? PointText(marker_) : QString(); }

    // Where a point is drawn (view coordinates), and the drawn point nearest
    // a view position within a few pixels, -1 when none is.
    QPointF PointPosition(std::size_t index) const;
    int PointNear(const QPointF& position) const;
    double StampAt(double viewX) const;

    // Draws now what would be drawn at the next turn of the event loop.
    void Refresh();

signals:
    void ViewChanged();
    // A double click on a point: its pass and frame.
    void PassChosen(qint64 logId, int frame);
    void ContextMenuRequested(const QPoint& globalPosition);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRectF PlotRect() const;
    // Thins the points for the span and width shown, scales the value axis
    // to them and puts the time labels on the axis.
    void ApplyView();

    std::vector<TrendPoint> points_;
    std::vector<double> x_;  // seconds from origin_
    std::vector<double> y_;
    std::vector<std::int64_t> passes_;
    double origin_ = 0;
    ChartZoom zoom_;
    Decimation drawn_;
    int marker_ = -1;

    bool dragging_ = false;
    bool dragMoved_ = false;
    QPointF dragStart_;
    double dragStartMin_ = 0;

    QChart* chart_;
    QCategoryAxis* axisX_;
    QValueAxis* axisY_;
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
