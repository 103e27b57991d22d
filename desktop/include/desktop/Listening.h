#pragma once

#include <QObject>
#include <QPointer>

#include "telemetry/Telemetry.h"

class QAction;
class QWidget;

namespace orbilog {

class ListenWindow;
class LogFollowing;
class LogOpening;
struct WindowServices;

// File, Listen…: a pass demodulated from an audio input into a new log,
// which the main window follows as File, Follow does.
class Listening final : public QObject {
    Q_OBJECT

public:
    Listening(const TelemetryStore& store, LogOpening& opening, LogFollowing& following,
              const WindowServices& services, QWidget* window);

    void OnListen();
    // The Listen window once File, Listen… has made it, else null.
    ListenWindow* Window() const;

    QAction* ListenAction = nullptr;

private:
    const TelemetryStore& store_;
    LogOpening& opening_;
    LogFollowing& following_;
    const WindowServices& services_;
    QWidget* window_;
    QPointer<ListenWindow> listen_;
};

}  // namespace orbilog
