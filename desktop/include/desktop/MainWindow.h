#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/OpenDialog.h"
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
class Form2;
class HistoryWindow;
class Form3;
class LogFollowController;

// The main window: the channel grid, the status strip, the chart of the chosen
// channel and the menu bar. Every control carries its name, with its index
// for the control arrays, as its object name: "Text1(5)", "Option1(0)".
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // The window works on the program's one store, which outlives it.
    explicit Form1(TelemetryStore& store, QWidget* parent = nullptr);
    ~Form1() override;

    // Places the window at its default size in the middle of its screen's
    // free area, made smaller when that area is.
    void CentreOnScreen();
    // Places the window where it stood when the program last ended, when
    // that place lies on a screen; otherwise in the middle of the screen.
    // Either way its whole frame lies in the screen's free area.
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

    // Seams: the file dialog of the Open command, and where the warning after
    // an incomplete load goes (a message box unless replaced).
    void SetCommonDialog1(std::unique_ptr<CommonDialog1> dialog);
    using WarningSink = std::function<void(const QString& text)>;
    void SetWarningSink(WarningSink sink);

    StatusFields& Fields() { return fields_; }
    // The digital status and Info windows while they are open, else null.
    Form3* StatusWindow() const;
    Form2* InfoWindow() const;
    QtMSChart1& Chart() { return *chart_; }
    ChartMenu& ChartContextMenu() { return *chartMenu_; }

    // Event handlers.
    void MenuFileOpen_Click();
    void MenuFileOpenArchive_Click();
    void MenuFileAddLogs_Click();
    void MenuFileRecent_Click(int index);
    void MenuFileExit_Click();
    void CommandExit_Click();
    void FormDigital_Click();
    void MenuInfo_Click();
    void Option1_Click(std::int16_t index);
    void MenuFileFollow_Click(bool checked);

    // Opens the log at path as File, Open does, and keeps it under watch.
    void FollowLog(const QString& path);
    bool IsFollowing() const;
    LogFollowController& Follower() { return *follow_; }

    // The controls, owned by the window.
    std::array<QRadioButton*, AnalogChannels> Option1{};
    std::array<QLabel*, AnalogChannels> Label1{};
    std::array<QLineEdit*, AnalogChannels> Text1{};
    std::array<QLabel*, AnalogChannels> Label2{};
    std::array<QLabel*, 3> Label4{};
    std::array<QLineEdit*, 5> Text3{};
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* CommandExit = nullptr;
    QLabel* LabelFollow = nullptr;  // "Following" beside the path while the log is watched
    QScrollArea* ClientScroll = nullptr;  // scrolls the client area when the window is smaller
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QMenu* MnuFile = nullptr;
    QAction* MenuFileOpen = nullptr;
    QAction* MenuFileFollow = nullptr;
    QAction* MenuFileOpenArchive = nullptr;
    QAction* MenuFileAddLogs = nullptr;
    // The recent logs in the File menu, newest first; hidden when unused.
    std::array<QAction*, RecentLogs::Capacity> MenuFileRecent{};
    QAction* MenuFileExit = nullptr;
    QAction* FormDigital = nullptr;
    QAction* MenuInfo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The open dialog with filter (its first entry chosen), starting in the
    // folder last opened from: the path chosen, or empty after a cancel.
    QString AskForFileToOpen(const QString& filter);
    void BuildControls();
    void BuildMenu();
    void BuildChartMenu();
    void BuildLayout();
    void PlaceControls(const QSize& client);
    void Form1_Load();
    void StartFromCleanWindow();
    void UpdateRecentMenu();
    void BuildFollow();
    LoadOutcome StartFollowing(const QString& path);
    void StopFollowing();
    void ShowFollowing(bool following);
    void ShowLogInTitle(const QString& path);
    void ShowLoadOutcome(const QString& path, const LoadOutcome& outcome);
    void EndProgram();

    TelemetryStore& store_;
    QWidget* client_ = nullptr;
    bool fitAfterShow_ = false;
    Form1StatusFields fields_;
    std::unique_ptr<CommonDialog1> commonDialog1_;
    WarningSink warn_;
    QButtonGroup* option1Group_ = nullptr;
    QtMSChart1* chart_ = nullptr;
    ChartMenu* chartMenu_ = nullptr;
    int chartedChannel_ = -1;  // the channel last drawn, -1 before the first
    QAction* recentSeparator_ = nullptr;
    LogFollowController* follow_ = nullptr;
    bool ending_ = false;
    QPointer<Form3> form3_;
    QPointer<Form2> form2_;
    QPointer<HistoryWindow> history_;
};

}  // namespace orbilog
