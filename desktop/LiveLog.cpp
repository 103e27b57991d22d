/*
 * Writes a log file of the lines that a demodulator makes from pushed audio samples, and can keep
 * the audio beside it. Create picks a free name and opens the file so that no existing file is
 * overwritten, then may attach an audio keeper. Push gives samples to the keeper and the
 * demodulator. The demodulator's line callback calls Write, which flushes each line. Finish ends
 * the demodulator, closes the files and reports the first error; after it, Push does nothing.
 */
#include "desktop/LiveLog.h"

#include <QDateTime>
#include <QDir>

namespace orbilog {

LiveLog::LiveLog(const QString& path, double sampleRate) : file_(path), demod_(sampleRate) {
    demod_.OnLine([this](std::string_view line) { Write(line); });
}

QString LiveLog::LogName(const QDateTime& utc) {
    // Digits only, the same in every locale.
    return QStringLiteral("uo11-%1.raw").arg(utc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

std::unique_ptr<LiveLog> LiveLog::Create(const QString& folder, const QDateTime& utc, double sampleRate,
                                         QString& reason, bool keepAudio) {
    const QString name = LogName(utc);
    // The name without its four-character ".raw", for the numbered copies: "uo11-X.raw" gives the
    // stem "uo11-X", and copy 2 is "uo11-X-2.raw".
    const QString stem = name.chopped(4);
    for (int copy = 1; copy < 100; ++copy) {
        const QString path =
            QDir(folder).filePath(copy == 1 ? name : QStringLiteral("%1-%2.raw").arg(stem).arg(copy));
        std::unique_ptr<LiveLog> log(new LiveLog(path, sampleRate));
        // NewOnly fails when the name already exists, so the loop moves on to the next copy and
        // never overwrites an earlier log.
        if (log->file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (!keepAudio) return log;
            const QString audio = path.chopped(4) + QStringLiteral(".flac");
            std::string why;
            log->keeper_ = modem::AudioKeeper::Create(QFile::encodeName(audio).toStdString(), sampleRate, why);
            if (log->keeper_) {
                log->audioPath_ = audio;
                return log;
            }
            // The log is removed so that a failed audio file leaves no empty log behind.
            log->file_.remove();
            if (QFile::exists(audio)) continue;  // a name taken by the audio of another
            reason = QStringLiteral("%1 could not be created: %2")
                         .arg(QDir::toNativeSeparators(audio), QString::fromLocal8Bit(why.c_str()));
            return nullptr;
        }
        // The open failed on a name that is free, so a higher copy number would fail too.
        if (!QFile::exists(path)) {  // not a name taken: the folder refuses
            reason = QStringLiteral("%1 could not be created: %2").arg(QDir::toNativeSeparators(path), log->file_.errorString());
            return nullptr;
        }
    }
    reason = QStringLiteral("%1 holds too many logs begun in the same second").arg(QDir::toNativeSeparators(folder));
    return nullptr;
}

void LiveLog::Push(std::span<const float> samples) {
    if (finished_) return;
    if (keeper_) keeper_->Write(samples);
    demod_.Push(samples);
}

bool LiveLog::Finish() {
    // A second call does no work again and gives the same answer.
    if (finished_) return error_.isEmpty();
    // The demodulator ends before the file closes, so the last lines it gives out still pass
    // through Write.
    demod_.Finish();
    finished_ = true;
    file_.close();
    // Only the first error is kept; a write error from Write is not replaced by a later one.
    if (error_.isEmpty() && file_.error() != QFileDevice::NoError) error_ = file_.errorString();
    if (keeper_ && !keeper_->Finish() && error_.isEmpty())
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(audioPath_),
                                               QString::fromLocal8Bit(keeper_->Error().c_str()));
    return error_.isEmpty();
}

// Each line goes to the system at once: the window following the file reads
// it from there, and a crash of the program loses none of it.
void LiveLog::Write(std::string_view line) {
    if (!error_.isEmpty()) return;
    if (file_.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size()) ||
        !file_.flush())
        error_ = file_.errorString();
}

}  // namespace orbilog
