// Recordings of the beacon: read wherever a log is, as the log their
// demodulation makes, and that log saved as a raw log.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "desktop/LogOpening.h"
#include "desktop/MainWindowFields.h"
#include "desktop/RecordingLoad.h"
#include "desktop/WindowServices.h"
#include "telemetry/RawLogReader.h"

namespace orbilog {

LoadOutcome LogOpening::ReadLogOrRecording(const QString& path) {
    if (!IsRecording(path)) return LoadRawLog(store_, fields_, path.toStdString());
    RecordingLoad load = LoadRecording(store_, fields_, path, window_);
    loadCancelled_ = load.Cancelled;
    // Only a whole demodulation is worth saving.
    if (!load.Cancelled && load.Outcome.Result != LoadOutcome::Kind::CannotRead) decodedLog_ = std::move(load.LogText);
    SaveDecodedAction->setEnabled(!decodedLog_.empty());
    return load.Outcome;
}

// Offers NAME.raw beside the recording; the file holds exactly the text the
// window was read from.
void LogOpening::OnSaveDecodedLog() {
    if (decodedLog_.empty()) return;
    const QFileInfo recording(QString::fromStdString(store_.LogPath));
    const QString offered = recording.dir().filePath(recording.completeBaseName() + QStringLiteral(".raw"));
    const QString path = services_.Dialogs
                             ->SaveFile({.Owner = window_,
                                         .Title = QStringLiteral("Save Decoded Log"),
                                         .Folder = recording.absolutePath(),
                                         .FileName = offered,
                                         .Types = {{QStringLiteral("Log Files (*.raw)"), QStringLiteral("*.raw")}}})
                             .Paths.value(0);
    if (path.isEmpty()) return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(decodedLog_.data(), static_cast<qint64>(decodedLog_.size())) == static_cast<qint64>(decodedLog_.size()) &&
        file.commit())
        return;
    services_.Warning(
        QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace orbilog
