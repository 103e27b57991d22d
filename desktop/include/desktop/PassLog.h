#pragma once

#include <QString>

namespace orbilog {

// Where the log of an archived pass is now, or the empty text when it is
// gone. Archives of the layout before kept a log's path as it was given, so
// a relative one ("./station3/19941227/pass.raw") names the log from a
// folder no longer known: it is looked for beside the archive, where the
// logs of a station usually stay with it, then in the current folder.
QString FindPassLog(const QString& archivedPath, const QString& archivePath);

}  // namespace orbilog
