// How the user explores the chart: zoom and pan with mouse and keys, the
// readout under the mouse and the keyboard marker.

#include <QChart>
#include <QContextMenuEvent>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/charts/ChannelChart.h"

namespace orbilog {

namespace {

// One notch of the wheel, or one + or -, shows this share of the span.
constexpr double ZoomStep = 0.8;
// A press that moves less than this many pixels is a click, not a drag.
constexpr double DragDistance = 4;
// How near the pointer must come to a point or the line to read it.
constexpr double HitDistance = 6;

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * ab).length();
}

}  // namespace

QString ChannelChart::TextAt(const QPointF& position) const {
    const QRectF plot = PlotRect();
    if (RowCount() == 0 || !plot.adjusted(-HitDistance, -HitDistance, HitDistance, HitDistance).contains(position))
        return {};
    const int nearest = std::clamp(static_cast<int>(std::lround(FrameAt(position.x()))), 0, RowCount() - 1) + 1;
    // A gap reads as such over the whole height of the plot.
    if (!HasValue(nearest)) return plot.contains(position) ? PointText(nearest) : QString();
    const QPointF point = RowPosition(nearest);
    if (QLineF(position, point).length() <= HitDistance) return PointText(nearest);
    for (int neighbour : {nearest - 1, nearest + 1}) {
        if (HasValue(neighbour) && DistanceToSegment(position, point, RowPosition(neighbour)) <= HitDistance)
            return PointText(nearest);
    }
    return {};
}

void ChannelChart::ShowHoverText(const QPoint& position) {
    const QString text = TextAt(position);
    if (text == hoverText_) return;
    hoverText_ = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport()->mapToGlobal(position), text, this);
}

bool ChannelChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !hoverText_.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hoverText_, this);
        return true;
    }
    if (event->type() == QEvent::Leave) hoverText_.clear();
    return QChartView::viewportEvent(event);
}

void ChannelChart::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (RowCount() == 0 || notches == 0) {
        event->ignore();
        return;
    }
    const double x = event->position().x();
    const double anchor = FrameAt(x);
    zoom_.ZoomAround(anchor, std::pow(ZoomStep, notches));
    ApplyView();
    // The value axis may need wider or narrower labels, which moves the plot:
    // lay the chart out now and bring the frame back under the pointer.
    chart_->layout()->activate();
    const double drift = FrameAt(x) - anchor;
    if (std::abs(drift) > 1e-6 && zoom_.Zoomed()) {
        zoom_.Pan(-drift);
        ApplyView();
    }
    event->accept();
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    switch (event->button()) {
        case Qt::LeftButton: drag_ = Drag::Zoom; break;
        case Qt::RightButton:
        case Qt::MiddleButton: drag_ = Drag::Pan; break;
        default: QChartView::mousePressEvent(event); return;
    }
    dragStart_ = dragNow_ = event->position();
    dragStartMin_ = zoom_.Min();
    dragMoved_ = false;
    event->accept();
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        ShowHoverText(event->position().toPoint());
        QChartView::mouseMoveEvent(event);
        return;
    }
    dragNow_ = event->position();
    if (std::abs(dragNow_.x() - dragStart_.x()) >= DragDistance) dragMoved_ = true;
    if (drag_ == Drag::Pan && dragMoved_) {
        // The frame under the pointer stays under it.
        const double perPixel = (zoom_.Max() - zoom_.Min()) / std::max(1.0, PlotRect().width());
        const double target = dragStartMin_ - (dragNow_.x() - dragStart_.x()) * perPixel;
        zoom_.Pan(target - zoom_.Min());
        ApplyView();
    } else {
        viewport()->update();  // the band of the zoom drag
    }
    event->accept();
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (drag == Drag::None) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    dragNow_ = event->position();
    if (drag == Drag::Zoom && dragMoved_ && RowCount() > 0) {
        // The frames nearest to either end of the drag, and those between.
        const double from = std::round(FrameAt(std::min(dragStart_.x(), dragNow_.x())));
        const double to = std::round(FrameAt(std::max(dragStart_.x(), dragNow_.x())));
        zoom_.ZoomTo(from - 0.5, to + 0.5);
        ApplyView();
    } else if (drag == Drag::Pan && !dragMoved_ && event->button() == Qt::RightButton) {
        // A right click without a drag asks for the menu.
        emit ContextMenuRequested(event->globalPosition().toPoint());
    }
    viewport()->update();
    event->accept();
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QChartView::mouseDoubleClickEvent(event);
        return;
    }
    ResetZoom();
    event->accept();
}

void ChannelChart::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's request comes with the release of the right button, so that
    // a drag with it can pan; the keyboard's opens the menu at once.
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QPoint at = markerRow_ > 0 ? RowPosition(markerRow_).toPoint() : viewport()->rect().center();
        emit ContextMenuRequested(viewport()->mapToGlobal(at));
    }
    event->accept();
}

void ChannelChart::MoveMarker(int step) {
    if (RowCount() == 0) return;
    if (markerRow_ == 0)
        markerRow_ = step > 0 ? FirstVisibleRow() : LastVisibleRow();
    else
        markerRow_ = std::clamp(markerRow_ + step, 1, RowCount());
    zoom_.ShowFrame(markerRow_ - 1);
    ApplyView();
    const QString text = MarkerText();
    setAccessibleDescription(text);
    QToolTip::showText(viewport()->mapToGlobal(RowPosition(markerRow_).toPoint()), text, this);
}

void ChannelChart::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double span = zoom_.Max() - zoom_.Min();
    // + and - zoom around the marker while it is in sight, else around the middle.
    const double centre = markerRow_ >= FirstVisibleRow() && markerRow_ <= LastVisibleRow() && markerRow_ > 0
                              ? markerRow_ - 1
                              : (zoom_.Min() + zoom_.Max()) / 2;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int direction = event->key() == Qt::Key_Left ? -1 : 1;
            if (shift) {
                zoom_.Pan(direction * std::max(1.0, span / 10));
                ApplyView();
            } else {
                MoveMarker(direction);
            }
            break;
        }
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoom_.ZoomAround(centre, ZoomStep);
            ApplyView();
            break;
        case Qt::Key_Minus:
            zoom_.ZoomAround(centre, 1 / ZoomStep);
            ApplyView();
            break;
        case Qt::Key_Home: ResetZoom(); break;
        case Qt::Key_F10: {
            // Shift+F10 asks for the menu as the Menu key does (the window
            // system turns that key into a context menu request itself).
            if (!shift) {
                QChartView::keyPressEvent(event);
                return;
            }
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
            contextMenuEvent(&request);
            break;
        }
        default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace orbilog
