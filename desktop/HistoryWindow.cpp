/*
 * Shows an archive two ways: its passes in a PassList and one channel's values over time in a
 * TrendChart. SetArchive takes the reader, and Reload feeds its passes to the list, then draws the
 * trend. ShowChannel keeps only the points of the passes the list shows. Choosing a pass in either
 * view calls OpenPass. OpenPass hands the log file to the opener, or offers a read-only view of
 * the archived values. The reloading_ flag keeps the list's change signals from redrawing the
 * trend during a reload. Archive read errors go to the user through warn_.
 */
#include "desktop/HistoryWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <map>

#include "archive/TrendCsv.h"
#include "desktop/ArchivedPassView.h"
#include "desktop/PassList.h"
#include "desktop/PassLog.h"
#include "desktop/charts/ChannelCaption.h"
#include "desktop/charts/ChartMenu.h"
#include "desktop/charts/TrendChart.h"
#include "output/CsvText.h"

namespace orbilog {

namespace {

// Exactly one takes the singular; zero and every other count take the plural.
QString PassCountText(int passes) {
    return passes == 1 ? QStringLiteral("1 pass") : QStringLiteral("%1 passes").arg(passes);
}

}  // namespace

HistoryWindow::HistoryWindow(const Channels& channels, LogOpener open, FileDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      channels_(channels),
      open_(std::move(open)),
      channelBox_(new QComboBox(this)),
      summary_(new QLabel(this)),
      chart_(new TrendChart(this)),
      list_(new PassList(this)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowFlag(Qt::Window);
    // ask_ and warn_ wrap the message boxes, and every question and warning of this window goes
    // through them.
    ask_ = [this](const QString& text) {
        return QMessageBox::question(this, QStringLiteral("Orbilog"), text) == QMessageBox::Yes;
    };
    warn_ = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Orbilog"), text); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    AddLogsAction = file->addAction(QStringLiteral("Add &Logs to Archive…"));
    AddLogsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    AddLogsAction->setObjectName(QStringLiteral("AddLogsAction"));
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this, &QWidget::close);
    connect(AddLogsAction, &QAction::triggered, this, &HistoryWindow::AddLogsRequested);

    channelBox_->setObjectName(QStringLiteral("ChannelBox"));
    // One entry per analog channel, in channel order, so a box index is a channel number.
    for (int ch = 0; ch < AnalogChannels; ++ch)
        channelBox_->addItem(QString::fromStdString(output::ChannelColumnTitle(ch, channels_[static_cast<std::size_t>(ch)])));
    // This is set before the signal is connected, so the first selection does not call
    // ShowChannel.
    channelBox_->setCurrentIndex(channel_);
    connect(channelBox_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowChannel(index); });

    chart_->setObjectName(QStringLiteral("TrendChart"));
    // Small enough for the window to fit a small screen at twice the scale
    // (1024 x 700 at 200 %: 512 x 350); the window opens far larger where
    // there is room.
    chart_->setMinimumSize(320, 160);
    // The first callback builds the CSV for the chart's points from first up to but not including
    // end, with each point's log id mapped to its pass's path. The second proposes an export name
    // beside the archive that ends in the channel number.
    menu_ = new ChartMenu(
        chart_, dialogs,
        [this](std::size_t first, std::size_t end) {
            std::map<std::int64_t, std::string> paths;
            if (reader_)
                for (const auto& pass : reader_->Passes()) paths[pass.Id] = pass.Path;
            // paths[id] inserts an empty path for an id the archive no longer lists, so such a
            // point gets an empty path rather than failing.
            const auto pathOf = [&paths](std::int64_t id) { return paths[id]; };
            if (end <= first) return archive::TrendCsv({}, 0, 0, pathOf);  // none shown: the header alone
            // The range handed on ends at end - 1, the last point shown.
            return archive::TrendCsv(chart_->Points(), first, end - 1, pathOf);
        },
        [this] {
            const QFileInfo archive(reader_ ? QString::fromStdString(reader_->Path()) : QString());
            // For example, archive /data/log.db on channel 3 gives /data/log-channel-3.
            return archive.dir().filePath(archive.completeBaseName() + QStringLiteral("-channel-%1").arg(channel_));
        },
        [this](const QString& text) { warn_(text); });

    auto* top = new QWidget(this);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Channel"), top));
    pick->addWidget(channelBox_, 1);
    pick->addWidget(summary_, 1);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(pick);
    topLayout->addWidget(chart_, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(list_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    setCentralWidget(split);
    resize(DefaultSize());
    // Tab goes down the window: the channel, its trend, the date range and
    // the list it filters.
    setTabOrder(channelBox_, chart_);
    setTabOrder(chart_, list_->From());
    setTabOrder(list_->From(), list_->To());
    setTabOrder(list_->To(), list_->Table());

    connect(chart_, &TrendChart::PassChosen, this, [this](qint64 logId, int) { OpenPass(logId); });
    connect(list_, &PassList::PassChosen, this, &HistoryWindow::OpenPass);
    // Each change of the shown rows updates the count. During Reload the trend is not redrawn
    // here; Reload draws it once afterwards.
    connect(list_, &PassList::ShownChanged, this, [this](int rows) {
        summary_->setText(PassCountText(rows));
        if (!reloading_) ShowChannel(channel_);
    });
    // A row chosen in the list shows its pass in the trend, with a margin of
    // a tenth of its length each side.
    connect(list_, &PassList::PassSelected, this, [this](qint64, qint64 first, qint64 last) {
        // Ignores a span with no start, with reversed ends, or with an end at the largest qint64
        // value.
        if (first <= 0 || last < first || last == std::numeric_limits<qint64>::max()) return;
        // For example, first 1000 and last 4000 give a margin of 300, so the span shown is 700 to
        // 4300. Any length under 600 gets the floor of 60.
        const double margin = std::max(60.0, static_cast<double>(last - first) / 10.0);
        chart_->ShowSpan(static_cast<double>(first) - margin, static_cast<double>(last) + margin);
    });
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::SetFileDialogs(FileDialogs& dialogs) { menu_->SetFileDialogs(dialogs); }

void HistoryWindow::SetArchive(std::unique_ptr<archive::ArchiveReader> reader) {
    reader_ = std::move(reader);
    // The reader must not be null: its path is read at once.
    setWindowTitle(QStringLiteral("Orbilog History \u2014 %1")
                       .arg(QDir::toNativeSeparators(QString::fromStdString(reader_->Path()))));
    chart_->ResetZoom();  // another archive is shown whole
    Reload();
}

void HistoryWindow::Reload() {
    if (!reader_) return;
    try {
        // The flag is cleared on both the success and the error path, so later list changes redraw
        // the trend again.
        reloading_ = true;
        list_->SetPasses(reader_->Passes());
        reloading_ = false;
    } catch (const archive::ArchiveError& error) {
        reloading_ = false;
        warn_(QStringLiteral("The archive could not be read: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    // After a read error it has already returned, so the old trend stays.
    ShowChannel(channel_);
}

void HistoryWindow::ShowChannel(int channel) {
    if (channel < 0 || channel >= AnalogChannels) return;
    channel_ = channel;
    // The signal is blocked so that setting the box does not call ShowChannel a second time
    // through currentIndexChanged.
    if (channelBox_->currentIndex() != channel) {
        const QSignalBlocker quiet(channelBox_);
        channelBox_->setCurrentIndex(channel);
    }
    // The channel is remembered even without an archive, so the next SetArchive shows it.
    if (!reader_) return;
    std::vector<archive::TrendPoint> points;
    try {
        // On a read error the warning is shown and points stays empty, so the chart is cleared
        // rather than left stale.
        points = reader_->Trend(channel);
    } catch (const archive::ArchiveError& error) {
        warn_(QStringLiteral("The archive could not be read: %1").arg(QString::fromUtf8(error.what())));
    }
    // The trend and its export hold the passes the list shows.
    if (list_->Narrowed()) {
        std::vector<qint64> shown = list_->ShownLogIds();
        // Sorted once, so each point's lookup is a binary search.
        std::sort(shown.begin(), shown.end());
        std::erase_if(points, [&shown](const archive::TrendPoint& point) {
            return !std::binary_search(shown.begin(), shown.end(), static_cast<qint64>(point.LogId));
        });
    }
    chart_->SetFiltered(list_->Narrowed());
    // Another channel is compared over the same span: a zoom is kept.
    const bool zoomed = chart_->Zoomed();
    const double from = chart_->From();
    const double to = chart_->To();
    chart_->SetTrend(std::move(points), ChannelCaption(channel, channels_[static_cast<std::size_t>(channel)]));
    if (zoomed) chart_->ShowSpan(from, to);
}

void HistoryWindow::OpenPass(qint64 logId) {
    if (!reader_) return;
    try {
        // Looks the pass up by id; an id the archive does not list does nothing.
        for (const auto& pass : reader_->Passes()) {
            if (pass.Id != logId) continue;
            const QString path = QString::fromStdString(pass.Path);
            // When a file is found, it is opened through the opener at the current channel.
            const QString found = FindPassLog(path, QString::fromStdString(reader_->Path()));
            if (!found.isEmpty()) {
                open_(found, channel_);
                return;
            }
            if (!ask_(QStringLiteral("The log %1 is no longer there.\n\nShow the values the archive holds of it "
                                     "(read only)?")
                          .arg(QDir::toNativeSeparators(path))))
                return;
            // Any earlier archived view still held is deleted first, so at most one is open at a
            // time.
            delete passView_.data();
            passView_ = new ArchivedPassView(channels_, path, reader_->PassFrames(logId), this);
            passView_->show();
            return;
        }
    } catch (const archive::ArchiveError& error) {
        warn_(QStringLiteral("The archive could not be read: %1").arg(QString::fromUtf8(error.what())));
    }
}

}  // namespace orbilog
