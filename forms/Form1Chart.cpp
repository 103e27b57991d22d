// The chart of the chosen channel, drawn when its option button is clicked
// and again when another log is read or a followed log brings new rows.

#include <QButtonGroup>
#include <QGroupBox>

#include "Form1.h"
#include "Form3.h"

namespace orbilog {

void Form1::Option1_Click(std::int16_t index) {
    const ChannelInfo& info = store_.ChannelTable[static_cast<std::size_t>(index)];
    QString caption = QStringLiteral(" Channel #") + QString::number(index) + QStringLiteral("   ") +
                      QString::fromStdString(info.Name);
    if (info.Unit.empty())
        caption += QStringLiteral("   (uncalibrated) ");
    else
        caption += QStringLiteral("   Unit: ") + QString::fromStdString(info.Unit) + u' ';
    Frame1->setTitle(caption);

    // One row per frame of the log, each with the value as the channel's box
    // would show it ("0" where the frame has none) and the frame's time.
    MSChart1& chart = *chart_;
    const std::string separator = fields_.DecimalSeparator();
    chart.SetRowCount(static_cast<std::int16_t>(store_.CurrentFrame + 1));
    for (int r = 0; r <= store_.CurrentFrame; ++r) {
        const float value = store_.FrameRecords[static_cast<std::size_t>(r)][static_cast<std::size_t>(index)];
        chart.SetRow(static_cast<std::int16_t>(r + 1));
        chart.SetColumn(1);
        chart.SetData(value == NoValue ? QStringLiteral("0")
                                       : QString::fromStdString(PlainDecimalText(value, separator)));
        chart.SetRowLabel(QString::fromStdString(store_.FrameLabels[static_cast<std::size_t>(r)]));
    }
}

// After another log is read, or new rows of a followed one, the chosen
// channel is charted from the store.
void Form1::RedrawChosenChannel() {
    const int chosen = option1Group_->checkedId();
    if (chosen >= 0) Option1_Click(static_cast<std::int16_t>(chosen));
}

}  // namespace orbilog
