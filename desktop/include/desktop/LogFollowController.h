#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "telemetry/Telemetry.h"

class QFileSystemWatcher;
class QTimer;

namespace orbilog {

// Keeps a log under watch and reads what is appended to it into the store.
// The file system's change events wake it; a slow timer covers file systems
// that send none. Between the two it does nothing.
class LogFollowController : public QObject {
    Q_OBJECT

public:
    LogFollowController(TelemetryStore& store, StatusFields& fields, QObject* parent = nullptr);
    ~LogFollowController() override;

    // Opens the log at path and watches it; the first ReadAppended reads it
    // from its start into the store, which the caller has reset. False, with
    // the system's reason, when it cannot be opened.
    bool Start(const QString& path, std::string& reason);
    // Stops watching; what was read stays.
    void Stop();
    bool IsFollowing() const { return follower_ != nullptr; }

    // Reads what was appended now, as a change event or the timer would.
    void ReadAppended();

    // Told after each read that found new bytes.
    std::function<void()> OnAppended;
    // Told when following ends by itself, with the follower's last step: why.
    std::function<void(const LogFollower::Step&)> OnEnded;

    static constexpr int FallbackMilliseconds = 750;

private:
    TelemetryStore& store_;
    StatusFields& fields_;
    QFileSystemWatcher* watcher_;
    QTimer* timer_;
    std::unique_ptr<LogFollower> follower_;
    QString path_;
};

}  // namespace orbilog
