/*
 * Keeps one row per frame (label, raw text, parsed value), filled through a current row and column
 * cursor, and shows the rows as a line on a ChartView with each row at x equal to its index. A row
 * without a value breaks the line. Edits call ScheduleRefresh, which folds them into one queued
 * Refresh that sizes the margins for the labels and passes the series to SetSeries. drawForeground
 * draws the row labels itself, thinned by ThinnedRows so that they do not overlap. Public
 * accessors count rows from 1; the axis and the series count from 0.
 */
#include "desktop/charts/ChannelChart.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orbilog {

namespace {

// The axis keeps only its line: labels and grid are hidden and there are two ticks.
QValueAxis* RowAxis() {
    // The row labels are drawn by the chart (drawForeground), so that many
    // rows thin them out instead of crowding or eliding them.
    auto* axis = new QValueAxis;
    axis->setLabelsVisible(false);
    axis->setGridLineVisible(false);
    axis->setTickCount(2);
    return axis;
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent) : ChartView(RowAxis(), parent) {}

void ChannelChart::SetRowCount(std::int16_t rows) {
    // A negative count gives no rows; resizing keeps the content of existing rows.
    rows_.resize(static_cast<std::size_t>(std::max<int>(rows, 0)));
    // The zoom and the marker follow at once, so that whatever is drawn or
    // asked before the refresh stays within the rows.
    SetPositionCount(RowCount());
    ScheduleRefresh();
}

void ChannelChart::SetRow(std::int16_t row) { row_ = row; }

void ChannelChart::SetColumn(std::int16_t column) { column_ = column; }

// row_ counts from 1 and is not checked when set; an out-of-range cursor gives null, so SetData
// and SetRowLabel then do nothing.
ChannelChart::Row* ChannelChart::CurrentCell() {
    if (row_ < 1 || row_ > RowCount()) return nullptr;
    return &rows_[static_cast<std::size_t>(row_ - 1)];
}

void ChannelChart::SetData(const QString& text) {
    Row* cell = CurrentCell();
    if (cell == nullptr || column_ != 1) return;  // the grid has one column
    bool ok = false;
    // The text is parsed in the widget's locale after trimming; under a German locale "1,5" reads
    // as 1.5. Infinite or NaN results count as no value, and the raw text is kept either way.
    const double value = locale().toDouble(text.trimmed(), &ok);
    cell->HasValue = ok && std::isfinite(value);
    cell->Value = cell->HasValue ? value : 0;
    cell->Data = text;
    ScheduleRefresh();
}

void ChannelChart::SetRowLabel(const QString& label) {
    Row* cell = CurrentCell();
    if (cell == nullptr) return;
    cell->Label = label;
    ScheduleRefresh();
}

bool ChannelChart::HasValue(int row) const {
    return row >= 1 && row <= RowCount() && rows_[static_cast<std::size_t>(row - 1)].HasValue;
}

double ChannelChart::Data(int row) const {
    return row >= 1 && row <= RowCount() ? rows_[static_cast<std::size_t>(row - 1)].Value : 0;
}

QString ChannelChart::RowLabel(int row) const {
    return row >= 1 && row <= RowCount() ? rows_[static_cast<std::size_t>(row - 1)].Label : QString();
}

QString ChannelChart::PointText(int row) const {
    if (row < 1 || row > RowCount()) return {};
    const Row& r = rows_[static_cast<std::size_t>(row - 1)];
    // The readout shows the text as entered, not the parsed number.
    const QString readout = r.HasValue ? r.Data : QStringLiteral("no value");
    return r.Label.isEmpty() ? readout : r.Label + QStringLiteral("   ") + readout;
}

QString ChannelChart::EveryItemText() const { return QStringLiteral("CSV, every frame (*.csv)"); }

QString ChannelChart::ShownItemsText() const {
    // The frames are named from 0, one less than the row numbers.
    return QStringLiteral("CSV, the frames shown: %1 to %2 (*.csv)").arg(FirstVisibleRow() - 1).arg(LastVisibleRow() - 1);
}

QString ChannelChart::ShownText() const {
    if (RowCount() == 0) return {};
    const QString first = RowLabel(FirstVisibleRow());
    const QString last = RowLabel(LastVisibleRow());
    if (first.isEmpty() && last.isEmpty()) return {};
    return first == last ? QStringLiteral("frame %1").arg(first) : QStringLiteral("frames %1 to %2").arg(first, last);
}

QList<QList<QPointF>> ChannelChart::Segments() const {
    const Decimation& drawn = Drawn();
    QList<QList<QPointF>> runs;
    // Each run of the drawn decimation becomes its own list; points hold 0-based row indexes, and
    // their values are read through the 1-based Data.
    for (std::size_t r = 0; r < drawn.RunStarts.size(); ++r) {
        QList<QPointF>& run = runs.emplace_back();
        for (std::size_t k = drawn.RunStarts[r]; k < drawn.RunEnd(r); ++k) {
            const int row = static_cast<int>(drawn.Points[k]) + 1;
            run.append(QPointF(row - 1, Data(row)));
        }
    }
    return runs;
}

QList<QPointF> ChannelChart::Points() const {
    QList<QPointF> points;
    for (const QList<QPointF>& run : Segments()) points.append(run);
    return points;
}

void ChannelChart::ScheduleRefresh() {
    // Any number of edits before the event loop runs lead to a single Refresh.
    if (refreshPending_) return;
    refreshPending_ = true;
    // Refresh clears the flag, so a direct Refresh before this queued call turns the queued call
    // into a no-op.
    QMetaObject::invokeMethod(this, [this] { if (refreshPending_) Refresh(); }, Qt::QueuedConnection);
}

void ChannelChart::Refresh() {
    refreshPending_ = false;

    // Row labels take the room under the plot and half a label each side.
    const QFontMetricsF metrics(LabelFont());
    labelWidth_ = 0;
    for (const Row& r : rows_) labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(r.Label));
    // Example: a widest label of 40 px and an average character of 7 px give 54, and the side
    // margin becomes ceil(27) + 4 = 31.
    if (labelWidth_ > 0) labelWidth_ += 2 * metrics.averageCharWidth();  // the gap between labels
    const int side = static_cast<int>(std::ceil(labelWidth_ / 2)) + 4;
    // The bottom margin holds one line of labels plus the tick and the gap.
    chart()->setMargins(QMargins(side, 6, side, static_cast<int>(std::ceil(metrics.height())) + 4));

    // Each row at its index; a row without a value breaks the line.
    std::vector<double> x(rows_.size());
    std::vector<double> y(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        x[i] = static_cast<double>(i);
        // NaN is what breaks the line at a row without a value.
        y[i] = rows_[i].HasValue ? rows_[i].Value : std::numeric_limits<double>::quiet_NaN();
    }
    SetSeries(std::move(x), std::move(y), std::vector<std::int64_t>(rows_.size(), 0), true);
}

// The step is the number of rows one label spans. Example: label 54 px, spacing 20 px gives step
// 3, and rows 4 to 12 show 6, 9 and 12.
QList<int> ChannelChart::ThinnedRows(int first, int last, double rowSpacing, double labelWidth) {
    QList<int> shown;
    if (last < first) return shown;
    int step = 1;
    if (labelWidth > rowSpacing) {
        // With zero spacing the step exceeds last, so at most row 0 is shown.
        step = rowSpacing > 0 ? static_cast<int>(std::ceil(labelWidth / rowSpacing)) : last + 1;
    }
    // Multiples of the step, so that panning moves the labels with their rows.
    for (int row = (std::max(first, 0) + step - 1) / step * step; row <= last; row += step) shown.append(row);
    return shown;
}

QList<int> ChannelChart::ShownLabelRows() const {
    const double span = Zoom().Max() - Zoom().Min();
    // Pixels per row along the plot; zero when there are no rows or the span is empty.
    const double spacing = RowCount() > 0 && span > 0 ? chart()->plotArea().width() / span : 0;
    QList<int> rows = ThinnedRows(Zoom().FirstVisible(), Zoom().LastVisible(), spacing, labelWidth_);
    // ThinnedRows works on 0-based indexes; the rest of the chart counts rows from 1.
    for (int& row : rows) ++row;
    return rows;
}

QRectF ChannelChart::LabelRect(int row) const {
    const QFontMetricsF metrics(LabelFont());
    const double width = metrics.horizontalAdvance(RowLabel(row));
    const double top = PlotArea().bottom() + 5;
    // Each label is centred on its row's x and placed 5 px below the plot, under the 3 px tick.
    return QRectF(ViewX(row - 1) - width / 2, top, width, metrics.height());
}

void ChannelChart::drawForeground(QPainter* painter, const QRectF& rect) {
    ChartView::drawForeground(painter, rect);
    if (rows_.empty()) return;
    painter->save();
    painter->setFont(LabelFont());
    // The labels take the colour of the hidden horizontal axis's label brush, so they match the
    // chart's theme.
    painter->setPen(chart()->axes(Qt::Horizontal).value(0)->labelsBrush().color());
    const QRectF plot = PlotArea();
    for (int row : ShownLabelRows()) {
        const double x = ViewX(row - 1);
        painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const QString& label = rows_[static_cast<std::size_t>(row - 1)].Label;
        if (!label.isEmpty()) painter->drawText(LabelRect(row), Qt::AlignCenter, label);
    }
    painter->restore();
}

}  // namespace orbilog
