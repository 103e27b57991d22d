#pragma once

#include <QChartView>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

#include "desktop/charts/ChartZoom.h"

class QChart;
class QLineSeries;
class QValueAxis;

namespace orbilog {

// The chart of the main window as the window uses it: a grid of rows with
// one data cell and one label per row, drawn as one series. Rows and columns
// count from 1. The window only sets; it reads nothing back.
class ChartGrid {
public:
    virtual ~ChartGrid() = default;

    // Makes the grid exactly this many rows long; it keeps its one column.
    virtual void SetRowCount(std::int16_t rows) = 0;
    // Chooses the cell that the next data and label operations address.
    virtual void SetRow(std::int16_t row) = 0;
    virtual void SetColumn(std::int16_t column) = 0;
    // Stores the number that the text denotes, read with the decimal
    // separator of the chart's locale. A text that denotes no number (the
    // empty text) leaves the cell without a value: the line breaks there.
    virtual void SetData(const QString& text) = 0;
    // Names the current row on the category axis.
    virtual void SetRowLabel(const QString& label) = 0;
};

// The chart over Qt Charts: a line through the rows that hold a value,
// broken where a row holds none, the value axis scaled to the points shown,
// the row labels under the points. When there are more labels than fit side
// by side, an evenly spaced subset is shown, each label whole. Changes to
// the grid are drawn together once control returns to the event loop.
//
// The user explores it: the wheel, a drag with the left button, + and -
// zoom the row axis; a drag with the right or middle button and Shift with
// Left or Right pan; a double click and Home show every row again. Left and
// Right move a marker from row to row. Hovering a point or a gap, or moving
// the marker, tells the row's label and data. Shift+F10 and the Menu key open
// the context menu; the keyboard focus shows as a frame. A new row count keeps the
// stretch of rows the user zoomed to while the rows are as many or more.
class ChannelChart final : public QChartView, public ChartGrid {
    Q_OBJECT

public:
    explicit ChannelChart(QWidget* parent = nullptr);

    void SetRowCount(std::int16_t rows) override;
    void SetRow(std::int16_t row) override;
    void SetColumn(std::int16_t column) override;
    void SetData(const QString& text) override;
    void SetRowLabel(const QString& label) override;

    // What the grid holds and what is drawn, for tests and tools.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    bool HasValue(int row) const;     // row from 1
    double Data(int row) const;       // row from 1; 0 for a row without a value
    QString RowLabel(int row) const;  // row from 1
    QList<QPointF> Points() const;    // every point drawn, in row order
    // The unbroken runs of the line, each a list of points (x is the row from 0).
    QList<QList<QPointF>> Segments() const;
    // The rows (from 1) whose labels are shown at the present size and zoom,
    // and where each is drawn (view coordinates).
    QList<int> ShownLabelRows() const;
    QRectF LabelRect(int row) const;
    // The readout of a row (from 1): its label and data, or "no value".
    QString PointText(int row) const;
    // The readout of whatever is under a view position: a point, the line
    // next to it or a gap; empty elsewhere.
    QString TextAt(const QPointF& position) const;
    // Where a row's point is drawn (view coordinates); for a row without a
    // value, the middle of the plot at the row.
    QPointF RowPosition(int row) const;
    // The range of the value axis.
    QPair<double, double> ValueRange() const;
    // The plot area, inside the axes, in view coordinates.
    QRectF PlotArea() const { return PlotRect(); }
    // Where a row position (from 0; fractions lie between rows) and a value
    // are drawn, in view coordinates.
    QPointF ValuePosition(double row, double value) const;
    // The series that draw the line's runs, for pictures that draw the line
    // themselves.
    QList<QLineSeries*> LineSeries() const;

    // The rows shown (from 1), and whether that is fewer than all.
    int FirstVisibleRow() const { return zoom_.FirstVisible() + 1; }
    int LastVisibleRow() const { return zoom_.LastVisible() + 1; }
    bool Zoomed() const { return zoom_.Zoomed(); }
    void ShowRows(int first, int last);
    void ResetZoom();

    // The row (from 1) under the keyboard marker, 0 when there is none, and
    // its readout, which is also the chart's accessible description.
    int MarkerRow() const { return markerRow_; }
    QString MarkerText() const { return markerRow_ > 0 ? PointText(markerRow_) : QString(); }

    // Draws pending changes now instead of at the next turn of the event loop.
    void Refresh();

    // Every step-th row from 0 that lies from first to last, the smallest
    // step that keeps labels of the given width (plus a gap) apart when rows
    // stand rowSpacing apart.
    static QList<int> ThinnedRows(int first, int last, double rowSpacing, double labelWidth);

signals:
    // The stretch of rows shown has changed.
    void ViewChanged();
    // The user asked for the context menu, to be shown at this screen position.
    void ContextMenuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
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
    struct Row {
        double Value = 0;
        bool HasValue = false;
        QString Data;
        QString Label;
    };
    enum class Drag { None, Zoom, Pan };

    void ScheduleRefresh();
    Row* CurrentCell();
    QFont LabelFont() const;
    QRectF PlotRect() const;          // the plot area in view coordinates
    double RowX(int index) const;     // view x of row index (from 0)
    double FrameAt(double x) const;   // the row position (from 0) at view x
    // Puts the zoom's span on the axes and scales the value axis to the
    // points shown.
    void ApplyView();
    void MoveMarker(int step);
    void ShowHoverText(const QPoint& position);

    std::vector<Row> rows_;
    int row_ = 1;
    int column_ = 1;
    bool refreshPending_ = false;
    QString hoverText_;  // the readout under the mouse, empty when there is none
    double labelWidth_ = 0;

    ChartZoom zoom_;
    int markerRow_ = 0;
    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QPointF dragNow_;
    double dragStartMin_ = 0;
    bool dragMoved_ = false;

    QChart* chart_;
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    // The runs of the line, one series each; unused ones are kept empty.
    std::vector<QLineSeries*> segments_;
    int usedSegments_ = 0;
};

}  // namespace orbilog
