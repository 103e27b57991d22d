#pragma once

#include <QObject>
#include <QString>

#include "telemetry/Telemetry.h"

class QAction;
class QLabel;

namespace orbilog {

class LogFollowController;
class LogView;
struct WindowServices;

// File, Follow: the open log kept under watch, the window brought up to date
// as rows are appended to it, and "Following" beside the path meanwhile.
class LogFollowing final : public QObject {
    Q_OBJECT

public:
    // The actions' shortcuts work on window while its menu is closed.
    LogFollowing(TelemetryStore& store, StatusFields& fields, LogView& view, const WindowServices& services,
                 QWidget* window);

    // Starts watching the log at path, which the caller has reset the store
    // for, and reads what it holds already.
    LoadOutcome Start(const QString& path);
    // Stops watching; what was read stays.
    void Stop();
    bool IsFollowing() const;
    // Shows whether the log is followed; the action can be checked though
    // nothing follows when a recording was asked to be followed.
    void ShowFollowing(bool following);
    LogFollowController& Follower() { return *follow_; }

    QAction* FollowAction = nullptr;  // disabled until a log is open
    QLabel* FollowingLabel = nullptr;

signals:
    // The user checked Follow: the open log is to be read again and followed.
    void FollowRequested(const QString& path);
    // New rows were read into the store.
    void Appended();

private:
    TelemetryStore& store_;
    const WindowServices& services_;
    LogFollowController* follow_ = nullptr;
};

}  // namespace orbilog
