/*
 * Provides the main window's two archive commands and their shortcuts: opening an archive in a
 * history window, and adding logs or recordings to an archive. OpenArchive makes the history
 * window on first use and hands it a new archive reader each time; the window deletes itself on
 * close and is made anew on the next open. OnAddLogs settles which archive to use and asks for
 * files or a folder. AddLogs then runs an AddLogsRun, whose end reloads the history window or
 * opens the archive.
 */
#include "desktop/ArchiveActions.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "OpenTypes.h"
#include "archive/Reader.h"
#include "desktop/AddLogsRun.h"
#include "desktop/FramedFit.h"
#include "desktop/HistoryWindow.h"
#include "desktop/LogOpening.h"
#include "desktop/LogView.h"
#include "desktop/MainWindowFields.h"
#include "desktop/RecentLogs.h"
#include "desktop/WindowPlacement.h"
#include "desktop/WindowServices.h"
#include "telemetry/BusyGuard.h"

namespace orbilog {

namespace {

// The logs of a folder and its sub-folders, and its recordings (named as the
// Recordings type lists them), which go in as the logs they demodulate to;
// by path.
std::vector<std::string> LogsAndRecordingsInFolder(const QString& folder) {
    // Logs come from the archive module's own folder walk, and recordings from a walk using the
    // space-separated patterns of RecordingFiles. After sorting, a path that both walks found is
    // kept only once.
    std::vector<std::string> found = archive::LogsInFolder(folder.toStdString());
    QDirIterator walk(folder, RecordingFiles().Patterns.split(u' '), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) found.push_back(walk.next().toStdString());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

ArchiveActions::ArchiveActions(const TelemetryStore& store, MainWindowFields& fields, LogView& view,
                               LogOpening& opening, const WindowServices& services, QWidget* window)
    : QObject(window),
      store_(store),
      fields_(fields),
      view_(view),
      opening_(opening),
      services_(services),
      window_(window) {
    OpenArchiveAction = new QAction(QStringLiteral("Open &Archive…"), this);
    OpenArchiveAction->setObjectName(QStringLiteral("OpenArchiveAction"));
    AddLogsAction = new QAction(QStringLiteral("Add &Logs to Archive…"), this);
    AddLogsAction->setObjectName(QStringLiteral("AddLogsAction"));
    // Free keys beside Open's: the shortcuts work while the menu is closed.
    OpenArchiveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    AddLogsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    window->addAction(OpenArchiveAction);
    window->addAction(AddLogsAction);
    connect(OpenArchiveAction, &QAction::triggered, this, [this] { OnOpenArchive(); });
    connect(AddLogsAction, &QAction::triggered, this, [this] { OnAddLogs(); });
    // An archive reported through ArchiveChosen is opened just as one chosen from the menu.
    connect(&opening_, &LogOpening::ArchiveChosen, this, [this](const QString& path) { OpenArchive(path); });
}

// The history window has no owner; it goes with the main window.
ArchiveActions::~ArchiveActions() { delete history_.data(); }

HistoryWindow* ArchiveActions::History() const { return history_.data(); }

void ArchiveActions::SetFileDialogs(FileDialogs& dialogs) {
    // With no history window yet there is nothing to update; a window made later is given
    // services_.Dialogs in OpenArchive.
    if (history_) history_->SetFileDialogs(dialogs);
}

void ArchiveActions::OnOpenArchive() {
    const QString path = opening_.AskForFileToOpen(QStringLiteral("Open Archive"), {ArchiveFiles(), EveryFile()});
    if (!path.isEmpty()) OpenArchive(path);
}

bool ArchiveActions::OpenArchive(const QString& chosen) {
    // The path is made absolute before it is opened and added to the recent list.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    std::unique_ptr<archive::ArchiveReader> reader;
    // The reader's constructor throws on a file it cannot open. The exception's message is shown,
    // and the history window and the recent list are left as they were.
    try {
        reader = std::make_unique<archive::ArchiveReader>(path.toStdString());
    } catch (const std::exception& error) {
        services_.Warning(QStringLiteral("%1 cannot be opened as an archive: %2.")
                              .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what())));
        return false;
    }
    // The window deletes itself on close (WA_DeleteOnClose below); whenever history_ is null here,
    // a new one is built.
    if (!history_) {
        history_ = new HistoryWindow(
            store_.ChannelTable,
            [this](const QString& log, int channel) {
                opening_.OpenLog(log);
                // A channel outside 0..AnalogChannels-1, such as -1, only opens the log without
                // pressing any channel button.
                if (channel >= 0 && channel < AnalogChannels) view_.ChannelButtons[channel]->click();
                window_->raise();
                window_->activateWindow();
            },
            *services_.Dialogs);
        connect(history_, &HistoryWindow::AddLogsRequested, this, [this] { OnAddLogs(); });
        history_->setAttribute(Qt::WA_DeleteOnClose);
        history_->setWindowIcon(window_->windowIcon());
        // In the middle of the main window's screen, wholly on it, as the main window opens.
        if (const QScreen* place = window_->screen())
            PlaceInMiddle(*history_, HistoryWindow::DefaultSize(), place->availableGeometry());
        FitWhenFramed(*history_, HistoryWindow::DefaultSize());
    }
    {
        // The busy state covers only the handing over of the reader and ends before the window is
        // shown.
        const BusyGuard busy(fields_);
        history_->SetArchive(std::move(reader));
    }
    history_->show();
    history_->raise();
    {
        QSettings settings;
        // The archive joins the same recent list as logs, and the recent menu is rebuilt from that
        // list next.
        RecentLogs(settings).Add(path);
    }
    opening_.UpdateRecentMenu();
    return true;
}

void ArchiveActions::OnAddLogs() {
    // The dialogs stand over the history window when it is open.
    QWidget* owner = history_ ? static_cast<QWidget*>(history_.data()) : window_;
    // Every dialog starts where Open does, in the folder of the file opened last.
    const QString start = LogOpening::OpenFolder();
    // The archive: the one open in the history window, else one to choose or create.
    QString archive = history_ && history_->Archive() ? QString::fromStdString(history_->Archive()->Path()) : QString();
    if (archive.isEmpty()) {
        // ConfirmOverwrite is false because choosing an existing file means adding to it, not
        // replacing it.
        archive = services_.Dialogs
                      ->SaveFile({.Owner = owner,
                                  .Title = QStringLiteral("Add Logs to Archive"),
                                  .Folder = start,
                                  .Types = {ArchiveFiles(), AnyFile()},
                                  .ConfirmOverwrite = false})
                      .Paths.value(0);
        // Dismissing the dialog gives an empty path and ends the command.
        if (archive.isEmpty()) return;
        // A file that can never take logs is refused now, before any is chosen;
        // a new file, or an archive of the older layout, takes them.
        if (QFileInfo::exists(archive)) {
            const archive::Recognition found = archive::RecogniseArchive(archive.toStdString());
            // Any file that RecogniseArchive calls neither a current nor an older archive is
            // refused with the reason it gives.
            if (found.Kind != archive::ArchiveKind::Archive && found.Kind != archive::ArchiveKind::Older) {
                services_.Warning(QStringLiteral("The archive %1 was refused: %2.")
                                      .arg(QDir::toNativeSeparators(archive), QString::fromStdString(found.Reason)));
                return;
            }
        }
    }
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Add Logs to Archive"),
                    QStringLiteral("Add some log files, or every log (*.raw, *.txt) in a folder and its sub-folders? "
                                   "Recordings are added as the logs they demodulate to."),
                    QMessageBox::Cancel, owner);
    QPushButton* files = ask.addButton(QStringLiteral("&Log Files…"), QMessageBox::AcceptRole);
    QPushButton* folder = ask.addButton(QStringLiteral("A &Folder…"), QMessageBox::AcceptRole);
    // Cancel, closing the box, or any outcome other than the two buttons leaves logs empty, so
    // nothing is added.
    ask.exec();
    std::vector<std::string> logs;
    if (ask.clickedButton() == files) {
        const QStringList chosen = services_.Dialogs->OpenFiles(
            {.Owner = owner,
             .Title = QStringLiteral("Logs to Add"),
             .Folder = start,
             .Types = {{QStringLiteral("Log Files (*.raw *.txt)"), QStringLiteral("*.raw *.txt")}, RecordingFiles(),
                       AnyFile()}});
        for (const QString& path : chosen) logs.push_back(path.toStdString());
    } else if (ask.clickedButton() == folder) {
        const QString chosen = services_.Dialogs->OpenFolder(
            {.Owner = owner, .Title = QStringLiteral("Folder of Logs to Add"), .Folder = start});
        // Dismissing the folder dialog also leaves logs empty.
        if (!chosen.isEmpty()) logs = LogsAndRecordingsInFolder(chosen);
    }
    if (!logs.empty()) AddLogs(archive, logs);
}

AddLogsRun* ArchiveActions::AddLogs(const QString& archive, const std::vector<std::string>& logs) {
    // The run is parented to whichever window owns the dialogs and deletes itself in Done, so the
    // returned pointer is valid only until then.
    auto* run = new AddLogsRun(archive, logs, history_ ? static_cast<QWidget*>(history_.data()) : window_);
    connect(run, &AddLogsRun::Finished, this, [this, archive](int) {
        // Without an open history window, the archive is opened only if it is now recognised as a
        // current archive; an older-layout archive is not opened here.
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
