// File, Listen…: a pass demodulated from an audio input into a new log,
// which the main window follows as File, Follow does.

#include <QAction>
#include <QMenu>

#include "desktop/AudioInputs.h"
#include "desktop/ListenWindow.h"
#include "desktop/LogFollowController.h"
#include "desktop/MainWindow.h"

namespace orbilog {

void MainWindow::BuildListen() {
    ListenAction = new QAction(QStringLiteral("L&isten…"), this);
    ListenAction->setObjectName(QStringLiteral("ListenAction"));
    ListenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    FileMenu->insertAction(recentSeparator_, ListenAction);
    addAction(ListenAction);  // the shortcut works while the menu is closed
    connect(ListenAction, &QAction::triggered, this, [this] { OnListen(); });
}

ListenWindow* MainWindow::Listening() const { return listen_.data(); }

void MainWindow::OnListen() {
    if (!listen_ && ListAudioInputs().isEmpty()) {
        warn_(QStringLiteral("No audio input was found. Listen needs a sound card, or a sound server such as "
                             "PulseAudio or PipeWire, with an input."));
        return;
    }
    if (!listen_) {
        listen_ = new ListenWindow(this);
        listen_->setWindowIcon(windowIcon());
        listen_->AskForFolder = [this](const QString& start) {
            return dialogs_->OpenFolder(
                {.Owner = listen_, .Title = QStringLiteral("Folder for the Logs"), .Folder = start});
        };
        listen_->Started = [this](const QString& log) { FollowLog(log); };
        listen_->Warn = warn_;
        // The last lines are shown, then the log is let go: it is complete.
        listen_->Stopped = [this](const QString& log) {
            if (!IsFollowing() || QString::fromStdString(store_.LogPath) != log) return;
            follow_->ReadAppended();
            StopFollowing();
        };
        listen_->adjustSize();
        listen_->move(frameGeometry().center() - listen_->rect().center());
    }
    listen_->ListInputs();
    listen_->show();
    listen_->raise();
    listen_->activateWindow();
}

}  // namespace orbilog
