#pragma once

#include <QFile>
#include <QString>
#include <memory>
#include <span>

#include "modem/AudioKeeper.h"
#include "modem/Demodulator.h"

class QDateTime;

namespace orbilog {

// The log of a pass as it comes in: the sound card's samples demodulated,
// each line written to the file and handed to the system the moment it is
// complete, so that following the file shows it at once, and nothing
// written is lost when the program ends. The audio may be kept beside it,
// as a FLAC file of the same name.
class LiveLog {
public:
    // Creates a new log in folder for audio at the sample rate, named by the
    // moment (UTC) as LogName gives it, with "-2", "-3", ... added when a
    // file of that name exists; never replaces a file. Null, with the
    // reason, when it cannot be created. With keepAudio, the audio goes to
    // "uo11-20260412-093012.flac" beside "uo11-20260412-093012.raw".
    static std::unique_ptr<LiveLog> Create(const QString& folder, const QDateTime& utc, double sampleRate,
                                           QString& reason, bool keepAudio = false);
    // "uo11-20260412-093012.raw" for a log begun then.
    static QString LogName(const QDateTime& utc);

    // Demodulates the next samples, writing the lines they complete.
    void Push(std::span<const float> samples);
    // The end of the audio: the demodulator's last lines written, the file
    // closed. False when any write failed; Error says why.
    bool Finish();

    QString Path() const { return file_.fileName(); }
    // The FLAC kept beside the log; empty when the audio is not kept.
    QString AudioPath() const { return audioPath_; }
    // Why a write failed; empty while every write succeeded.
    QString Error() const { return error_; }
    const modem::DemodStatistics& Statistics() const { return demod_.Statistics(); }

private:
    LiveLog(const QString& path, double sampleRate);
    void Write(std::string_view line);

    QFile file_;
    modem::Demodulator demod_;
    std::unique_ptr<modem::AudioKeeper> keeper_;
    QString audioPath_;
    QString error_;
    bool finished_ = false;
};

}  // namespace orbilog
