#pragma once

#include <QChartView>
#include <QPair>
#include <QPen>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/charts/ChartZoom.h"
#include "desktop/charts/Decimate.h"

class QValueAxis;

namespace orbilog {

// What both charts are: a series of items in x order, drawn as a line over a
// value axis and thinned per pixel column, the line broken where an item has
// no value and between runs that stand apart in the plot.
//
// The user explores it: the wheel, a drag with the left button, + and -
// zoom the x axis; a drag with the right or middle button and Shift with
// Left or Right pan; a double click (where it means nothing more) and Home
// show everything again. A click puts the marker on the item under the
// pointer, Left and Right move it from item to item, taking the view along.
// Hovering an item, a line or a gap, or moving the marker, tells the item's
// readout; Shift+F10 and the Menu key ask for the context menu; the keyboard
// focus shows as a frame.
//
// A subclass supplies the x axis, the series, the readout of an item, the
// names of its data for export, and what activating an item (a double click
// on it, Return on the marker) means.
class ChartView : public QChartView {
    Q_OBJECT

public:
    // The items and what is drawn of them.
    std::size_t ItemCount() const { return x_.size(); }
    bool HasItems() const { return !x_.empty(); }
    bool HasValue(std::size_t item) const;
    // The items whose positions lie in the span shown: first, and one past the last.
    std::size_t FirstShown() const;
    std::size_t EndShown() const;
    // The points drawn (indices of items), split into unbroken runs.
    const Decimation& Drawn() const { return drawn_; }
    // Where an item is drawn (view coordinates); one without a value, at the
    // middle of the plot's height.
    QPointF ItemPosition(std::size_t item) const;
    // The plot area, inside the axes, in view coordinates.
    QRectF PlotArea() const;
    // The range of the value axis.
    QPair<double, double> ValueRange() const;
    // The pen of the line.
    static QPen LinePen();

    bool Zoomed() const { return zoom_.Zoomed(); }
    void ResetZoom();

    // The item under the keyboard marker, -1 when there is none, and its
    // readout, which is also the chart's accessible description.
    int MarkerItem() const { return marker_; }
    void SetMarker(int item);
    QString MarkerText() const { return marker_ >= 0 ? ItemText(static_cast<std::size_t>(marker_)) : QString(); }

    // An item's readout.
    virtual QString ItemText(std::size_t item) const = 0;
    // The item whose readout stands for a view position: a gap under it, the
    // nearest point drawn within reach, else the nearer end of the line
    // within reach; -1 for none. TextAt is its readout, empty for none.
    int ItemAt(const QPointF& position) const;
    QString TextAt(const QPointF& position) const;

    // What the pictures of the chart say above it: the caption given, what
    // is charted and from when, followed by the span shown (ShownText). A
    // chart without a caption gives pictures without one.
    void SetCaption(const QString& caption) { caption_ = caption; }
    QString PictureCaption() const;

    // How an export names the data: every item, or the items shown.
    virtual QString EveryItemText() const = 0;
    virtual QString ShownItemsText() const = 0;

signals:
    // The span shown, or the series, has changed.
    void ViewChanged();
    // The user asked for the context menu, to be shown at this screen position.
    void ContextMenuRequested(const QPoint& globalPosition);

protected:
    // The chart takes axisX, at the bottom; the value axis is its own.
    ChartView(QValueAxis* axisX, QWidget* parent);

    // A new series: x ascending, on whole positions from 0 on (ChartZoom's
    // frames); y NaN for an item without a value; runs[i] names the run of
    // item i (Decimate's groups). The view is kept, as far as the new
    // positions allow, or shows everything and no marker.
    void SetSeries(std::vector<double> x, std::vector<double> y, std::vector<std::int64_t> runs, bool keepView);
    // Positions from 0 to count - 1, at once, ahead of the series that will
    // fill them: the zoom follows, and a marker beyond them goes.
    void SetPositionCount(int count);
    const ChartZoom& Zoom() const { return zoom_; }
    // Shows the positions from one to the other.
    void ShowPositions(double from, double to);
    // The view x of a position, and the position at a view x.
    double ViewX(double position) const;
    double PositionAt(double viewX) const;
    QFont LabelFont() const;
    // Thins the series for the span and width shown, scales the value axis
    // to what is drawn and puts the span on the x axis.
    void ApplyView();

    // After the span has been put on the x axis: its labels, if it draws
    // them as axis labels.
    virtual void LabelAxis() {}
    // The span shown, for the picture's caption ("frames 09:30:12 to
    // 09:41:07"); empty when it says nothing.
    virtual QString ShownText() const { return {}; }
    // A double click on an item, or Return on the marker; false when that
    // means nothing here, so that a double click shows everything instead.
    virtual bool Activate(std::size_t item);

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Drag { None, Zoom, Pan };

    std::size_t NearestItem(double position) const;
    void ScaleValueAxis();
    void MoveMarker(int step);
    bool MarkerInSight() const;
    // The marker's readout as a tooltip at the marker; after a change of the
    // view, moved along with the marker, or hidden when it is out of sight.
    void ShowMarkerTip();
    void FollowMarkerTip();
    void ShowHoverText(const QPoint& position);
    void DrawLine(QPainter& painter) const;
    void DrawMarker(QPainter& painter) const;
    void DrawZoomBand(QPainter& painter) const;

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::int64_t> runs_;
    Decimation drawn_;
    ChartZoom zoom_;
    int marker_ = -1;
    bool markerTip_ = false;  // the tooltip shown is the marker's readout
    QString caption_;
    QString hoverText_;  // the readout under the mouse, empty when there is none

    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QPointF dragNow_;
    double dragStartMin_ = 0;
    double dragPerPixel_ = 0;  // positions per pixel when the drag began
    bool dragMoved_ = false;

    QValueAxis* axisX_;
    QValueAxis* axisY_;
};

}  // namespace orbilog
