/*
 * Follows a growing log. A file-system watcher and a fallback timer both call ReadAppended, which
 * has the follower read new bytes, calls OnAppended when some came, and stops and calls OnEnded
 * once the follower leaves Following. ReadAppended does nothing until Start has succeeded.
 */
#include "desktop/LogFollowController.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

namespace orbilog {

LogFollowController::LogFollowController(TelemetryStore& store, StatusFields& fields, QObject* parent)
    : QObject(parent), store_(store), fields_(fields), watcher_(new QFileSystemWatcher(this)), timer_(new QTimer(this)) {
    // The timer reads again at a fixed interval even when the watcher sends no signal.
    timer_->setInterval(FallbackMilliseconds);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { ReadAppended(); });
    connect(timer_, &QTimer::timeout, this, [this] { ReadAppended(); });
}

LogFollowController::~LogFollowController() = default;

bool LogFollowController::Start(const QString& path, std::string& reason) {
    // Any log followed before is let go first.
    Stop();
    auto follower = std::make_unique<LogFollower>(store_, fields_);
    if (!follower->Open(path.toStdString(), reason)) return false;  // UTF-8 on every platform
    // The follower is kept only after Open succeeds, so a failed Start leaves nothing followed.
    follower_ = std::move(follower);
    path_ = path;
    watcher_->addPath(path);
    timer_->start();
    return true;
}

void LogFollowController::Stop() {
    timer_->stop();
    if (!path_.isEmpty()) watcher_->removePath(path_);
    path_.clear();
    follower_.reset();
}

void LogFollowController::ReadAppended() {
    if (!follower_) return;
    const LogFollower::Step step = follower_->ReadAppended();
    if (step.ReadBytes && OnAppended) OnAppended();
    if (step.Result == LogFollower::State::Following) return;
    // Stop comes before OnEnded, so the callback already sees following ended.
    Stop();
    if (OnEnded) OnEnded(step);
}

}  // namespace orbilog
