// The main window's way into a station's history: File, Open Archive…, an
// archive opened by content from anywhere a log can be opened, and File,
// Add Logs to Archive….

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>

#include "desktop/AddLogsRun.h"
#include "archive/Reader.h"
#include "telemetry/BusyGuard.h"
#include "desktop/MainWindow.h"
#include "desktop/FramedFit.h"
#include "desktop/HistoryWindow.h"
#include "OpenTypes.h"
#include "desktop/RecentLogs.h"
#include "desktop/WindowPlacement.h"

namespace orbilog {

// Null while no history window exists; once created it is kept until it closes, since it deletes
// itself on close.
HistoryWindow* MainWindow::History() const { return history_.data(); }

void MainWindow::OnOpenArchive() {
    // An empty path means the dialog was cancelled, and nothing is opened.
    const QString path = AskForFileToOpen(QStringLiteral("Open Archive"), {ArchiveFiles(), EveryFile()});
    if (!path.isEmpty()) OpenArchive(path);
}

bool MainWindow::OpenArchive(const QString& chosen) {
    // The absolute path goes both to the reader and to the recent logs, so the entry does not
    // depend on the current folder.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    std::unique_ptr<archive::ArchiveReader> reader;
    // A file the reader cannot open throws; the warning names the path and the reason, and the
    // history window and the recent logs stay as they were.
    try {
        reader = std::make_unique<archive::ArchiveReader>(path.toStdString());
    } catch (const std::exception& error) {
        warn_(QStringLiteral("%1 cannot be opened as an archive: %2.")
                  .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what())));
        return false;
    }
    // The window is built only once and reused, so a later archive replaces the one it shows.
    if (!history_) {
        history_ = new HistoryWindow(
            store_.ChannelTable,
            [this](const QString& log, int channel) {
                OpenLog(log);
                // A channel index in the analog range clicks that channel's option button, so its
                // chart is drawn for the opened log; any other index only opens the log.
                if (channel >= 0 && channel < AnalogChannels) ChannelButtons[channel]->click();
                raise();
                activateWindow();
            },
            *dialogs_);
        connect(history_, &HistoryWindow::AddLogsRequested, this, [this] { OnAddLogs(); });
        history_->setAttribute(Qt::WA_DeleteOnClose);
        history_->setWindowIcon(windowIcon());
        // In the middle of the main window's screen, wholly on it, as the main window opens.
        if (const QScreen* place = screen()) PlaceInMiddle(*history_, HistoryWindow::DefaultSize(), place->availableGeometry());
        FitWhenFramed(*history_, HistoryWindow::DefaultSize());
    }
    {
        // While the archive is handed over, field writes are held and the wait cursor shows; the
        // inner scope ends that before the window is shown.
        const BusyGuard busy(fields_);
        history_->SetArchive(std::move(reader));
    }
    history_->show();
    history_->raise();
    {
        QSettings settings;
        RecentLogs(settings).Add(path);
    }
    UpdateRecentMenu();
    return true;
}

void MainWindow::OnAddLogs() {
    // The dialogs stand over the history window when it is open.
    QWidget* owner = history_ ? static_cast<QWidget*>(history_.data()) : this;
    // Every dialog starts where Open does, in the folder of the file opened last.
    const QString start = OpenFolder();
    // The archive: the one open in the history window, else one to choose or create.
    QString archive = history_ && history_->Archive() ? QString::fromStdString(history_->Archive()->Path()) : QString();
    // With no archive open, one is asked for; overwriting is not confirmed because an existing
    // archive may be chosen to add to, and a cancelled dialog gives an empty path, which ends
    // here.
    if (archive.isEmpty()) {
        archive = dialogs_
                      ->SaveFile({.Owner = owner,
                                  .Title = QStringLiteral("Add Logs to Archive"),
                                  .Folder = start,
                                  .Types = {ArchiveFiles(), AnyFile()},
                                  .ConfirmOverwrite = false})
                      .Paths.value(0);
        if (archive.isEmpty()) return;
    }
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Add Logs to Archive"),
                    QStringLiteral("Add some log files, or every log (*.raw, *.txt) in a folder and its sub-folders?"),
                    QMessageBox::Cancel, owner);
    QPushButton* files = ask.addButton(QStringLiteral("Log Files…"), QMessageBox::AcceptRole);
    QPushButton* folder = ask.addButton(QStringLiteral("A Folder…"), QMessageBox::AcceptRole);
    // Cancel, or closing the question, matches neither button, so no logs are gathered and nothing
    // is added.
    ask.exec();
    std::vector<std::string> logs;
    if (ask.clickedButton() == files) {
        const QStringList chosen = dialogs_->OpenFiles(
            {.Owner = owner,
             .Title = QStringLiteral("Logs to Add"),
             .Folder = start,
             .Types = {{QStringLiteral("Log Files (*.raw *.txt)"), QStringLiteral("*.raw *.txt")}, AnyFile()}});
        for (const QString& path : chosen) logs.push_back(path.toStdString());
    } else if (ask.clickedButton() == folder) {
        const QString chosen =
            dialogs_->OpenFolder({.Owner = owner, .Title = QStringLiteral("Folder of Logs to Add"), .Folder = start});
        if (!chosen.isEmpty()) logs = archive::LogsInFolder(chosen.toStdString());
    }
    if (!logs.empty()) AddLogs(archive, logs);
}

AddLogsRun* MainWindow::AddLogs(const QString& archive, const std::vector<std::string>& logs) {
    // The run stands over the history window when one is open, else over the main window.
    auto* run = new AddLogsRun(archive, logs, history_ ? static_cast<QWidget*>(history_.data()) : this);
    // When the run finishes, an open archive is reloaded; otherwise the file is opened only if it
    // is now recognised as an archive, so a run that made no archive opens nothing.
    connect(run, &AddLogsRun::Finished, this, [this, archive](int) {
        if (history_ && history_->Archive()) {
            history_->Reload();
        } else if (archive::RecogniseArchive(archive.toStdString()).Kind == archive::ArchiveKind::Archive) {
            OpenArchive(archive);
        }
    });
    run->Start();
    return run;
}

}  // namespace orbilog
