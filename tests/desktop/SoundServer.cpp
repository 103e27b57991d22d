#include "SoundServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

namespace orbilog::test {

namespace {

// Gone, or a zombie that no init has reaped yet.
bool Alive(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray fields = stat.readAll();
    const qsizetype end = fields.lastIndexOf(')');  // the state follows the command's name
    return end < 0 || fields.mid(end + 2, 1) != "Z";
}

}  // namespace

SoundServer::SoundServer() : environment_(QProcessEnvironment::systemEnvironment()) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        problem_ = QStringLiteral("pulseaudio is not installed (bash scripts/deps.sh --test)");
        return;
    }
    // Nothing of the user's own sound server or settings is touched.
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment_.insert(QStringLiteral("HOME"), runtime_.path());
    environment_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime_.filePath("pulse/native"));
    QProcess server;
    server.setProcessEnvironment(environment_);
    server.setProcessChannelMode(QProcess::MergedChannels);
    // As root it warns that it is not meant to run so, and runs. The sink
    // does not rewind: one that mixes a new stream into what it already
    // rendered hands a recorder of its monitor only what follows.
    server.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                  QStringLiteral("--load=module-null-sink sink_name=beacon rate=48000 channels=1 norewinds=1"),
                  QStringLiteral("--load=module-remap-source master=beacon.monitor source_name=beacon_capture "
                                 "source_properties=device.description=Beacon")});
    if (!server.waitForFinished(30000) || server.exitCode() != 0) {
        problem_ = QStringLiteral("pulseaudio did not start: ") + QString::fromLocal8Bit(server.readAll()).trimmed();
        server.kill();
        return;
    }
    QFile pidFile(runtime_.filePath(QStringLiteral("pulse/pid")));
    if (pidFile.open(QIODevice::ReadOnly)) pid_ = pidFile.readAll().trimmed().toLongLong();
    if (pid_ <= 0) {
        problem_ = QStringLiteral("pulseaudio started but left no process id");
        return;
    }
    // Should the test die before its end, the server goes all the same.
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("sh"));
    watchdog.setArguments({QStringLiteral("-c"),
                           QStringLiteral("while kill -0 $0 2>/dev/null; do sleep 1; done; kill $1 2>/dev/null"),
                           QString::number(QCoreApplication::applicationPid()), QString::number(pid_)});
    watchdog.setStandardOutputFile(QProcess::nullDevice());  // the test's runner waits for none of its output
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    watchdog.startDetached();
    for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_SERVER"})
        qputenv(name, environment_.value(QString::fromLatin1(name)).toLocal8Bit());
}

SoundServer::~SoundServer() { Stop(); }

void SoundServer::Stop() {
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    const QDeadlineTimer deadline(5000);
    while (Alive(pid_) && !deadline.hasExpired()) QThread::msleep(20);
    if (Alive(pid_)) ::kill(static_cast<pid_t>(pid_), SIGKILL);
    pid_ = 0;
}

}  // namespace orbilog::test
