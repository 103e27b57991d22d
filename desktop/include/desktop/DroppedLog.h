#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace orbilog {

// What a drop on the main window asks for: the one log to open, or why the
// drop is refused. The window shows one log at a time, so only a single
// regular file is taken.
struct DroppedLog {
    QString Path;     // full path of the log to open, empty when refused
    QString Refusal;  // a short message for the user, empty when Path is set
};

DroppedLog ReadDrop(const QList<QUrl>& urls);

}  // namespace orbilog
