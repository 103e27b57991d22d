#include "desktop/charts/TrendChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orbilog {

namespace {

constexpr double ZoomStep = 0.8;    // one notch of the wheel, or + and -
constexpr double DragDistance = 4;  // a press that moves less is a click
constexpr double HitDistance = 8;   // how near the pointer must come to a point
constexpr double PanStep = 0.1;     // Shift with Left or Right: a tenth of the span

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
        if (span / step > most) continue;
        const QString format = step < 60      ? QStringLiteral("HH:mm:ss")
                               : step < 86400 ? QStringLiteral("dd.MM.yyyy HH:mm")
                                              : QStringLiteral("dd.MM.yyyy");
        for (double t = std::ceil(from / step) * step; t <= to; t += step) ticks.push_back({t, Utc(t).toString(format)});
        return ticks;
    }
    // Months and years, on the calendar.
    static const int months[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600};
    for (const int step : months) {
        if (span / (step * 2629746.0) > most) continue;
        const QDate start = Utc(from).date();
        int index = (start.year() * 12 + start.month() - 1 + step - 1) / step * step;
        for (;; index += step) {
            const QDateTime at(QDate(index / 12, index % 12 + 1, 1), QTime(0, 0), QTimeZone::utc());
            const double t = static_cast<double>(at.toSecsSinceEpoch());
            if (t < from) continue;
            if (t > to) break;
            ticks.push_back({t, at.toString(step < 12 ? QStringLiteral("MM.yyyy") : QStringLiteral("yyyy"))});
        }
        return ticks;
    }
    return ticks;
}

TrendChart::TrendChart(QWidget* parent)
    : QChartView(parent), chart_(new QChart), axisX_(new QCategoryAxis), axisY_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setTitleText(QStringLiteral("Time (UTC)"));
    axisX_->setRange(0, 1);
    axisY_->setRange(0, 1);
    QChart* const first = chart();
    setChart(chart_);
    delete first;
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);  // the line is drawn by the view
    setFocusPolicy(Qt::StrongFocus);
}

void TrendChart::SetTrend(std::vector<TrendPoint> points, const QString& title) {
    points_ = std::move(points);
    x_.clear();
    y_.clear();
    passes_.clear();
    x_.reserve(points_.size());
    y_.reserve(points_.size());
    passes_.reserve(points_.size());
    origin_ = points_.empty() ? 0 : static_cast<double>(points_.front().Stamp);
    for (const TrendPoint& point : points_) {
        x_.push_back(static_cast<double>(point.Stamp) - origin_);
        y_.push_back(point.Value);
        passes_.push_back(point.LogId);
    }
    // A frame position per second: every frame stands at its stamp.
    const double last = x_.empty() ? 0 : x_.back();
    zoom_.SetFrameCount(static_cast<int>(std::min(last + 1, 2147483647.0)));
    zoom_.Reset();
    marker_ = -1;
    chart_->setTitle(title);
    ApplyView();
}

QRectF TrendChart::PlotRect() const { return chart_->mapRectToScene(chart_->plotArea()); }

std::size_t TrendChart::FirstShown() const {
    return static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), zoom_.Min()) - x_.begin());
}

std::size_t TrendChart::EndShown() const {
    return static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), zoom_.Max()) - x_.begin());
}

void TrendChart::ApplyView() {
    chart_->layout()->activate();
    const QRectF plot = PlotRect();
    const int columns = std::max(1, static_cast<int>(std::lround(plot.width())));
    drawn_ = Decimate(x_, y_, passes_, zoom_.Min(), zoom_.Max(), columns);

    // The value axis spans the points shown.
    double low = 0, high = 1;
    bool any = false;
    for (const std::size_t i : drawn_.Points) {
        if (x_[i] < zoom_.Min() || x_[i] > zoom_.Max()) continue;
        low = any ? std::min(low, y_[i]) : y_[i];
        high = any ? std::max(high, y_[i]) : y_[i];
        any = true;
    }
    if (!any) low = 0, high = 1;
    const double pad = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    axisY_->setRange(low - pad, high + pad);

    for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
    axisX_->setRange(zoom_.Min(), zoom_.Max());
    const int most = std::max(2, static_cast<int>(plot.width() / 140));
    for (const TimeTick& tick : TimeTicks(From(), To(), most)) axisX_->append(tick.Text, tick.Stamp - origin_);

    viewport()->update();
    emit ViewChanged();
}

void TrendChart::Refresh() { ApplyView(); }

void TrendChart::ShowSpan(double from, double to) {
    zoom_.ZoomTo(from - origin_, to - origin_);
    ApplyView();
}

void TrendChart::ZoomAround(double stamp, double factor) {
    zoom_.ZoomAround(stamp - origin_, factor);
    ApplyView();
}

void TrendChart::Pan(double seconds) {
    zoom_.Pan(seconds);
    ApplyView();
}

void TrendChart::ResetZoom() {
    zoom_.Reset();
    ApplyView();
}

double TrendChart::StampAt(double viewX) const {
    const QRectF plot = PlotRect();
    return origin_ + zoom_.Min() + (viewX - plot.left()) / std::max(1.0, plot.width()) * (zoom_.Max() - zoom_.Min());
}

QPointF TrendChart::PointPosition(std::size_t index) const {
    const QRectF plot = PlotRect();
    const double x = plot.left() + (x_[index] - zoom_.Min()) / (zoom_.Max() - zoom_.Min()) * plot.width();
    const double span = axisY_->max() - axisY_->min();
    const double y = plot.bottom() - (y_[index] - axisY_->min()) / (span > 0 ? span : 1) * plot.height();
    return {x, y};
}

int TrendChart::PointNear(const QPointF& position) const {
    int nearest = -1;
    double best = HitDistance;
    for (const std::size_t i : drawn_.Points) {
        const double distance = QLineF(position, PointPosition(i)).length();
        if (distance <= best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

QString TrendChart::PointText(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return {};
    const TrendPoint& point = points_[static_cast<std::size_t>(index)];
    return QStringLiteral("%1 UTC   %2   pass %3, frame %4")
        .arg(Utc(static_cast<double>(point.Stamp)).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
             QString::number(point.Value, 'g', 7))
        .arg(point.LogId)
        .arg(point.Frame);
}

void TrendChart::SetMarker(int index) {
    marker_ = index >= 0 && static_cast<std::size_t>(index) < points_.size() ? index : -1;
    if (marker_ >= 0) {
        const double x = x_[static_cast<std::size_t>(marker_)];
        if (x < zoom_.Min() || x > zoom_.Max()) zoom_.Pan(x - (zoom_.Min() + zoom_.Max()) / 2);
    }
    setAccessibleDescription(MarkerText());
    ApplyView();
}

void TrendChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (points_.empty()) return;
    const QRectF plot = PlotRect();
    painter->save();
    painter->setClipRect(plot.adjusted(-3, -3, 3, 3));
    QPen line(palette().color(QPalette::Highlight), 1.5);
    painter->setPen(line);
    painter->setBrush(palette().color(QPalette::Highlight));
    const auto& indices = drawn_.Points;
    // Every frame gets a marker while the frames stand apart.
    const bool marked = static_cast<double>(EndShown() - FirstShown()) <= plot.width() / 6;
    for (std::size_t r = 0; r < drawn_.RunStarts.size(); ++r) {
        const std::size_t begin = drawn_.RunStarts[r];
        const std::size_t end = r + 1 < drawn_.RunStarts.size() ? drawn_.RunStarts[r + 1] : indices.size();
        QPolygonF run;
        run.reserve(static_cast<qsizetype>(end - begin));
        for (std::size_t k = begin; k < end; ++k) run.append(PointPosition(indices[k]));
        if (run.size() == 1)
            painter->drawEllipse(run.front(), 1.5, 1.5);
        else
            painter->drawPolyline(run);
        if (marked)
            for (const QPointF& p : run) painter->drawEllipse(p, 2.5, 2.5);
    }
    if (marker_ >= 0) {
        const QPointF at = PointPosition(static_cast<std::size_t>(marker_));
        painter->setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
        painter->drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(at, 5, 5);
        painter->setClipping(false);
        const QString text = MarkerText();
        QRectF box = painter->fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
        box.moveTopLeft(plot.topLeft() + QPointF(6, 6));
        painter->fillRect(box, palette().color(QPalette::ToolTipBase));
        painter->setPen(palette().color(QPalette::ToolTipText));
        painter->drawText(box, Qt::AlignCenter, text);
    }
    painter->restore();
}

void TrendChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    ApplyView();
}

void TrendChart::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (points_.empty() || notches == 0) {
        event->ignore();
        return;
    }
    ZoomAround(StampAt(event->position().x()), std::pow(ZoomStep, notches));
    event->accept();
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    dragMoved_ = false;
    dragStart_ = event->position();
    dragStartMin_ = zoom_.Min();
    event->accept();
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QChartView::mouseMoveEvent(event);
    if (QLineF(dragStart_, event->position()).length() >= DragDistance) dragMoved_ = true;
    if (!dragMoved_) return;
    const double perSecond = std::max(1.0, PlotRect().width()) / (zoom_.Max() - zoom_.Min());
    zoom_.Pan(dragStartMin_ - (event->position().x() - dragStart_.x()) / perSecond - zoom_.Min());
    ApplyView();
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = dragging_ && !dragMoved_;
    dragging_ = false;
    if (!click) return;
    if (event->button() == Qt::RightButton) {
        emit ContextMenuRequested(event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton) {
        const int near = PointNear(event->position());
        if (near >= 0) SetMarker(near);
    }
}

void TrendChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int near = PointNear(event->position());
    if (near >= 0) {
        const TrendPoint& point = points_[static_cast<std::size_t>(near)];
        emit PassChosen(point.LogId, point.Frame);
    } else {
        ResetZoom();
    }
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
    const double span = zoom_.Max() - zoom_.Min();
    const double centre = origin_ + (zoom_.Min() + zoom_.Max()) / 2;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            if (shift) {
                Pan(step * span * PanStep);
            } else if (!points_.empty()) {
                const int start = marker_ >= 0 ? marker_ : (step > 0 ? static_cast<int>(FirstShown()) - 1
                                                                     : static_cast<int>(EndShown()));
                SetMarker(std::clamp(start + step, 0, static_cast<int>(points_.size()) - 1));
            }
            break;
        }
        case Qt::Key_Plus:
        case Qt::Key_Equal: ZoomAround(centre, ZoomStep); break;
        case Qt::Key_Minus: ZoomAround(centre, 1 / ZoomStep); break;
        case Qt::Key_Home: ResetZoom(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (marker_ >= 0)
                emit PassChosen(points_[static_cast<std::size_t>(marker_)].LogId,
                                points_[static_cast<std::size_t>(marker_)].Frame);
            break;
        default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void TrendChart::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's right click is answered on release; this is the keyboard's.
    if (event->reason() != QContextMenuEvent::Mouse) emit ContextMenuRequested(event->globalPos());
    event->accept();
}

}  // namespace orbilog
