#include "desktop/LogFollowing.h"

#include <QAction>
#include <QDir>
#include <QLabel>

#include "desktop/Geometry.h"
#include "desktop/LoadOutcomeText.h"
#include "desktop/LogFollowController.h"
#include "desktop/LogView.h"
#include "desktop/TextFit.h"
#include "desktop/WindowServices.h"

namespace orbilog {

LogFollowing::LogFollowing(TelemetryStore& store, StatusFields& fields, LogView& view,
                           const WindowServices& services, QWidget* window)
    : QObject(window), store_(store), services_(services) {
    FollowAction = new QAction(QStringLiteral("&Follow"), this);
    FollowAction->setObjectName(QStringLiteral("FollowAction"));
    FollowAction->setCheckable(true);
    FollowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FollowAction->setEnabled(false);  // until a log is open
    window->addAction(FollowAction);  // the shortcut works while the menu is closed
    connect(FollowAction, &QAction::triggered, this, [this](bool checked) {
        if (!checked) {
            Stop();
            return;
        }
        // The open log is read again from its start, and from then on as it
        // grows, also after following stopped by itself.
        emit FollowRequested(QString::fromStdString(store_.LogPath));
    });

    // Between the path box and the Exit button.
    FollowingLabel = new QLabel(QStringLiteral("Following"), &view);
    FollowingLabel->setObjectName(QStringLiteral("FollowingLabel"));
    FollowingLabel->setGeometry(Twips(drawn::FollowingLabel));
    FitFontToWidth(FollowingLabel, FollowingLabel->text(), TextWidth(FollowingLabel));
    FollowingLabel->hide();
    view.PlaceBesidePath(FollowingLabel);

    follow_ = new LogFollowController(store_, fields, this);
    follow_->OnAppended = [this] { emit Appended(); };
    // What was shown stays; the warning says why following stopped.
    follow_->OnEnded = [this](const LogFollower::Step& step) {
        ShowFollowing(false);
        const QString path = QString::fromStdString(store_.LogPath);
        if (step.Result == LogFollower::State::Truncated) {
            LoadOutcome cut;
            cut.Result = LoadOutcome::Kind::Truncated;
            services_.Warning(LoadOutcomeText(path, cut, false));
            return;
        }
        services_.Warning(QStringLiteral("Following %1 stopped: %2")
                              .arg(QDir::toNativeSeparators(path), QString::fromStdString(step.Reason)));
    };
}

bool LogFollowing::IsFollowing() const { return follow_->IsFollowing(); }

LoadOutcome LogFollowing::Start(const QString& path) {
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

void LogFollowing::Stop() {
    follow_->Stop();
    ShowFollowing(false);
}

void LogFollowing::ShowFollowing(bool following) {
    FollowAction->setChecked(following);
    FollowingLabel->setVisible(following);
}

}  // namespace orbilog
