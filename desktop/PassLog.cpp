/*
 * Finds an archived pass's log on disk. An absolute path is returned only when it names a file. A
 * relative path is tried first beside the archive and then in the current folder, and the first
 * file found is returned absolute and cleaned.
 */
#include "desktop/PassLog.h"

#include <QDir>
#include <QFileInfo>

namespace orbilog {

QString FindPassLog(const QString& archivedPath, const QString& archivePath) {
    if (archivedPath.isEmpty()) return {};
    if (QDir::isAbsolutePath(archivedPath)) return QFileInfo(archivedPath).isFile() ? archivedPath : QString();
    for (const QDir& base : {QFileInfo(archivePath).absoluteDir(), QDir::current()}) {
        const QFileInfo log(base.filePath(archivedPath));
        if (log.isFile()) return QDir::cleanPath(log.absoluteFilePath());
    }
    return {};
}

}  // namespace orbilog
