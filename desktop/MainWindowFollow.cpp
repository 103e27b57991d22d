// File, Follow: the open log kept under watch, the window brought up to date
// as rows are appended to it.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include "desktop/MainWindow.h"
#include "desktop/LogFollowController.h"
#include "desktop/TextFit.h"
#include "desktop/Geometry.h"

namespace orbilog {

void MainWindow::BuildFollow() {
    FollowAction = new QAction(QStringLiteral("&Follow"), this);
    FollowAction->setObjectName(QStringLiteral("FollowAction"));
    FollowAction->setCheckable(true);
    FollowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FollowAction->setEnabled(false);  // until a log is open
    FileMenu->insertAction(recentSeparator_, FollowAction);  // right after Open
    addAction(FollowAction);  // the shortcut works while the menu is closed
    connect(FollowAction, &QAction::triggered, this, [this](bool checked) { OnFollow(checked); });

    // Between the path box and the Exit button.
    FollowingLabel = new QLabel(QStringLiteral("Following"), Client());
    FollowingLabel->setObjectName(QStringLiteral("FollowingLabel"));
    FollowingLabel->setGeometry(Twips(9915, 9975, 840, 255));
    FitFontToWidth(FollowingLabel, FollowingLabel->text(), TextWidth(FollowingLabel));
    FollowingLabel->hide();

    follow_ = new LogFollowController(store_, fields_, this);
    follow_->OnAppended = [this] {
        RedrawChosenChannel();
        RefreshStatusWindow();
    };
    // What was shown stays; the warning says why following stopped.
    follow_->OnEnded = [this](const LogFollower::Step& step) {
        ShowFollowing(false);
        const QString path = QString::fromStdString(store_.LogPath);
        if (step.Result == LogFollower::State::Truncated) {
            LoadOutcome cut;
            cut.Result = LoadOutcome::Kind::Truncated;
            ShowLoadOutcome(path, cut);
            return;
        }
        warn_(QStringLiteral("Following %1 stopped: %2")
                  .arg(QDir::toNativeSeparators(path), QString::fromStdString(step.Reason)));
    };
}

void MainWindow::OnFollow(bool checked) {
    if (!checked) {
        StopFollowing();
        return;
    }
    // The open log is read again from its start, and from then on as it
    // grows, also after following stopped by itself.
    FollowLog(QString::fromStdString(store_.LogPath));
}

void MainWindow::FollowLog(const QString& path) { OpenLog(path, true); }

bool MainWindow::IsFollowing() const { return follow_->IsFollowing(); }

LoadOutcome MainWindow::StartFollowing(const QString& path) {
    LoadOutcome outcome;
    std::string reason;
    if (!follow_->Start(path, reason)) {
        outcome.Result = LoadOutcome::Kind::CannotRead;
        outcome.Reason = reason;
        return outcome;
    }
    ShowFollowing(true);
    follow_->ReadAppended();  // what the log holds already; may end following at once
    return outcome;
}

void MainWindow::StopFollowing() {
    follow_->Stop();
    ShowFollowing(false);
}

void MainWindow::ShowFollowing(bool following) {
    FollowAction->setChecked(following);
    FollowingLabel->setVisible(following);
}

}  // namespace orbilog
