#include "desktop/RecordingLoad.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include "modem/RecordingOpener.h"
#include "telemetry/LogInput.h"

namespace orbilog {

namespace {

// How often the dialog is drawn and its Cancel looked at: the demodulator
// asks every few hundred microseconds, far more often than anyone sees.
constexpr qint64 EventsEveryMilliseconds = 40;

}  // namespace

const FileType& RecordingFiles() {
    static const FileType type{QStringLiteral("Recordings (*.wav *.flac *.ogg *.mp3 *.aiff)"),
                               QStringLiteral("*.wav *.flac *.ogg *.mp3 *.aiff")};
    return type;
}

bool IsRecording(const QString& path) {
    const modem::RecordingOpener opener;
    return OpenerRecognises(&opener, path.toStdString());  // UTF-8 on every platform
}

RecordingLoad LoadRecording(TelemetryStore& store, StatusFields& fields, const QString& path, QWidget* owner) {
    QProgressDialog progress(QStringLiteral("Demodulating %1…").arg(QFileInfo(path).fileName()),
                             QStringLiteral("Cancel"), 0, 1000, owner);
    progress.setObjectName(QStringLiteral("RecordingProgress"));
    progress.setWindowTitle(QStringLiteral("Open Recording"));
    // Every window waits: a second load must not start inside this one.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    progress.setMinimumWidth(360);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QElapsedTimer sinceEvents;
    const modem::RecordingOpener opener([&](double fraction, double) {
        if (fraction >= 0) progress.setValue(static_cast<int>(fraction * 1000));
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= EventsEveryMilliseconds) {
            // Before the dialog shows, nothing the user does may reach a window.
            QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                                 : QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
        return !progress.wasCanceled();
    });
    RecordingLoad load;
    load.Outcome = LoadLog(
        store, fields, path.toStdString(), [&load](std::string_view bytes) { load.LogText.append(bytes); }, &opener);
    load.Cancelled = progress.wasCanceled();
    return load;
}

}  // namespace orbilog
