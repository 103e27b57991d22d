#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "archive/Reader.h"
#include "desktop/ArchivedPassView.h"
#include "desktop/FileDialogs.h"
#include "telemetry/Telemetry.h"

class QAction;
class QComboBox;
class QLabel;

namespace orbilog {

class ChartMenu;
class PassList;
class TrendChart;

// A station's history: the passes of an archive in a list and one channel's
// values across all of them in a trend. A double click on a point of the
// trend or a row of the list opens that pass in the main window; when its
// log is gone, the archived values are offered read only.
class HistoryWindow final : public QMainWindow {
    Q_OBJECT

public:
    using Channels = std::array<ChannelInfo, SlotsPerFrame>;
    // Opens a pass's log in the main window, with the channel charted there.
    using LogOpener = std::function<void(const QString& path, int channel)>;
    // Asks a yes-or-no question (a message box unless replaced).
    using Question = std::function<bool(const QString& text)>;
    using WarningSink = std::function<void(const QString& text)>;

    // The trend's menu asks where to save through dialogs.
    HistoryWindow(const Channels& channels, LogOpener open, FileDialogs& dialogs, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // The size it opens at where the screen has room for it.
    static QSize DefaultSize() { return {1100, 800}; }

    // Shows the archive: its passes, and the trend of the channel chosen.
    void SetArchive(std::unique_ptr<archive::ArchiveReader> reader);
    archive::ArchiveReader* Archive() const { return reader_.get(); }
    // Reads the passes and the trend again (after logs were added).
    void Reload();

    // Charts the channel (0..59) over every pass.
    void ShowChannel(int channel);
    int Channel() const { return channel_; }

    // Opens the pass: its log in the main window, or its archived values.
    void OpenPass(qint64 logId);

    void SetQuestion(Question ask) { ask_ = std::move(ask); }
    void SetFileDialogs(FileDialogs& dialogs);
    void SetWarningSink(WarningSink warn) { warn_ = std::move(warn); }

    PassList& List() const { return *list_; }
    TrendChart& Chart() const { return *chart_; }
    ChartMenu& ChartContextMenu() const { return *menu_; }
    QComboBox* ChannelBox() const { return channelBox_; }
    QLabel* PassCount() const { return summary_; }
    ArchivedPassView* PassView() const { return passView_; }
    QAction* AddLogsAction = nullptr;

signals:
    void AddLogsRequested();

private:
    const Channels& channels_;
    LogOpener open_;
    Question ask_;
    WarningSink warn_;
    std::unique_ptr<archive::ArchiveReader> reader_;
    int channel_ = 46;
    bool reloading_ = false;  // the list is refilled: the trend follows once, after it
    QComboBox* channelBox_;
    QLabel* summary_;
    TrendChart* chart_;
    ChartMenu* menu_;
    PassList* list_;
    QPointer<ArchivedPassView> passView_;
};

}  // namespace orbilog
