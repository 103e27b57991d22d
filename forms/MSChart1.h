#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

namespace orbilog {

// The chart of the main window as the window uses it: a grid of rows with
// one data cell and one label per row, drawn as one series. Rows and columns
// count from 1. The window only sets; it reads nothing back.
class MSChart1 {
public:
    virtual ~MSChart1() = default;

    // Makes the grid exactly this many rows long; it keeps its one column.
    virtual void SetRowCount(std::int16_t rows) = 0;
    // Chooses the cell that the next data and label operations address.
    virtual void SetRow(std::int16_t row) = 0;
    virtual void SetColumn(std::int16_t column) = 0;
    // Stores the number that the text denotes, read with the decimal
    // separator of the chart's locale; a text that denotes none stores 0.
    virtual void SetData(const QString& text) = 0;
    // Names the current row on the category axis.
    virtual void SetRowLabel(const QString& label) = 0;
};

// The chart over Qt Charts: a line through one point per row, the value axis
// scaled to the data, the row labels under the points. When there are more
// labels than fit side by side, an evenly spaced subset is shown, each label
// whole. Changes to the grid are drawn together once control returns to the
// event loop, the points replaced in one step. Hovering a point shows its
// label and data.
class QtMSChart1 final : public QChartView, public MSChart1 {
    Q_OBJECT

public:
    explicit QtMSChart1(QWidget* parent = nullptr);

    void SetRowCount(std::int16_t rows) override;
    void SetRow(std::int16_t row) override;
    void SetColumn(std::int16_t column) override;
    void SetData(const QString& text) override;
    void SetRowLabel(const QString& label) override;

    // What the grid holds and what is drawn, for tests and tools.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    double Data(int row) const;       // row from 1
    QString RowLabel(int row) const;  // row from 1
    QList<QPointF> Points() const;    // the points of the series as drawn
    // The rows (from 1) whose labels are shown at the present size, and where
    // each is drawn (view coordinates).
    QList<int> ShownLabelRows() const;
    QRectF LabelRect(int row) const;
    // The hover text of a row (from 1).
    QString PointText(int row) const;

    // Draws pending changes now instead of at the next turn of the event loop.
    void Refresh();

    // Every step-th row from the first, the smallest step that keeps labels of
    // the given width (plus a gap) apart when rows stand rowSpacing apart.
    static QList<int> ThinnedRows(int rowCount, double rowSpacing, double labelWidth);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Row {
        double Value = 0;
        QString Data = QStringLiteral("0");
        QString Label;
    };

    void ScheduleRefresh();
    Row* CurrentCell();
    QFont LabelFont() const;
    double RowX(int index) const;  // view x of the point of row index (from 0)

    std::vector<Row> rows_;
    int row_ = 1;
    int column_ = 1;
    bool refreshPending_ = false;
    int hoveredRow_ = 0;  // from 1; 0 while no point is hovered
    double labelWidth_ = 0;

    QChart* chart_;
    QLineSeries* series_;
    QValueAxis* axisX_;
    QValueAxis* axisY_;
};

}  // namespace orbilog
