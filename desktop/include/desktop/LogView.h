#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "desktop/FileDialogs.h"
#include "telemetry/Telemetry.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orbilog {

class ChannelChart;
class ChartMenu;
class StatusFields;

// The main window's client area as the user reads a log in it: the status
// strip, the grid of sixty channels with their value boxes, the chart of the
// chosen channel with its menu, the path of the log and the Exit button.
// Every control carries its name, with its index in a row of them, as its
// object name: "ValueBox(5)", "ChannelButton(0)".
//
// At its default size every control stands where it was drawn; a larger view
// gives the extra room to the chart and widens the strip's counts, a smaller
// one takes it from the chart down to a least height.
class LogView final : public QWidget {
    Q_OBJECT

public:
    using WarningSink = std::function<void(const QString& text)>;

    // The view shows the program's one store, whose log the chart's menu
    // exports; the menu asks through the dialogs and warns through warn.
    LogView(const TelemetryStore& store, FileDialogs& dialogs, WarningSink warn, QWidget* parent);

    // The size at which every control stands where it was drawn, and the
    // least size before the window must scroll.
    static QSize DefaultSize();
    static QSize LeastSize();

    // Sets the channels' names and units from the store's table.
    void ShowChannelTable();
    // The box that shows a status field, null for none.
    QLineEdit* FieldBox(FieldId field) const;
    // Sets a status box's text in a font that fits its width.
    void FitBoxText(QLineEdit* box, const QString& text);
    // A value's text as the view shows it: "." becomes the locale's separator.
    QString ShownValue(std::string_view text) const;
    // A control the view places between the path box and the Exit button.
    void PlaceBesidePath(QWidget* control);

    // Draws the channel's chart from the store and captions its frame.
    void ChartChannel(std::int16_t index);
    // Refills the chart of the chosen channel from the store; nothing when
    // no channel is chosen.
    void RedrawChosenChannel();
    // The channel whose option button is chosen, -1 for none.
    int ChosenChannel() const;
    void SetFileDialogs(FileDialogs& dialogs);

    ChannelChart& Chart() { return *chart_; }
    ChartMenu& ChartContextMenu() { return *chartMenu_; }

    // The controls, owned by the view.
    std::array<QRadioButton*, AnalogChannels> ChannelButtons{};
    std::array<QLabel*, AnalogChannels> ChannelNames{};
    std::array<QLineEdit*, AnalogChannels> ValueBoxes{};
    std::array<QLabel*, AnalogChannels> UnitLabels{};
    std::array<QLabel*, 3> StripCaptions{};
    QLineEdit* DateBox = nullptr;
    QLineEdit* FirstTimeBox = nullptr;
    QLineEdit* LastTimeBox = nullptr;
    QLineEdit* RowCountsBox = nullptr;
    QLineEdit* ValueCountsBox = nullptr;
    QLineEdit* FrameCountBox = nullptr;
    QLineEdit* PathBox = nullptr;
    QGroupBox* ChartFrame = nullptr;
    QPushButton* ExitButton = nullptr;
    QFrame* TopLine = nullptr;
    QFrame* StripLine = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildChartMenu(FileDialogs& dialogs, WarningSink warn);
    void PlaceControls(const QSize& size);
    QWidget* GridStop() const;

    const TelemetryStore& store_;
    QButtonGroup* channelGroup_ = nullptr;
    ChannelChart* chart_ = nullptr;
    ChartMenu* chartMenu_ = nullptr;
    QWidget* besidePath_ = nullptr;
    int chartedChannel_ = -1;       // the channel last drawn, -1 before the first
    bool pointerChoice_ = false;    // the channel being chosen was clicked with the pointer
};

}  // namespace orbilog
