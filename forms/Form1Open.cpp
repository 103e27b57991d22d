// The Open command of the main window.

#include <QDir>
#include <QFile>

#include "Form1.h"

namespace orbilog {

namespace {

const QString LogFilter =
    QStringLiteral("Log Files (*.raw)|*.raw|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// Creates the empty companion file beside the log. The file is created only
// where nothing of its name exists: an existing file is never emptied, and a
// link of that name is not followed. When it cannot be created the load goes
// on all the same.
void CreateCompanionFile(const QString& logPath) {
    QFile companion(logPath + QStringLiteral(".ana"));
    if (companion.open(QIODevice::WriteOnly | QIODevice::NewOnly)) companion.close();
}

}  // namespace

void Form1::MenuFileOpen_Click() {
    CommonDialog1& dialog = *commonDialog1_;
    dialog.SetFileName(QString());
    dialog.SetFilter(LogFilter);
    dialog.SetFilterIndex(1);
    dialog.ShowOpen();

    const QString path = dialog.FileName();
    store_.LogPath = path.toStdString();
    ResetTelemetry(store_);
    fields_.Write(orbilog::Text4(), store_.LogPath);

    LoadOutcome outcome;
    if (!path.isEmpty()) {
        CreateCompanionFile(path);
        // The library takes the name in UTF-8 on every platform.
        outcome = LoadRawLog(store_, fields_, path.toStdString());
    }
    FormDigital->setVisible(true);
    ShowLoadOutcome(path, outcome);
}

void Form1::ShowLoadOutcome(const QString& path, const LoadOutcome& outcome) {
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    switch (outcome.Result) {
    case LoadOutcome::Kind::Complete:
        return;
    case LoadOutcome::Kind::NoFrameHeader:
        text = QStringLiteral("No frame header was found in %1.").arg(file);
        break;
    case LoadOutcome::Kind::Truncated:
        text = QStringLiteral("%1 holds more than 501 frames. Only the first 501 frames were read.").arg(file);
        break;
    case LoadOutcome::Kind::CannotRead:
        text = QStringLiteral("%1 could not be read: %2").arg(file, QString::fromLocal8Bit(outcome.Reason));
        break;
    }
    warn_(text);
}

}  // namespace orbilog
