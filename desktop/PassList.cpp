/*
 * Shows archived passes in a sortable table that is narrowed by a UTC date range. SetPasses fills
 * a QStandardItemModel with one row per pass. PassFilter sits between that model and the table: it
 * sorts on each cell's SortRole value and keeps rows whose first-frame stamp, held on the Date
 * cell, lies in the range. The two date boxes feed SetDateRange, which turns the days into seconds
 * and reports how many rows are shown. The row numbers used by LogIdAt, TextAt and the signals are
 * rows of the filtered, sorted view, not of the model.
 */
#include "desktop/PassList.h"

#include "desktop/DateEntry.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>
#include <limits>

namespace orbilog {

namespace {

// The sort value is kept apart from the shown text, so dates and counts sort by number rather than
// as strings.
constexpr int SortRole = Qt::UserRole + 1;  // what a column sorts by
// Set only on a row's first cell, the Date column, which is where LogIdAt reads it.
constexpr int LogIdRole = Qt::UserRole + 2;
constexpr int StampRole = Qt::UserRole + 3;  // the first frame's stamp, on the date cell

// Seconds since the epoch are read as UTC, so every shown date and time matches the "(UTC)" label
// whatever the local zone.
QDateTime Utc(std::int64_t stamp) { return QDateTime::fromSecsSinceEpoch(stamp, QTimeZone::utc()); }

// Cells are read-only. The model owns them once the row is appended.
QStandardItem* Cell(const QString& text, const QVariant& sortBy) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortBy, SortRole);
    return item;
}

}  // namespace

// Passes by the date of their first frame.
class PassFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // from and to are inclusive bounds in seconds. everything decides whether a pass without a
    // first stamp is kept. invalidateFilter runs filterAcceptsRow again for every row.
    void SetRange(qint64 from, qint64 to, bool everything) {
        from_ = from;
        to_ = to;
        everything_ = everything;
        invalidateFilter();
    }

protected:
    // A row with no stamp shows only while the range covers all passes. Otherwise both ends of the
    // range are inclusive.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QVariant stamp = sourceModel()->index(row, PassList::Date, parent).data(StampRole);
        if (!stamp.isValid()) return everything_;
        return stamp.toLongLong() >= from_ && stamp.toLongLong() <= to_;
    }

private:
    // With these defaults every stamp passes until SetRange is first called.
    qint64 from_ = std::numeric_limits<qint64>::min();
    qint64 to_ = std::numeric_limits<qint64>::max();
    bool everything_ = true;
};

PassList::PassList(QWidget* parent)
    : QWidget(parent),
      model_(new QStandardItemModel(0, Columns, this)),
      filter_(new PassFilter(this)),
      table_(new QTableView(this)),
      from_(new DateEntry(this)),
      to_(new DateEntry(this)) {
    // The table is given the proxy, never the model itself, so sorting and filtering never reorder
    // model_.
    model_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("First frame"),
                                       QStringLiteral("Last frame"), QStringLiteral("Frames"),
                                       QStringLiteral("Good values"), QStringLiteral("Bad values"),
                                       QStringLiteral("Path")});
    filter_->setSourceModel(model_);
    filter_->setSortRole(SortRole);
    table_->setObjectName(QStringLiteral("PassTable"));
    table_->setModel(filter_);
    table_->setSortingEnabled(true);
    // Sorts ascending by first stamp. Rows without a stamp carry the largest qlonglong as their
    // sort value, so they sort last.
    table_->sortByColumn(Date, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // One stop for the list: the arrows walk its rows, Tab leaves it.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Rows are four pixels taller than a line of the table's font.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);

    for (QDateEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        // A change in either box filters again with the current dates of both boxes.
        connect(edit, &QDateEdit::dateChanged, this, [this] { SetDateRange(from_->date(), to_->date()); });
    }
    from_->setObjectName(QStringLiteral("PassesFrom"));
    to_->setObjectName(QStringLiteral("PassesTo"));

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Passes from"), this));
    range->addWidget(from_);
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(to_);
    range->addWidget(new QLabel(QStringLiteral("(UTC)"), this));
    range->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(range);
    layout->addWidget(table_);

    // The view row is passed to LogIdAt, which reads through the proxy, so the id matches the row
    // that was activated even after sorting.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        emit PassChosen(LogIdAt(index.row()));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                const int row = current.row();
                // For a pass that has no first or last stamp, these values are the largest
                // qlonglong sentinel, not a real time.
                emit PassSelected(LogIdAt(row), filter_->index(row, FirstFrame).data(SortRole).toLongLong(),
                                  filter_->index(row, LastFrame).data(SortRole).toLongLong());
            });
}

void PassList::SetPasses(const std::vector<archive::PassInfo>& passes) {
    // Painting is held off while every row is removed and rebuilt, and it is turned on again at
    // the end.
    table_->setUpdatesEnabled(false);
    model_->removeRows(0, model_->rowCount());
    std::optional<std::int64_t> first, last;
    for (const auto& pass : passes) {
        QList<QStandardItem*> row;
        const QVariant none;
        if (pass.FirstStamp) {
            const QDateTime start = Utc(*pass.FirstStamp);
            row << Cell(start.toString(QStringLiteral("dd.MM.yyyy")), QVariant(qlonglong{*pass.FirstStamp}))
                << Cell(start.toString(QStringLiteral("HH:mm:ss")), QVariant(qlonglong{*pass.FirstStamp}));
            row.front()->setData(QVariant(qlonglong{*pass.FirstStamp}), StampRole);
            // Both ends of the span come from first-frame stamps, because those are the only
            // stamps the filter tests.
            first = first ? std::min(*first, *pass.FirstStamp) : *pass.FirstStamp;
            last = last ? std::max(*last, *pass.FirstStamp) : *pass.FirstStamp;
        } else {
            row << Cell(QString(), QVariant(std::numeric_limits<qlonglong>::max()))
                << Cell(QString(), QVariant(std::numeric_limits<qlonglong>::max()));
        }
        row << (pass.LastStamp ? Cell(Utc(*pass.LastStamp).toString(QStringLiteral("HH:mm:ss")),
                                      QVariant(qlonglong{*pass.LastStamp}))
                               : Cell(QString(), QVariant(std::numeric_limits<qlonglong>::max())));
        // A stamp before the launch or far from its pass is kept off the
        // trend and the times; the list says so rather than drop it unseen.
        QStandardItem* frames = Cell(QString::number(pass.Frames), QVariant(qlonglong{pass.Frames}));
        // The frame count stays the sort value even when "(n flagged)" is added to the text.
        if (pass.FlaggedStamps > 0) {
            frames->setText(QStringLiteral("%1 (%2 flagged)").arg(pass.Frames).arg(pass.FlaggedStamps));
            frames->setToolTip(QStringLiteral("%1 of the frames' times lie before the launch (1 March 1984) or far "
                                              "from the rest of the pass: they are not charted.")
                                   .arg(pass.FlaggedStamps));
        }
        row << frames
            << Cell(QString::number(pass.GoodValues), QVariant(qlonglong{pass.GoodValues}))
            << Cell(QString::number(pass.BadValues), QVariant(qlonglong{pass.BadValues}));
        const QString path = QString::fromStdString(pass.Path);
        row << Cell(path, path);
        // row.front() is the Date cell, which also holds the StampRole value when there is one.
        row.front()->setData(QVariant(qlonglong{pass.Id}), LogIdRole);
        model_->appendRow(row);
    }
    // The range opens out to every pass. The boxes take any date, so that
    // a date typed digit by digit is never refused on the way.
    first_ = first ? Utc(*first).date() : QDate::currentDate();
    last_ = last ? Utc(*last).date() : QDate::currentDate();
    // A range the user narrowed keeps its dates across a reload. Otherwise the boxes follow the
    // span of the new passes.
    const QDate start = narrowed_ ? from_->date() : first_;
    const QDate end = narrowed_ ? to_->date() : last_;
    {
        // Signals are blocked so that setting the boxes one at a time does not filter with
        // half-updated dates. The single SetDateRange call below applies both dates.
        const QSignalBlocker quiet(from_);
        from_->setDate(start);
    }
    {
        const QSignalBlocker quiet(to_);
        to_->setDate(end);
    }
    SetDateRange(start, end);
    table_->resizeColumnsToContents();
    table_->scrollToTop();
    table_->setUpdatesEnabled(true);
}

// For from = to on a single day, start is that day's midnight UTC and end is 86399 seconds later,
// the day's last second. narrowed_ is true only when the boxes cut into the passes' span, so
// widening past the span still counts as everything.
void PassList::SetDateRange(const QDate& from, const QDate& to) {
    const qint64 start = QDateTime(from, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const qint64 end = QDateTime(to.addDays(1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() - 1;
    narrowed_ = from > first_ || to < last_;
    filter_->SetRange(start, end, !narrowed_);
    emit ShownChanged(RowCount());
}

// Ids come in view order, after filtering and sorting.
std::vector<qint64> PassList::ShownLogIds() const {
    std::vector<qint64> ids;
    for (int row = 0; row < RowCount(); ++row) ids.push_back(LogIdAt(row));
    return ids;
}

// Counts the rows that pass the filter, not the rows in the model.
int PassList::RowCount() const { return filter_->rowCount(); }

qint64 PassList::LogIdAt(int row) const { return filter_->index(row, Date).data(LogIdRole).toLongLong(); }

QString PassList::TextAt(int row, int column) const { return filter_->index(row, column).data().toString(); }

}  // namespace orbilog
