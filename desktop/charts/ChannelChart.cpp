#include "desktop/charts/ChannelChart.h"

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

ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(parent), chart_(new QChart), axisX_(new QValueAxis), axisY_(new QValueAxis) {
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);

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
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
}

void ChannelChart::SetRowCount(std::int16_t rows) {
    rows_.resize(static_cast<std::size_t>(std::max<int>(rows, 0)));
    // The zoom and the marker follow at once, so that whatever is drawn or
    // asked before the refresh stays within the rows.
    zoom_.SetFrameCount(RowCount());
    if (markerRow_ > RowCount()) markerRow_ = 0;
    ScheduleRefresh();
}

void ChannelChart::SetRow(std::int16_t row) { row_ = row; }

void ChannelChart::SetColumn(std::int16_t column) { column_ = column; }

ChannelChart::Row* ChannelChart::CurrentCell() {
    if (row_ < 1 || row_ > RowCount()) return nullptr;
    return &rows_[static_cast<std::size_t>(row_ - 1)];
}

void ChannelChart::SetData(const QString& text) {
    Row* cell = CurrentCell();
    if (cell == nullptr || column_ != 1) return;  // the grid has one column
    bool ok = false;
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
    const QString readout = r.HasValue ? r.Data : QStringLiteral("no value");
    return r.Label.isEmpty() ? readout : r.Label + QStringLiteral("   ") + readout;
}

QList<QList<QPointF>> ChannelChart::Segments() const {
    QList<QList<QPointF>> runs;
    for (int i = 0; i < usedSegments_; ++i) runs.append(segments_[static_cast<std::size_t>(i)]->points());
    return runs;
}

QList<QPointF> ChannelChart::Points() const {
    QList<QPointF> points;
    for (const QList<QPointF>& run : Segments()) points.append(run);
    return points;
}

QPair<double, double> ChannelChart::ValueRange() const { return {axisY_->min(), axisY_->max()}; }

QPointF ChannelChart::ValuePosition(double row, double value) const {
    const QRectF plot = PlotRect();
    const double xSpan = axisX_->max() - axisX_->min();
    const double ySpan = axisY_->max() - axisY_->min();
    return QPointF(plot.left() + (row - axisX_->min()) / xSpan * plot.width(),
                   plot.bottom() - (value - axisY_->min()) / ySpan * plot.height());
}

QList<QLineSeries*> ChannelChart::LineSeries() const {
    QList<QLineSeries*> used;
    for (int i = 0; i < usedSegments_; ++i) used.append(segments_[static_cast<std::size_t>(i)]);
    return used;
}

void ChannelChart::ScheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { if (refreshPending_) Refresh(); }, Qt::QueuedConnection);
}

QFont ChannelChart::LabelFont() const {
    QFont labelFont = font();
    labelFont.setPointSizeF(8);
    labelFont.setBold(false);
    return labelFont;
}

void ChannelChart::Refresh() {
    refreshPending_ = false;

    // One series per unbroken run of rows with a value. The series are kept
    // from one fill to the next; those not needed stay empty.
    QList<QList<QPointF>> runs;
    bool inRun = false;
    for (int i = 0; i < RowCount(); ++i) {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        if (!r.HasValue) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.append(QList<QPointF>());
        runs.back().append(QPointF(i, r.Value));
        inRun = true;
    }
    while (segments_.size() < static_cast<std::size_t>(runs.size())) {
        auto* series = new QLineSeries;
        chart_->addSeries(series);
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
        series->setMarkerSize(5);
        // Every run in the colour of the first, as one line.
        if (!segments_.empty()) series->setColor(segments_.front()->color());
        segments_.push_back(series);
    }
    usedSegments_ = static_cast<int>(runs.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        QLineSeries* series = segments_[i];
        if (i < static_cast<std::size_t>(runs.size()))
            series->replace(runs[static_cast<qsizetype>(i)]);
        else if (series->count() > 0)
            series->clear();
    }

    const QFont labelFont = LabelFont();
    axisY_->setLabelsFont(labelFont);
    QLocale numbers = locale();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    chart_->setLocale(numbers);

    const QFontMetricsF metrics(labelFont);
    labelWidth_ = 0;
    for (const Row& r : rows_) labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(r.Label));
    if (labelWidth_ > 0) labelWidth_ += 2 * metrics.averageCharWidth();  // the gap between labels
    const int side = static_cast<int>(std::ceil(labelWidth_ / 2)) + 4;
    chart_->setMargins(QMargins(side, 6, side, static_cast<int>(std::ceil(metrics.height())) + 4));

    setAccessibleDescription(MarkerText());  // the marker's row may hold new data
    ApplyView();
}

void ChannelChart::ApplyView() {
    const int first = zoom_.FirstVisible();
    const int last = zoom_.LastVisible();
    double low = 0;
    double high = 0;
    bool any = false;
    for (int i = std::max(first, 0); i <= last; ++i) {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        if (!r.HasValue) continue;
        low = any ? std::min(low, r.Value) : r.Value;
        high = any ? std::max(high, r.Value) : r.Value;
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
    const bool marked = last - first + 1 <= MarkedRowLimit;
    for (int i = 0; i < usedSegments_; ++i) {
        QLineSeries* series = segments_[static_cast<std::size_t>(i)];
        // A lone point between two gaps would be no line at all: it keeps its marker.
        series->setPointsVisible(marked || series->count() == 1);
    }
    axisX_->setRange(zoom_.Min(), zoom_.Max());
    axisY_->setTickCount(5);  // nice numbers change the count; start afresh each time
    axisY_->setRange(low, high);
    axisY_->applyNiceNumbers();
    viewport()->update();
    emit ViewChanged();
}

void ChannelChart::ShowRows(int first, int last) {
    zoom_.ZoomTo(first - 1.5, last - 0.5);
    ApplyView();
}

void ChannelChart::ResetZoom() {
    zoom_.Reset();
    ApplyView();
}

QList<int> ChannelChart::ThinnedRows(int first, int last, double rowSpacing, double labelWidth) {
    QList<int> shown;
    if (last < first) return shown;
    int step = 1;
    if (labelWidth > rowSpacing) {
        step = rowSpacing > 0 ? static_cast<int>(std::ceil(labelWidth / rowSpacing)) : last + 1;
    }
    // Multiples of the step, so that panning moves the labels with their rows.
    for (int row = (std::max(first, 0) + step - 1) / step * step; row <= last; row += step) shown.append(row);
    return shown;
}

QRectF ChannelChart::PlotRect() const { return chart_->mapRectToScene(chart_->plotArea()); }

double ChannelChart::RowX(int index) const {
    const QRectF plot = PlotRect();
    const double min = axisX_->min();
    const double span = axisX_->max() - min;
    return plot.left() + (index - min) / span * plot.width();
}

double ChannelChart::FrameAt(double x) const {
    const QRectF plot = PlotRect();
    if (plot.width() <= 0) return axisX_->min();
    return axisX_->min() + (x - plot.left()) / plot.width() * (axisX_->max() - axisX_->min());
}

QPointF ChannelChart::RowPosition(int row) const {
    const QRectF plot = PlotRect();
    if (!HasValue(row)) return QPointF(RowX(row - 1), plot.center().y());
    const double min = axisY_->min();
    const double span = axisY_->max() - min;
    return QPointF(RowX(row - 1), plot.bottom() - (Data(row) - min) / span * plot.height());
}

QList<int> ChannelChart::ShownLabelRows() const {
    const double span = axisX_->max() - axisX_->min();
    const double spacing = RowCount() > 0 && span > 0 ? chart_->plotArea().width() / span : 0;
    QList<int> rows = ThinnedRows(zoom_.FirstVisible(), zoom_.LastVisible(), spacing, labelWidth_);
    for (int& row : rows) ++row;
    return rows;
}

QRectF ChannelChart::LabelRect(int row) const {
    const QFontMetricsF metrics(LabelFont());
    const double width = metrics.horizontalAdvance(RowLabel(row));
    const double top = PlotRect().bottom() + 5;
    return QRectF(RowX(row - 1) - width / 2, top, width, metrics.height());
}

// The keyboard focus is drawn as a frame inside the view's edge; pictures of
// the chart, which are drawn through render(), never show it.
void ChannelChart::paintEvent(QPaintEvent* event) {
    QChartView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

void ChannelChart::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    viewport()->update();
}

void ChannelChart::focusOutEvent(QFocusEvent* event) {
    QChartView::focusOutEvent(event);
    viewport()->update();
}

void ChannelChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (rows_.empty()) return;
    painter->save();
    painter->setFont(LabelFont());
    const QColor ink = axisX_->labelsBrush().color();
    painter->setPen(ink);
    const QRectF plot = PlotRect();
    for (int row : ShownLabelRows()) {
        const double x = RowX(row - 1);
        painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const QString& label = rows_[static_cast<std::size_t>(row - 1)].Label;
        if (!label.isEmpty()) painter->drawText(LabelRect(row), Qt::AlignCenter, label);
    }

    painter->setClipRect(plot);
    if (markerRow_ > 0 && markerRow_ >= FirstVisibleRow() && markerRow_ <= LastVisibleRow()) {
        const QPointF point = RowPosition(markerRow_);
        painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter->drawLine(QPointF(point.x(), plot.top()), QPointF(point.x(), plot.bottom()));
        if (HasValue(markerRow_)) {
            painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(point, 5, 5);
        }
    }
    if (drag_ == Drag::Zoom && dragMoved_) {
        QColor band = palette().color(QPalette::Highlight);
        painter->setPen(band);
        band.setAlpha(60);
        painter->setBrush(band);
        const double left = std::min(dragStart_.x(), dragNow_.x());
        const double right = std::max(dragStart_.x(), dragNow_.x());
        painter->drawRect(QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom())));
    }
    painter->restore();
}

}  // namespace orbilog
