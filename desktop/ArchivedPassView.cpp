/*
 * Shows the values an archive holds for a log that is no longer at its path, in a dialog that
 * deletes itself on close. There is one row per archived frame, holding the date, the time and
 * each analog channel, with the frame number as the row heading.
 */
#include "desktop/ArchivedPassView.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

#include "output/CsvText.h"
#include "telemetry/PlainDecimal.h"

namespace orbilog {

ArchivedPassView::ArchivedPassView(const std::array<ChannelInfo, SlotsPerFrame>& channels, const QString& path,
                                   const std::vector<archive::PassFrame>& frames, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(static_cast<int>(frames.size()), AnalogChannels + 2, this)) {
    setWindowTitle(QStringLiteral("Archived values of %1").arg(QDir::toNativeSeparators(path)));
    setAttribute(Qt::WA_DeleteOnClose);
    QStringList headings{QStringLiteral("Date"), QStringLiteral("Time")};
    for (int ch = 0; ch < AnalogChannels; ++ch)
        headings << QString::fromStdString(output::ChannelColumnTitle(ch, channels[static_cast<std::size_t>(ch)]));
    table_->setHorizontalHeaderLabels(headings);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Values use the locale's decimal point, for example a comma where the locale writes 3,5.
    const std::string separator = QLocale().decimalPoint().toStdString();
    for (int r = 0; r < static_cast<int>(frames.size()); ++r) {
        const auto& frame = frames[static_cast<std::size_t>(r)];
        table_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(frame.Date)));
        table_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(frame.Time)));
        for (int ch = 0; ch < AnalogChannels; ++ch) {
            const auto& value = frame.Values[static_cast<std::size_t>(ch)];
            // A channel with no value in that frame is shown as a single dot.
            table_->setItem(r, ch + 2, new QTableWidgetItem(
                value ? QString::fromStdString(PlainDecimalText(static_cast<float>(*value), separator))
                      : QStringLiteral(".")));
        }
    }
    // Row headings are the frames' own numbers, not row positions, so a gap in the frame numbers
    // shows in the headings.
    table_->setVerticalHeaderLabels([&] {
        QStringList frameNumbers;
        for (const auto& frame : frames) frameNumbers << QString::number(frame.Frame);
        return frameNumbers;
    }());
    // Each column as wide as its heading (a channel's number, name and unit)
    // or its widest value: headings wider than the default were cut at both ends.
    table_->resizeColumnsToContents();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("The log is no longer at %1; these are its values as the archive holds them.")
            .arg(QDir::toNativeSeparators(path)),
        this));
    layout->addWidget(table_);
    resize(900, 500);
}

}  // namespace orbilog
