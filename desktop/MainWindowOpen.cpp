// The Open command of the main window, and the opening of a log that every
// way of choosing one ends in, Follow among them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "archive/Reader.h"
#include "desktop/MainWindow.h"
#include "OpenTypes.h"
#include "desktop/RecentLogs.h"
#include "desktop/RecordingLoad.h"

namespace orbilog {

namespace {

// Creates the empty companion file beside the log. The file is created only
// where nothing of its name exists: an existing file is never emptied, and a
// link of that name is not followed. When it cannot be created the load goes
// on all the same.
void CreateCompanionFile(const QString& logPath) {
    QFile companion(logPath + QStringLiteral(".ana"));
    if (companion.open(QIODevice::WriteOnly | QIODevice::NewOnly)) companion.close();
}

bool LooksLikeDatabase(const QString& path) { return archive::HasSqliteHeader(path.toStdString()); }

}  // namespace

QString MainWindow::AskForFileToOpen(const QString& title, const QList<FileType>& types) {
    return dialogs_->OpenFile({.Owner = this, .Title = title, .Folder = OpenFolder(), .Types = types});
}

QString MainWindow::OpenFolder() {
    QSettings settings;
    return RecentLogs(settings).OpenFolder();
}

void MainWindow::OnOpen() {
    // A cancelled dialog leaves the store, the window, the chart and the
    // status window as they were.
    const QString path = AskForFileToOpen(QString(), LogTypes());
    DigitalStatusAction->setVisible(true);
    if (!path.isEmpty()) OpenLog(path);
}

// Reads the log to its end or, when followed, from its start on and then as
// it grows. Whatever was followed before is let go.
void MainWindow::OpenLog(const QString& chosen, bool follow) {
    // An archive is known by its content, whatever its name.
    if (!follow && LooksLikeDatabase(chosen)) {
        OpenArchive(chosen);
        return;
    }
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (follow && IsRecording(path)) {
        // What is shown stays: a recording's log would only be read again.
        ShowFollowing(IsFollowing());
        warn_(QStringLiteral("%1 is a recording: it cannot be followed. To follow a pass as it comes in, "
                             "use File, Listen….")
                  .arg(QDir::toNativeSeparators(path)));
        return;
    }
    StopFollowing();
    StartFromCleanWindow();
    store_.LogPath = path.toStdString();
    fields_.Write(field::LogPath, store_.LogPath);

    // Only an existing file gets a companion: a mistyped name leaves nothing.
    if (QFileInfo(path).isFile()) CreateCompanionFile(path);
    LoadOutcome outcome;
    {
        const BusyGuard busy(fields_);
        // The library takes the name in UTF-8 on every platform.
        outcome = follow ? StartFollowing(path) : ReadLogOrRecording(path);
    }
    DigitalStatusAction->setVisible(true);
    FollowAction->setEnabled(true);

    // Only a log in which a frame header was found is worth offering again.
    const bool read = outcome.Result != LoadOutcome::Kind::CannotRead;
    if (read && outcome.Result != LoadOutcome::Kind::NoFrameHeader) {
        QSettings settings;
        RecentLogs(settings).Add(path);
        UpdateRecentMenu();
    }
    if (!read) fields_.Write(field::LogPath, {});  // no path of a log that was not opened
    ShowLogInTitle(read ? path : QString());
    RedrawChosenChannel();
    RefreshStatusWindow();
    if (!loadCancelled_) ShowLoadOutcome(path, outcome);
}

// Nothing of an earlier log stays: the store as at start, and every value
// box and status field empty.
void MainWindow::StartFromCleanWindow() {
    StartNewLog(store_, std::string());
    decodedLog_.clear();
    loadCancelled_ = false;
    SaveDecodedAction->setEnabled(false);
    for (int slot = 0; slot < FieldSlots; ++slot) fields_.Write(FieldAtSlot(slot), {});
}

void MainWindow::ShowLoadOutcome(const QString& path, const LoadOutcome& outcome) {
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    switch (outcome.Result) {
    case LoadOutcome::Kind::Complete:
        return;
    case LoadOutcome::Kind::NoFrameHeader:
        text = QFileInfo(path).size() == 0 ? QStringLiteral("The file is empty: %1").arg(file)
                                           : QStringLiteral("No frame header was found in %1.").arg(file);
        break;
    case LoadOutcome::Kind::Truncated:
        text = QStringLiteral("%1 holds more than %2 frames. Only the first %2 frames were read.").arg(file).arg(FrameCapacity);
        break;
    case LoadOutcome::Kind::CannotRead:
        text = QStringLiteral("%1 could not be read: %2").arg(file, QString::fromLocal8Bit(outcome.Reason));
        break;
    }
    warn_(text);
}

}  // namespace orbilog
