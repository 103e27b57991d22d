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

void Form1::BuildFollow() {
    MenuFileFollow = new QAction(QStringLiteral("&Follow"), this);
    MenuFileFollow->setObjectName(QStringLiteral("MenuFileFollow"));
    MenuFileFollow->setCheckable(true);
    MenuFileFollow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuFileFollow->setEnabled(false);  // until a log is open
    MnuFile->insertAction(recentSeparator_, MenuFileFollow);  // right after Open
    addAction(MenuFileFollow);  // the shortcut works while the menu is closed
    connect(MenuFileFollow, &QAction::triggered, this, [this](bool checked) { MenuFileFollow_Click(checked); });

    // Between the path box and the Exit button.
    LabelFollow = new QLabel(QStringLiteral("Following"), Client());
    LabelFollow->setObjectName(QStringLiteral("LabelFollow"));
    LabelFollow->setGeometry(Twips(9915, 9975, 840, 255));
    FitFontToWidth(LabelFollow, LabelFollow->text(), TextWidth(LabelFollow));
    LabelFollow->hide();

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

void Form1::MenuFileFollow_Click(bool checked) {
    if (!checked) {
        StopFollowing();
        return;
    }
    // The open log is read again from its start, and from then on as it
    // grows, also after following stopped by itself.
    FollowLog(QString::fromStdString(store_.LogPath));
}

void Form1::FollowLog(const QString& path) { OpenLog(path, true); }

bool Form1::IsFollowing() const { return follow_->IsFollowing(); }

LoadOutcome Form1::StartFollowing(const QString& path) {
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

void Form1::StopFollowing() {
    follow_->Stop();
    ShowFollowing(false);
}

void Form1::ShowFollowing(bool following) {
    MenuFileFollow->setChecked(following);
    LabelFollow->setVisible(following);
}

}  // namespace orbilog
