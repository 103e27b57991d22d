/*
 * Turns a load outcome into the warning text shown to the user, or an empty string when the log
 * was read completely.
 */
#include "desktop/LoadOutcomeText.h"

#include <QDir>
#include <QFileInfo>

namespace orbilog {

QString LoadOutcomeText(const QString& path, const LoadOutcome& outcome, bool recording) {
    const QString file = QDir::toNativeSeparators(path);
    switch (outcome.Result) {
    case LoadOutcome::Kind::Complete:
        return {};
    case LoadOutcome::Kind::NoFrameHeader:
        // An empty file is named as such rather than reported as having no header.
        if (QFileInfo(path).size() == 0) return QStringLiteral("The file is empty: %1").arg(file);
        if (recording) return QStringLiteral("No beacon was found in the recording %1.").arg(file);
        return QStringLiteral("No frame header was found in %1.").arg(file);
    case LoadOutcome::Kind::Truncated:
        // A recording cut short (an Ogg or MP3 that ends before its header
        // says) was demodulated as far as it goes.
        if (!outcome.Reason.empty())
            return QStringLiteral("%1: %2. What it holds was read.").arg(file, QString::fromStdString(outcome.Reason));
        // Both %2 take FrameCapacity, so the one number shows twice.
        return QStringLiteral("%1 holds more than %2 frames. Only the first %2 frames were read.")
            .arg(file)
            .arg(FrameCapacity);
    case LoadOutcome::Kind::CannotRead:
        return QStringLiteral("%1 could not be read: %2").arg(file, QString::fromLocal8Bit(outcome.Reason));
    }
    // Reached only by a Result value outside the four cases above.
    return {};
}

}  // namespace orbilog
