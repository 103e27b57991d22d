#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "desktop/FileDialogs.h"
#include "desktop/RecentLogs.h"
#include "telemetry/Telemetry.h"

class QAction;
class QWidget;

namespace orbilog {

class LogFollowing;
class LogView;
class MainWindowFields;
struct WindowServices;

// The ways a log comes into the main window: File, Open, a file dropped
// anywhere on the window, the recent logs of the File menu, and Follow; a
// recording opens as the log its demodulation makes, which Save Decoded Log
// writes out.
class LogOpening final : public QObject {
    Q_OBJECT

public:
    LogOpening(TelemetryStore& store, MainWindowFields& fields, LogView& view, LogFollowing& following,
               const WindowServices& services, QWidget* window);

    // Opens a log as the Open command does with the file the user chose:
    // the window starts clean, the companion file is created, the log is
    // read, the chosen channel's chart follows it, and a warning names the
    // file when the load was incomplete. With follow set, the log is then
    // kept under watch as File, Follow does. An SQLite database goes to the
    // archive's part (ArchiveChosen).
    void OpenLog(const QString& path, bool follow = false);
    // Opens the log at path as File, Open does, and keeps it under watch.
    void FollowLog(const QString& path) { OpenLog(path, true); }

    void OnOpen();
    void OnRecent(int index);
    void OnSaveDecodedLog();
    // Shows the recent logs in their entries; the archive's part calls it
    // after an archive joined them.
    void UpdateRecentMenu();

    // The open dialog with the title (empty: the dialog's own) and the types
    // (the first one chosen), starting in OpenFolder: the path chosen, or
    // empty after a cancel.
    QString AskForFileToOpen(const QString& title, const QList<FileType>& types);
    // Where the dialogs that choose files to read start: the folder of the
    // file opened last.
    static QString OpenFolder();

    QAction* OpenAction = nullptr;
    QAction* SaveDecodedAction = nullptr;  // enabled while the open log came from a recording
    // The recent logs in the File menu, newest first, and the line above
    // them; hidden when unused.
    std::array<QAction*, RecentLogs::Capacity> RecentActions{};
    QAction* RecentSeparator = nullptr;

signals:
    // The file chosen to open is an SQLite database.
    void ArchiveChosen(const QString& path);
    // A log was opened, or an open tried: the window's other views follow.
    void LogShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartFromCleanWindow();
    void ShowLogInTitle(const QString& path);
    // Reads a log, or a recording as the log it demodulates to, into the store.
    LoadOutcome ReadLogOrRecording(const QString& path);

    TelemetryStore& store_;
    MainWindowFields& fields_;
    LogView& view_;
    LogFollowing& following_;
    const WindowServices& services_;
    QWidget* window_;
    std::string decodedLog_;      // the log of the open recording, for Save Decoded Log
    bool loadCancelled_ = false;  // the last recording's demodulation was cancelled
};

}  // namespace orbilog
