// The chart's state: its series, the span shown and what is drawn of it,
// the marker, the readouts and the caption of its pictures.

#include "desktop/charts/ChartView.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLineF>
#include <QLocale>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <climits>
#include <cmath>

namespace orbilog {

namespace {

// How near the pointer must come to a point or the line to read it. The
// pass chart's reach: the trend, which asked for 8 pixels, is seen less.
constexpr double HitDistance = 6;

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * ab).length();
}

}  // namespace

ChartView::ChartView(QValueAxis* axisX, QWidget* parent)
    : QChartView(parent), axisX_(axisX), axisY_(new QValueAxis) {
    auto* plot = new QChart;
    plot->legend()->hide();
    plot->setBackgroundRoundness(0);
    plot->layout()->setContentsMargins(0, 0, 0, 0);
    plot->addAxis(axisX_, Qt::AlignBottom);
    plot->addAxis(axisY_, Qt::AlignLeft);
    plot->setLocalizeNumbers(true);
    axisX_->setRange(-0.5, 0.5);
    axisY_->setLabelFormat(QString());  // as many decimals as the tick interval needs
    axisY_->setRange(0, 1);

    // setChart hands the view's own first chart back to its caller.
    QChart* const first = chart();
    setChart(plot);
    delete first;
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);  // the line is drawn by the view, no scene item
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
}

bool ChartView::HasValue(std::size_t item) const { return item < y_.size() && !std::isnan(y_[item]); }

void ChartView::SetSeries(std::vector<double> x, std::vector<double> y, std::vector<std::int64_t> runs,
                          bool keepView) {
    x_ = std::move(x);
    y_ = std::move(y);
    runs_ = std::move(runs);
    if (!keepView) {
        zoom_.Reset();
        marker_ = -1;
    }
    SetPositionCount(x_.empty() ? 0 : static_cast<int>(std::min(x_.back() + 1, static_cast<double>(INT_MAX))));
    if (marker_ >= static_cast<int>(x_.size())) marker_ = -1;

    const QFont labelFont = LabelFont();
    axisX_->setLabelsFont(labelFont);
    axisY_->setLabelsFont(labelFont);
    QLocale numbers = locale();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    chart()->setLocale(numbers);
    setAccessibleDescription(MarkerText());  // the marker's item may hold new data
    ApplyView();
}

void ChartView::SetPositionCount(int count) {
    zoom_.SetFrameCount(count);
    if (marker_ >= count) marker_ = -1;
}

std::size_t ChartView::FirstShown() const {
    return static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), zoom_.FirstVisible()) - x_.begin());
}

std::size_t ChartView::EndShown() const {
    return static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), zoom_.LastVisible()) - x_.begin());
}

QFont ChartView::LabelFont() const {
    QFont labelFont = font();
    labelFont.setPointSizeF(8);
    labelFont.setBold(false);
    return labelFont;
}

QRectF ChartView::PlotArea() const { return chart()->mapRectToScene(chart()->plotArea()); }

QPair<double, double> ChartView::ValueRange() const { return {axisY_->min(), axisY_->max()}; }

double ChartView::ViewX(double position) const {
    const QRectF plot = PlotArea();
    return plot.left() + (position - zoom_.Min()) / (zoom_.Max() - zoom_.Min()) * plot.width();
}

double ChartView::PositionAt(double viewX) const {
    const QRectF plot = PlotArea();
    if (plot.width() <= 0) return zoom_.Min();
    return zoom_.Min() + (viewX - plot.left()) / plot.width() * (zoom_.Max() - zoom_.Min());
}

QPointF ChartView::ItemPosition(std::size_t item) const {
    const QRectF plot = PlotArea();
    if (item >= x_.size()) return plot.center();
    if (!HasValue(item)) return QPointF(ViewX(x_[item]), plot.center().y());
    const double span = axisY_->max() - axisY_->min();
    return QPointF(ViewX(x_[item]), plot.bottom() - (y_[item] - axisY_->min()) / span * plot.height());
}

void ChartView::ApplyView() {
    // The thinning goes by the plot's width: lay the chart out first.
    chart()->layout()->activate();
    const int columns = std::max(1, static_cast<int>(std::lround(PlotArea().width())));
    drawn_ = Decimate(x_, y_, runs_, zoom_.Min(), zoom_.Max(), columns);
    ScaleValueAxis();
    axisX_->setRange(zoom_.Min(), zoom_.Max());
    LabelAxis();
    viewport()->update();
    FollowMarkerTip();
    emit ViewChanged();
}

void ChartView::ScaleValueAxis() {
    double low = 0;
    double high = 0;
    bool any = false;
    for (const std::size_t i : drawn_.Points) {
        if (x_[i] < zoom_.Min() || x_[i] > zoom_.Max()) continue;  // the points beyond either end
        low = any ? std::min(low, y_[i]) : y_[i];
        high = any ? std::max(high, y_[i]) : y_[i];
        any = true;
    }
    if (!any) {
        low = 0;
        high = 1;
    } else if (low == high) {
        low -= 1;
        high += 1;
    } else {
        // Room for the markers of the highest and lowest points; a scale of
        // values that are never negative stays so.
        const double pad = (high - low) / 20;
        low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
        high += pad;
    }
    axisY_->setTickCount(5);  // nice numbers change the count; start afresh each time
    axisY_->setRange(low, high);
    axisY_->applyNiceNumbers();
}

void ChartView::ShowPositions(double from, double to) {
    zoom_.ZoomTo(from, to);
    ApplyView();
}

void ChartView::ResetZoom() {
    zoom_.Reset();
    ApplyView();
}

void ChartView::SetMarker(int item) {
    marker_ = item >= 0 && static_cast<std::size_t>(item) < x_.size() ? item : -1;
    // The marker takes the view along, as little as it must.
    if (marker_ >= 0) zoom_.ShowFrame(static_cast<int>(std::lround(x_[static_cast<std::size_t>(marker_)])));
    ApplyView();
    setAccessibleDescription(MarkerText());
    if (marker_ >= 0) ShowMarkerTip();
}

bool ChartView::MarkerInSight() const {
    return marker_ >= 0 && static_cast<std::size_t>(marker_) >= FirstShown() &&
           static_cast<std::size_t>(marker_) < EndShown();
}

void ChartView::ShowMarkerTip() {
    const QPoint at = ItemPosition(static_cast<std::size_t>(marker_)).toPoint();
    // Qt moves a tip of the same text only when it was shown with a
    // rectangle that the new place lies outside of: one pixel at the marker.
    QToolTip::showText(viewport()->mapToGlobal(at), MarkerText(), this, QRect(viewport()->mapTo(this, at), QSize(1, 1)));
    markerTip_ = true;
}

void ChartView::FollowMarkerTip() {
    if (!markerTip_) return;
    // Gone by itself, or taken over by a readout under the mouse.
    if (!QToolTip::isVisible() || QToolTip::text() != MarkerText()) {
        markerTip_ = false;
        return;
    }
    if (MarkerInSight()) {
        ShowMarkerTip();
    } else {
        QToolTip::hideText();
        markerTip_ = false;
    }
}

bool ChartView::Activate(std::size_t) { return false; }

std::size_t ChartView::NearestItem(double position) const {
    const auto after = std::lower_bound(x_.begin(), x_.end(), position);
    if (after == x_.begin()) return 0;
    if (after == x_.end() || position - *(after - 1) < *after - position)
        return static_cast<std::size_t>(after - x_.begin()) - 1;
    return static_cast<std::size_t>(after - x_.begin());
}

int ChartView::ItemAt(const QPointF& position) const {
    const QRectF plot = PlotArea();
    if (x_.empty() || !plot.adjusted(-HitDistance, -HitDistance, HitDistance, HitDistance).contains(position))
        return -1;
    // A gap reads as such over the whole height of the plot.
    const std::size_t nearest = NearestItem(PositionAt(position.x()));
    if (!HasValue(nearest)) return plot.contains(position) ? static_cast<int>(nearest) : -1;

    int found = -1;
    double best = HitDistance;
    for (const std::size_t i : drawn_.Points) {
        const double distance = QLineF(position, ItemPosition(i)).length();
        if (distance <= best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    if (found >= 0) return found;
    const auto& points = drawn_.Points;
    for (std::size_t r = 0; r < drawn_.RunStarts.size(); ++r) {
        for (std::size_t k = drawn_.RunStarts[r] + 1; k < drawn_.RunEnd(r); ++k) {
            const QPointF a = ItemPosition(points[k - 1]);
            const QPointF b = ItemPosition(points[k]);
            if (DistanceToSegment(position, a, b) > HitDistance) continue;
            const bool nearerA = std::abs(position.x() - a.x()) <= std::abs(position.x() - b.x());
            return static_cast<int>(nearerA ? points[k - 1] : points[k]);
        }
    }
    return -1;
}

QString ChartView::TextAt(const QPointF& position) const {
    const int item = ItemAt(position);
    return item >= 0 ? ItemText(static_cast<std::size_t>(item)) : QString();
}

QString ChartView::PictureCaption() const {
    if (caption_.isEmpty()) return {};
    const QString shown = ShownText();
    if (shown.isEmpty()) return caption_;
    // The span follows the caption's last line, or starts it when that is empty.
    return caption_ + (caption_.endsWith(u'\n') ? QString() : QStringLiteral("   ")) + shown;
}

}  // namespace orbilog
