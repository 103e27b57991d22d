#pragma once

#include <QList>

#include "desktop/FileDialogs.h"
#include "desktop/RecordingLoad.h"

namespace orbilog {

// The types of file the main window's open dialogs offer. Open and Open
// Archive name every file "All Files (*.*)", the dialogs of Add Logs "All
// Files (*)".
inline FileType ArchiveFiles() { return {QStringLiteral("Archives (*.db)"), QStringLiteral("*.db")}; }
inline FileType EveryFile() { return {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}; }
inline FileType AnyFile() { return {QStringLiteral("All Files (*)"), QStringLiteral("*")}; }

// File, Open: logs first; it opens archives and recordings too, which are
// offered after them.
inline QList<FileType> LogTypes() {
    return {{QStringLiteral("Log Files (*.raw)"), QStringLiteral("*.raw")},
            {QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")},
            EveryFile(),
            ArchiveFiles(),
            RecordingFiles()};
}

}  // namespace orbilog
