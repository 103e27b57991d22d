/*
 * Keeps the recent-log list and the folder that Open starts in under two QSettings keys, reading
 * and rewriting them on every call. Add and Remove rebuild the list through Paths, so entries are
 * tidied each time the list is written.
 */
#include "desktop/RecentLogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orbilog {

namespace {

const QString PathsKey = QStringLiteral("RecentLogs/Paths");
const QString FolderKey = QStringLiteral("RecentLogs/OpenFolder");

}  // namespace

// Empty and repeated entries are skipped, and reading stops at Capacity whatever the stored list
// holds.
QStringList RecentLogs::Paths() const {
    QStringList paths;
    for (const QString& path : settings_.value(PathsKey).toStringList()) {
        if (!path.isEmpty() && !paths.contains(path)) paths.append(path);
        if (paths.size() == Capacity) break;
    }
    return paths;
}

// A path that is already listed moves to the front instead of appearing twice. Its folder becomes
// the start folder for the next Open.
void RecentLogs::Add(const QString& path) {
    QStringList paths = Paths();
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > Capacity) paths.removeLast();
    settings_.setValue(PathsKey, paths);
    settings_.setValue(FolderKey, QFileInfo(path).absolutePath());
}

void RecentLogs::Remove(const QString& path) {
    QStringList paths = Paths();
    paths.removeAll(path);
    settings_.setValue(PathsKey, paths);
}

QString RecentLogs::OpenFolder() const {
    const QString folder = settings_.value(FolderKey).toString();
    // A stored folder that no longer exists falls back to the user's documents folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace orbilog
