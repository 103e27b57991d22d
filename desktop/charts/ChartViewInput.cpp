// How the user explores a chart: zoom and pan with mouse and keys, the
// marker, the readout under the mouse and the request for the menu.

#include <QChart>
#include <QContextMenuEvent>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/charts/ChartView.h"

namespace orbilog {

namespace {

// One notch of the wheel, or one + or -, shows this share of the span.
constexpr double ZoomStep = 0.8;
// A press that moves less than this many pixels along the axis is a click,
// not a drag; a drag moves the view along the axis alone, so the height a
// hand wobbles by does not count.
constexpr double DragDistance = 4;
// Shift with Left or Right pans by this share of the span, and by one
// position at least, so that a narrow span still moves.
constexpr double PanShare = 0.1;

}  // namespace

void ChartView::ShowHoverText(const QPoint& position) {
    const QString text = TextAt(position);
    if (text == hoverText_) return;
    hoverText_ = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport()->mapToGlobal(position), text, this);
}

bool ChartView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !hoverText_.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hoverText_, this);
        return true;
    }
    if (event->type() == QEvent::Leave) hoverText_.clear();
    return QChartView::viewportEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (!HasItems() || notches == 0) {
        event->ignore();
        return;
    }
    const double x = event->position().x();
    const double anchor = PositionAt(x);
    zoom_.ZoomAround(anchor, std::pow(ZoomStep, notches));
    ApplyView();
    // The value axis may need wider or narrower labels, which moves the plot:
    // lay the chart out now and bring the position back under the pointer.
    chart()->layout()->activate();
    const double drift = PositionAt(x) - anchor;
    if (std::abs(drift) > 1e-6 && zoom_.Zoomed()) {
        zoom_.Pan(-drift);
        ApplyView();
    }
    event->accept();
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    switch (event->button()) {
        case Qt::LeftButton: drag_ = Drag::Zoom; break;
        case Qt::RightButton:
        case Qt::MiddleButton: drag_ = Drag::Pan; break;
        default: QChartView::mousePressEvent(event); return;
    }
    dragStart_ = dragNow_ = event->position();
    dragStartMin_ = zoom_.Min();
    dragPerPixel_ = (zoom_.Max() - zoom_.Min()) / std::max(1.0, PlotArea().width());
    dragMoved_ = false;
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        ShowHoverText(event->position().toPoint());
        QChartView::mouseMoveEvent(event);
        return;
    }
    dragNow_ = event->position();
    if (std::abs(dragNow_.x() - dragStart_.x()) >= DragDistance) dragMoved_ = true;
    if (drag_ == Drag::Pan && dragMoved_) {
        // The view moves by the distance dragged, at the scale of the press:
        // the value axis's labels may widen or narrow the plot meanwhile.
        const double target = dragStartMin_ - (dragNow_.x() - dragStart_.x()) * dragPerPixel_;
        zoom_.Pan(target - zoom_.Min());
        ApplyView();
    } else {
        viewport()->update();  // the band of the zoom drag
    }
    event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (drag == Drag::None) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    dragNow_ = event->position();
    if (drag == Drag::Zoom && dragMoved_ && HasItems()) {
        // The positions nearest to either end of the drag, and those between.
        const double from = std::round(PositionAt(std::min(dragStart_.x(), dragNow_.x())));
        const double to = std::round(PositionAt(std::max(dragStart_.x(), dragNow_.x())));
        zoom_.ZoomTo(from - 0.5, to + 0.5);
        ApplyView();
    } else if (drag == Drag::Zoom) {
        // A click puts the marker on what it reads.
        const int item = ItemAt(dragNow_);
        if (item >= 0) SetMarker(item);
    } else if (drag == Drag::Pan && !dragMoved_ && event->button() == Qt::RightButton) {
        // A right click without a drag asks for the menu.
        emit ContextMenuRequested(event->globalPosition().toPoint());
    }
    viewport()->update();
    event->accept();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QChartView::mouseDoubleClickEvent(event);
        return;
    }
    const int item = ItemAt(event->position());
    if (item < 0 || !Activate(static_cast<std::size_t>(item))) ResetZoom();
    event->accept();
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's request comes with the release of the right button, so that
    // a drag with it can pan; the keyboard's opens the menu at once.
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QPoint at = marker_ >= 0 ? ItemPosition(static_cast<std::size_t>(marker_)).toPoint()
                                       : viewport()->rect().center();
        emit ContextMenuRequested(viewport()->mapToGlobal(at));
    }
    event->accept();
}

void ChartView::MoveMarker(int step) {
    if (!HasItems()) return;
    // From no marker, the first step lands on the first or last item shown.
    const int from = marker_ >= 0 ? marker_ : (step > 0 ? static_cast<int>(FirstShown()) - 1 : static_cast<int>(EndShown()));
    SetMarker(std::clamp(from + step, 0, static_cast<int>(ItemCount()) - 1));
}

void ChartView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double span = zoom_.Max() - zoom_.Min();
    // + and - zoom around the marker while it is in sight, else around the middle.
    const double centre = MarkerInSight() ? x_[static_cast<std::size_t>(marker_)] : (zoom_.Min() + zoom_.Max()) / 2;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int direction = event->key() == Qt::Key_Left ? -1 : 1;
            if (shift) {
                zoom_.Pan(direction * std::max(1.0, span * PanShare));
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
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (marker_ < 0 || !Activate(static_cast<std::size_t>(marker_))) {
                QChartView::keyPressEvent(event);
                return;
            }
            break;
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
