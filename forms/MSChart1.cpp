/*
 * Holds a one-column grid of rows, each with its text, the value parsed from it and a label, and
 * draws it as a line chart. Callers pick a cell with SetRow and SetColumn, then call SetData or
 * SetRowLabel. Each change queues at most one Refresh, which rebuilds the series, the axis ranges
 * and the margins. Row labels are painted in drawForeground and thinned so they do not overlap.
 * Hovering a point shows its row's label and data as a tooltip. Rows are numbered from 1, and
 * point i on the x axis stands for row i + 1.
 */
#include "MSChart1.h"

#include <QChart>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace orbilog {

namespace {

// Points carry markers while they stand far enough apart to tell them apart.
constexpr int MarkedRowLimit = 60;

}  // namespace

QtMSChart1::QtMSChart1(QWidget* parent)
    : QChartView(parent),
      chart_(new QChart),
      series_(new QLineSeries),
      axisX_(new QValueAxis),
      axisY_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->addSeries(series_);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    series_->attachAxis(axisX_);
    series_->attachAxis(axisY_);
    series_->setMarkerSize(5);

    // The row labels are drawn by this view (drawForeground), so that many
    // rows thin them out instead of crowding or eliding them.
    axisX_->setLabelsVisible(false);
    axisX_->setGridLineVisible(false);
    axisX_->setTickCount(2);
    axisX_->setRange(-0.5, 0.5);
    axisY_->setLabelFormat(QString());  // as many decimals as the tick interval needs
    axisY_->setRange(0, 1);
    chart_->setLocalizeNumbers(true);

    // setChart hands the view's own first chart back to its caller.
    QChart* const first = chart();
    setChart(chart_);
    delete first;
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);  // the row labels are no scene items
    const QString tip = QStringLiteral("graphical value");
    setToolTip(tip);
    chart_->setToolTip(tip);  // the scene answers the view's tooltip requests

    connect(series_, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
        if (!state || rows_.empty()) {
            hoveredRow_ = 0;
            QToolTip::hideText();
            return;
        }
        // The hovered x is rounded to the nearest row and clamped to the rows held: x 3.4 gives
        // row 4. A hoveredRow_ of 0 means no point, and viewportEvent then leaves the tooltip to
        // the default handling.
        hoveredRow_ = std::clamp(static_cast<int>(std::lround(point.x())), 0, RowCount() - 1) + 1;
        QToolTip::showText(QCursor::pos(), PointText(hoveredRow_), this);
    });
}

void QtMSChart1::SetRowCount(std::int16_t rows) {
    // A negative count leaves no rows.
    rows_.resize(static_cast<std::size_t>(std::max<int>(rows, 0)));
    ScheduleRefresh();
}

void QtMSChart1::SetRow(std::int16_t row) { row_ = row; }

void QtMSChart1::SetColumn(std::int16_t column) { column_ = column; }

QtMSChart1::Row* QtMSChart1::CurrentCell() {
    // A row outside 1 to RowCount gives null, so SetData and SetRowLabel ignore it.
    if (row_ < 1 || row_ > RowCount()) return nullptr;
    return &rows_[static_cast<std::size_t>(row_ - 1)];
}

void QtMSChart1::SetData(const QString& text) {
    Row* cell = CurrentCell();
    if (cell == nullptr || column_ != 1) return;  // the grid has one column
    bool ok = false;
    // The text is parsed in the view's locale after trimming. Text that does not parse charts as
    // 0, but Data keeps it as given for the tooltip.
    const double value = locale().toDouble(text.trimmed(), &ok);
    cell->Value = ok ? value : 0;
    cell->Data = text;
    ScheduleRefresh();
}

void QtMSChart1::SetRowLabel(const QString& label) {
    Row* cell = CurrentCell();
    if (cell == nullptr) return;
    cell->Label = label;
    ScheduleRefresh();
}

double QtMSChart1::Data(int row) const {
    return row >= 1 && row <= RowCount() ? rows_[static_cast<std::size_t>(row - 1)].Value : 0;
}

QString QtMSChart1::RowLabel(int row) const {
    return row >= 1 && row <= RowCount() ? rows_[static_cast<std::size_t>(row - 1)].Label : QString();
}

QString QtMSChart1::PointText(int row) const {
    if (row < 1 || row > RowCount()) return {};
    const Row& r = rows_[static_cast<std::size_t>(row - 1)];
    return r.Label.isEmpty() ? r.Data : r.Label + QStringLiteral("   ") + r.Data;
}

QList<QPointF> QtMSChart1::Points() const { return series_->points(); }

void QtMSChart1::ScheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    // A loop of setters, such as one call per row, collapses into a single Refresh on a later turn
    // of the event loop. The flag is checked again so that a Refresh that has already run in the
    // meantime is not repeated.
    QMetaObject::invokeMethod(this, [this] { if (refreshPending_) Refresh(); }, Qt::QueuedConnection);
}

QFont QtMSChart1::LabelFont() const {
    QFont labelFont = font();
    labelFont.setPointSizeF(8);
    labelFont.setBold(false);
    return labelFont;
}

void QtMSChart1::Refresh() {
    refreshPending_ = false;

    QList<QPointF> points;
    points.reserve(RowCount());
    double low = 0;
    double high = 0;
    for (int i = 0; i < RowCount(); ++i) {
        const double value = rows_[static_cast<std::size_t>(i)].Value;
        points.append(QPointF(i, value));
        low = i == 0 ? value : std::min(low, value);
        high = i == 0 ? value : std::max(high, value);
    }
    // With no rows the range starts as 0 to 1 and is then padded to 0 to 1.05.
    if (points.isEmpty()) high = 1;
    // Equal values, such as all 5, get the range 4 to 6.
    if (low == high) {
        low -= 1;
        high += 1;
    } else {
        // Room for the markers of the highest and lowest points; a scale of
        // values that are never negative stays so.
        const double pad = (high - low) / 20;
        // For 2 to 12 the pad is 0.5, giving 1.5 to 12.5. For 0.3 to 10 the pad is 0.485, and the
        // low end stops at 0.
        low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
        high += pad;
    }
    series_->replace(points);
    series_->setPointsVisible(RowCount() <= MarkedRowLimit);
    // Each row gets a slot one unit wide with its point in the middle. With no rows the range is
    // -0.5 to 0.5.
    axisX_->setRange(-0.5, std::max(RowCount(), 1) - 0.5);
    axisY_->setRange(low, high);
    axisY_->applyNiceNumbers();

    const QFont labelFont = LabelFont();
    axisY_->setLabelsFont(labelFont);
    QLocale numbers = locale();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    chart_->setLocale(numbers);

    const QFontMetricsF metrics(labelFont);
    labelWidth_ = 0;
    for (const Row& r : rows_) labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(r.Label));
    if (labelWidth_ > 0) labelWidth_ += 2 * metrics.averageCharWidth();  // the gap between labels
    // Labels are centred on the end points, so half the widest label plus 4 keeps them inside the
    // view. The bottom margin holds one line of labels below the plot.
    const int side = static_cast<int>(std::ceil(labelWidth_ / 2)) + 4;
    chart_->setMargins(QMargins(side, 6, side, static_cast<int>(std::ceil(metrics.height())) + 4));
    viewport()->update();
}

QList<int> QtMSChart1::ThinnedRows(int rowCount, double rowSpacing, double labelWidth) {
    QList<int> shown;
    if (rowCount <= 0) return shown;
    int step = 1;
    if (labelWidth > rowSpacing) {
        // With 50-pixel labels and 12-pixel spacing the step is 5, so rows 0, 5, 10 and so on are
        // labelled. A spacing of 0 labels only the first row.
        step = rowSpacing > 0 ? static_cast<int>(std::ceil(labelWidth / rowSpacing)) : rowCount;
    }
    for (int row = 0; row < rowCount; row += step) shown.append(row);
    return shown;
}

double QtMSChart1::RowX(int index) const {
    const QRectF plot = chart_->plotArea();
    const double min = axisX_->min();
    const double span = axisX_->max() - min;
    // The axis value is mapped linearly across the plot and then to scene coordinates. With the
    // range -0.5 to n - 0.5, index 0 falls half a slot from the left edge.
    return chart_->mapToScene(QPointF(plot.left() + (index - min) / span * plot.width(), 0)).x();
}

QList<int> QtMSChart1::ShownLabelRows() const {
    // The plot width over the row count is the width of one row's slot, because the x range spans
    // exactly RowCount units.
    const double spacing = RowCount() > 0 ? chart_->plotArea().width() / RowCount() : 0;
    QList<int> rows = ThinnedRows(RowCount(), spacing, labelWidth_);
    for (int& row : rows) ++row;
    return rows;
}

QRectF QtMSChart1::LabelRect(int row) const {
    const QFontMetricsF metrics(LabelFont());
    const double width = metrics.horizontalAdvance(RowLabel(row));
    // The label sits 5 pixels below the plot, under the 3-pixel tick that drawForeground draws.
    const double top = chart_->mapToScene(chart_->plotArea().bottomLeft()).y() + 5;
    return QRectF(RowX(row - 1) - width / 2, top, width, metrics.height());
}

void QtMSChart1::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (rows_.empty()) return;
    painter->save();
    painter->setFont(LabelFont());
    painter->setPen(axisX_->labelsBrush().color());
    const double axisY = chart_->mapToScene(chart_->plotArea().bottomLeft()).y();
    for (int row : ShownLabelRows()) {
        const double x = RowX(row - 1);
        // Each shown row gets a tick, even when its label is empty.
        painter->drawLine(QPointF(x, axisY), QPointF(x, axisY + 3));
        const QString& label = rows_[static_cast<std::size_t>(row - 1)].Label;
        if (!label.isEmpty()) painter->drawText(LabelRect(row), Qt::AlignCenter, label);
    }
    painter->restore();
}

bool QtMSChart1::viewportEvent(QEvent* event) {
    // While a point is hovered, a tooltip request shows that row's text in place of the static
    // tip, and returning true stops the default handling.
    if (event->type() == QEvent::ToolTip && hoveredRow_ > 0) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PointText(hoveredRow_), this);
        return true;
    }
    return QChartView::viewportEvent(event);
}

}  // namespace orbilog
