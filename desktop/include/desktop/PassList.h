#pragma once

#include <QDate>
#include <QWidget>
#include <vector>

#include "archive/Reader.h"

class QDateEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace orbilog {

class PassFilter;

// The archived passes as a table: date, first and last frame time (UTC),
// frames, good and bad values, path. Sorted by a click on a heading (dates
// and times by their stamps), and shown from one date to another.
class PassList final : public QWidget {
    Q_OBJECT

public:
    explicit PassList(QWidget* parent = nullptr);

    // The passes anew. The date range opens out to all of them, unless the
    // user had narrowed it: then it stays as it was.
    void SetPasses(const std::vector<archive::PassInfo>& passes);

    // Shows the passes whose first frame lies from the start of `from` to
    // the end of `to` (UTC). A pass without a time lies in no range: it is
    // shown only while the range spans every pass.
    void SetDateRange(const QDate& from, const QDate& to);
    // Whether the range leaves passes out.
    bool Narrowed() const { return narrowed_; }
    // The passes shown, by log id.
    std::vector<qint64> ShownLogIds() const;

    // The rows as shown (after sorting and the date range).
    int RowCount() const;
    qint64 LogIdAt(int row) const;
    QString TextAt(int row, int column) const;

    QTableView* Table() const { return table_; }
    QDateEdit* From() const { return from_; }
    QDateEdit* To() const { return to_; }

    enum Column { Date, FirstFrame, LastFrame, Frames, Good, Bad, Path, Columns };

signals:
    // A double click on a row, or Enter on it.
    void PassChosen(qint64 logId);
    // The row chosen has changed: its pass's first and last stamp (0 when it has none).
    void PassSelected(qint64 logId, qint64 firstStamp, qint64 lastStamp);
    // The passes shown are others now (new passes, or another date range): this many.
    void ShownChanged(int rows);

private:
    QStandardItemModel* model_;
    PassFilter* filter_;
    QTableView* table_;
    QDateEdit* from_;
    QDateEdit* to_;
    QDate first_, last_;     // the dates of the first and last dated pass
    bool narrowed_ = false;  // the range leaves passes out
};

}  // namespace orbilog
