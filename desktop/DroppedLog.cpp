/*
 * Turns a drop of URLs into either the absolute path of one existing local file or a refusal text
 * for the user; each return sets only one of the two fields.
 */
#include "desktop/DroppedLog.h"

#include <QDir>
#include <QFileInfo>

namespace orbilog {

DroppedLog ReadDrop(const QList<QUrl>& urls) {
    DroppedLog drop;
    if (urls.size() != 1) {
        drop.Refusal = QStringLiteral("Drop one log file at a time.");
        return drop;
    }
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        drop.Refusal = QStringLiteral("Only a log file on this computer can be opened.");
        return drop;
    }
    const QFileInfo file(url.toLocalFile());
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    // A path that no longer exists is neither a folder nor a file, so it gets the second refusal.
    if (file.isDir())
        drop.Refusal = QStringLiteral("%1 is a folder. Drop one log file.").arg(shown);
    else if (!file.isFile())
        drop.Refusal = QStringLiteral("%1 is not a log file.").arg(shown);
    else
        drop.Path = file.absoluteFilePath();
    return drop;
}

}  // namespace orbilog
