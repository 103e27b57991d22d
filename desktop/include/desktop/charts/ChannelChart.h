#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

#include "desktop/charts/ChartView.h"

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

// The pass chart: the rows of the grid on the x axis, one item each at its
// row, a line through those that hold a value, broken where a row holds
// none, and the row labels under the points. When there are more labels
// than fit side by side, an evenly spaced subset is shown, each label whole.
// Changes to the grid are drawn together once control returns to the event
// loop. A new row count keeps the stretch of rows the user zoomed to while
// the rows are as many or more. The user explores it as any ChartView.
class ChannelChart final : public ChartView, public ChartGrid {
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
    // Where a row's point is drawn (view coordinates); for a row without a
    // value, the middle of the plot at the row.
    QPointF RowPosition(int row) const { return ItemPosition(static_cast<std::size_t>(row - 1)); }

    // The rows shown (from 1).
    int FirstVisibleRow() const { return Zoom().FirstVisible() + 1; }
    int LastVisibleRow() const { return Zoom().LastVisible() + 1; }
    void ShowRows(int first, int last) { ShowPositions(first - 1.5, last - 0.5); }

    // The row (from 1) under the keyboard marker, 0 when there is none.
    int MarkerRow() const { return MarkerItem() + 1; }

    // Draws pending changes now instead of at the next turn of the event loop.
    void Refresh();

    // Every step-th row from 0 that lies from first to last, the smallest
    // step that keeps labels of the given width (plus a gap) apart when rows
    // stand rowSpacing apart.
    static QList<int> ThinnedRows(int first, int last, double rowSpacing, double labelWidth);

    QString ItemText(std::size_t item) const override { return PointText(static_cast<int>(item) + 1); }
    QString EveryItemText() const override;
    QString ShownItemsText() const override;

protected:
    // "frames 09:30:12 to 09:41:07": the times of the first and last rows shown.
    QString ShownText() const override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    struct Row {
        double Value = 0;
        bool HasValue = false;
        QString Data;
        QString Label;
    };

    void ScheduleRefresh();
    Row* CurrentCell();

    std::vector<Row> rows_;
    int row_ = 1;
    int column_ = 1;
    bool refreshPending_ = false;
    double labelWidth_ = 0;
};

}  // namespace orbilog
