#include "RecordingFixtures.h"

#include <QtTest>

#include "BeaconSim.h"
#include "WindowTestSupport.h"

namespace orbilog::test {

QString SampleRecording(const QTemporaryDir& folder, const QString& name, double leadSeconds) {
    const QByteArray log = FileBytes(QStringLiteral(ORBILOG_SAMPLES_DIR "/uo11-sample.raw"));
    modem::sim::BeaconOptions beacon;
    beacon.LeadSeconds = leadSeconds;
    const std::vector<float> audio = modem::sim::ModulateBeacon(log.toStdString(), beacon);
    const QString path = folder.filePath(name);
    std::string reason;
    if (!modem::sim::WriteRecording(QFile::encodeName(path).toStdString(), audio, 48000, modem::sim::FileForm::Wav16,
                                    reason))
        qFatal("cannot write %s: %s", qPrintable(path), reason.c_str());
    return path;
}

}  // namespace orbilog::test
