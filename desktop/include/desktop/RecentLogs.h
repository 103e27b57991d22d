#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace orbilog {

// The logs opened last, newest first, and the folder of the last one, kept
// in the user's settings from one run to the next.
class RecentLogs {
public:
    static constexpr int Capacity = 5;

    explicit RecentLogs(QSettings& settings) : settings_(settings) {}

    // At most Capacity full paths, the newest first, each once.
    QStringList Paths() const;
    // Puts the log first in the list (moving it there when it is already
    // listed) and keeps its folder for the Open dialog.
    void Add(const QString& path);
    void Remove(const QString& path);

    // The folder the Open dialog starts in: that of the last log opened while
    // it still exists, otherwise the user's documents folder.
    QString OpenFolder() const;

private:
    QSettings& settings_;
};

}  // namespace orbilog
