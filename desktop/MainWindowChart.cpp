// The chart of the chosen channel, drawn when its option button is clicked
// and again when another log is read or a followed log brings new rows, and
// its context menu.

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

#include "desktop/charts/ChartImage.h"
#include "output/CsvText.h"
#include "desktop/charts/ChartMenu.h"
#include "desktop/MainWindow.h"
#include "desktop/StatusWindow.h"

namespace orbilog {

void MainWindow::OnChannelChosen(std::int16_t index) {
    const ChannelInfo& info = store_.ChannelTable[static_cast<std::size_t>(index)];
    QString caption = QStringLiteral(" Channel #") + QString::number(index) + QStringLiteral("   ") +
                      QString::fromStdString(info.Name);
    if (info.Unit.empty())
        caption += QStringLiteral("   (uncalibrated) ");
    else
        caption += QStringLiteral("   Unit: ") + QString::fromStdString(info.Unit) + u' ';
    ChartFrame->setTitle(caption);
    chartedChannel_ = index;

    // One row per frame of the log, each with the value as the channel's box
    // would show it and the frame's time. A frame without a value hands over
    // the empty text, so that the line breaks there.
    ChartGrid& chart = *chart_;
    std::string text;
    chart.SetRowCount(static_cast<std::int16_t>(store_.CurrentFrame + 1));
    for (int r = 0; r <= store_.CurrentFrame; ++r) {
        const float value = store_.FrameRecords[static_cast<std::size_t>(r)][static_cast<std::size_t>(index)];
        chart.SetRow(static_cast<std::int16_t>(r + 1));
        chart.SetColumn(1);
        text.clear();
        if (value != NoValue) AppendValueText(text, index, value);
        chart.SetData(fields_.ShownValue(text));
        chart.SetRowLabel(QString::fromStdString(store_.FrameLabels[static_cast<std::size_t>(r)]));
    }
}

// After another log is read, or new rows of a followed one, the chosen
// channel is charted from the store.
void MainWindow::RedrawChosenChannel() {
    const int chosen = channelGroup_->checkedId();
    if (chosen >= 0) OnChannelChosen(static_cast<std::int16_t>(chosen));
}

void MainWindow::BuildChartMenu() {
    // The numbers come from the store, as orbilog-decode writes them.
    auto csv = [this](int first, int last) {
        return chartedChannel_ < 0 ? std::string() : output::ChannelCsv(store_, chartedChannel_, first, last);
    };
    // Files are offered beside the log, named after it and the channel.
    auto name = [this] {
        const QString channel = QStringLiteral("channel-%1").arg(std::max(chartedChannel_, 0));
        if (store_.LogPath.empty()) return QDir::current().filePath(channel);
        const QFileInfo log(QString::fromStdString(store_.LogPath));
        return log.dir().filePath(log.completeBaseName() + u'-' + channel);
    };
    chartMenu_ = new ChartMenu(chart_, csv, name, [this](const QString& text) { warn_(text); });
    // Pictures name the channel, as the frame's caption does, then the log's
    // date and the frames they show.
    chartMenu_->SetCaptionSource([this] {
        QString date = DateBox->text();
        const QString frames = ShownFramesText(*chart_);
        if (!frames.isEmpty()) date += (date.isEmpty() ? QString() : QStringLiteral("   ")) + frames;
        return ChartFrame->title().trimmed() + u'\n' + date;
    });
}

}  // namespace orbilog
