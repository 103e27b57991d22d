#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace orbilog::test {

// A PulseAudio server of the test's own, in a private runtime folder, with
// one null sink, "beacon" (48 kHz, one channel), whose monitor source
// "beacon.monitor" captures what is played into it, and the same monitor as
// an input of its own, "beacon_capture" ("Beacon"): Qt Multimedia lists no
// monitor among the audio inputs. This process's sound clients (Qt
// Multimedia's among them, when it is first used after this) talk to it.
// Ended by its process id when destroyed, however the test went.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Ends the server, as when it goes away under its clients.
    void Stop();

    // Why it did not start; empty when it runs.
    const QString& Problem() const { return problem_; }
    // For the programs that play into it (paplay, parec).
    const QProcessEnvironment& Environment() const { return environment_; }

private:
    QTemporaryDir runtime_;
    QProcessEnvironment environment_;
    qint64 pid_ = 0;
    QString problem_;
};

}  // namespace orbilog::test
