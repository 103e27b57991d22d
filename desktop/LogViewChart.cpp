// The chart of the chosen channel, drawn when its option button is clicked
// and again when another log is read or a followed log brings new rows, and
// its context menu.

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>

#include "desktop/LogView.h"
#include "desktop/charts/ChannelCaption.h"
#include "desktop/charts/ChannelChart.h"
#include "desktop/charts/ChartMenu.h"
#include "output/CsvText.h"

namespace orbilog {

void LogView::ChartChannel(std::int16_t index) {
    const QString caption = ChannelCaption(index, store_.ChannelTable[static_cast<std::size_t>(index)]);
    ChartFrame->setTitle(u' ' + caption + u' ');
    // Pictures name the channel, as the frame's caption does, then the log's
    // date (and the chart the frames they show).
    chart_->SetCaption(caption + u'\n' + DateBox->text());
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
        chart.SetData(ShownValue(text));
        chart.SetRowLabel(QString::fromStdString(store_.FrameLabels[static_cast<std::size_t>(r)]));
    }
}

void LogView::RedrawChosenChannel() {
    const int chosen = ChosenChannel();
    if (chosen >= 0) ChartChannel(static_cast<std::int16_t>(chosen));
}

void LogView::SetFileDialogs(FileDialogs& dialogs) { chartMenu_->SetFileDialogs(dialogs); }

void LogView::BuildChartMenu(FileDialogs& dialogs, WarningSink warn) {
    // The numbers come from the store, as orbilog-decode writes them.
    auto csv = [this](std::size_t first, std::size_t end) {
        return chartedChannel_ < 0 ? std::string()
                                   : output::ChannelCsv(store_, chartedChannel_, static_cast<int>(first),
                                                        static_cast<int>(end) - 1);
    };
    // Files are offered beside the log, named after it and the channel.
    auto name = [this] {
        const QString channel = QStringLiteral("channel-%1").arg(std::max(chartedChannel_, 0));
        if (store_.LogPath.empty()) return QDir::current().filePath(channel);
        const QFileInfo log(QString::fromStdString(store_.LogPath));
        return log.dir().filePath(log.completeBaseName() + u'-' + channel);
    };
    chartMenu_ = new ChartMenu(chart_, dialogs, csv, name, std::move(warn));
}

}  // namespace orbilog
