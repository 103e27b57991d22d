#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/FileDialogs.h"
#include "desktop/MainWindowFields.h"
#include "desktop/charts/ChannelChart.h"
#include "telemetry/Telemetry.h"
#include "desktop/RecentLogs.h"

class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace orbilog {

class AddLogsRun;
class ChartMenu;
class InfoWindow;
class HistoryWindow;
class ListenWindow;
class StatusWindow;
class LogFollowController;

// The main window: the channel grid, the status strip, the chart of the chosen
// channel and the menu bar. Every control carries its name, with its index
// in a row of them, as its object name: "ValueBox(5)", "ChannelButton(0)".
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window works on the program's one store, which outlives it.
    explicit MainWindow(TelemetryStore& store, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Places the window at its default size in the middle of its screen's
    // free area, made smaller when that area is.
    void CentreOnScreen();
    // Places the window where it stood when the program last ended, when
    // that place lies on a screen; otherwise in the middle of the screen.
    // Either way its whole frame lies in the screen's free area, by the real
    // frame once the window manager has framed the shown window.
    void PlaceAtStart();
    // The window's size when every control stands where it was drawn.
    QSize DefaultSize() const;

    // The client area, which holds every control but the menu bar.
    QWidget* Client() const { return client_; }
    // Sets a status box's text in a font that fits its width.
    void FitBoxText(QLineEdit* box, const QString& text);

    // Opens a log as the Open command does with the file the user chose:
    // the window starts clean, the companion file is created, the log is
    // read, the chosen channel's chart and an open status window follow it,
    // and a warning names the file when the load was incomplete. With follow
    // set, the log is then kept under watch as File, Follow does.
    void OpenLog(const QString& path, bool follow = false);

    // Opens an Orbilog archive in the history window (one found by content:
    // OpenLog comes here with every SQLite database). Anything else is
    // refused with a warning and left as it is. True when it opened.
    bool OpenArchive(const QString& path);
    // The history window while it is open, else null.
    HistoryWindow* History() const;
    // Adds logs to the archive on a worker thread with a progress dialog;
    // an open history window shows them when it ends.
    AddLogsRun* AddLogs(const QString& archive, const std::vector<std::string>& logs);

    // Refills the chart of the chosen channel from the store; nothing when
    // no channel is chosen.
    void RedrawChosenChannel();
    // Refills the digital status window from the store when it is open.
    void RefreshStatusWindow();

    // Seams: the file dialogs of every command, the charts' menus and the
    // history window among them, and where the warning after an incomplete
    // load goes (a message box unless replaced).
    void SetFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    using WarningSink = std::function<void(const QString& text)>;
    void SetWarningSink(WarningSink sink);

    StatusFields& Fields() { return fields_; }
    // The box that shows a status field.
    QLineEdit* FieldBox(FieldId field) const;
    // The digital status and Info windows while they are open, else null.
    StatusWindow* ShownStatusWindow() const;
    InfoWindow* ShownInfoWindow() const;
    ChannelChart& Chart() { return *chart_; }
    ChartMenu& ChartContextMenu() { return *chartMenu_; }

    // Event handlers.
    void OnOpen();
    void OnOpenArchive();
    void OnAddLogs();
    void OnRecent(int index);
    void OnExit();
    void OnExitButton();
    void OnDigitalStatus();
    void OnInfo();
    void OnChannelChosen(std::int16_t index);
    void OnFollow(bool checked);
    void OnSaveDecodedLog();
    void OnListen();

    // Opens the log at path as File, Open does, and keeps it under watch.
    void FollowLog(const QString& path);
    bool IsFollowing() const;
    LogFollowController& Follower() { return *follow_; }
    // The Listen window once File, Listen… has made it, else null.
    ListenWindow* Listening() const;

    // The controls, owned by the window.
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
    QLabel* FollowingLabel = nullptr;  // "Following" beside the path while the log is watched
    QScrollArea* ClientScroll = nullptr;  // scrolls the client area when the window is smaller
    QFrame* TopLine = nullptr;
    QFrame* StripLine = nullptr;
    QMenu* FileMenu = nullptr;
    QAction* OpenAction = nullptr;
    QAction* FollowAction = nullptr;
    QAction* OpenArchiveAction = nullptr;
    QAction* AddLogsAction = nullptr;
    QAction* SaveDecodedAction = nullptr;  // enabled while the open log came from a recording
    QAction* ListenAction = nullptr;
    // The recent logs in the File menu, newest first; hidden when unused.
    std::array<QAction*, RecentLogs::Capacity> RecentActions{};
    QAction* ExitAction = nullptr;
    QAction* DigitalStatusAction = nullptr;
    QAction* InfoAction = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The open dialog with the title (empty: the dialog's own) and the types
    // (the first one chosen), starting in OpenFolder: the path chosen, or
    // empty after a cancel.
    QString AskForFileToOpen(const QString& title, const QList<FileType>& types);
    // Where the dialogs that choose files to read start: the folder of the
    // file opened last.
    static QString OpenFolder();
    void BuildControls();
    void BuildMenu();
    void BuildChartMenu();
    void BuildLayout();
    void PlaceControls(const QSize& client);
    void OnLoad();
    void StartFromCleanWindow();
    void UpdateRecentMenu();
    void BuildFollow();
    LoadOutcome StartFollowing(const QString& path);
    void StopFollowing();
    void ShowFollowing(bool following);
    void ShowLogInTitle(const QString& path);
    void ShowLoadOutcome(const QString& path, const LoadOutcome& outcome);
    // Recordings and Listen (MainWindowRecording.cpp, MainWindowListen.cpp).
    void BuildRecordingActions();
    void BuildListen();
    // Reads a log, or a recording as the log it demodulates to, into the store.
    LoadOutcome ReadLogOrRecording(const QString& path);
    void EndProgram();

    TelemetryStore& store_;
    QWidget* client_ = nullptr;
    MainWindowFields fields_;
    std::unique_ptr<FileDialogs> dialogs_;
    WarningSink warn_;
    QButtonGroup* channelGroup_ = nullptr;
    ChannelChart* chart_ = nullptr;
    ChartMenu* chartMenu_ = nullptr;
    int chartedChannel_ = -1;  // the channel last drawn, -1 before the first
    QAction* recentSeparator_ = nullptr;
    LogFollowController* follow_ = nullptr;
    bool ending_ = false;
    QPointer<StatusWindow> statusWindow_;
    QPointer<InfoWindow> infoWindow_;
    QPointer<HistoryWindow> history_;
    std::string decodedLog_;      // the log of the open recording, for Save Decoded Log
    bool loadCancelled_ = false;  // the last recording's demodulation was cancelled
    QPointer<ListenWindow> listen_;
};

}  // namespace orbilog
