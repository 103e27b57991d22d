/*
 * Writes mono test recordings as 16-bit WAV files at 48000 samples per second into a temporary
 * folder and gives back their full paths. One recording carries the sample log passed through the
 * beacon simulator's modulator, the other seeded Gaussian noise. Both are written through
 * WriteRecording, and a failed write ends the run with qFatal, so a returned path always names a
 * written file.
 */
#include "RecordingFixtures.h"

#include <QtTest>
#include <algorithm>
#include <random>

#include "BeaconSim.h"
#include "WindowTestSupport.h"

namespace orbilog::test {

QString SampleRecording(const QTemporaryDir& folder, const QString& name, double leadSeconds) {
    // The sample log's bytes come from the samples folder fixed when the tests were built.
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

QString NoiseRecording(const QTemporaryDir& folder, const QString& name, double seconds) {
    // The fixed seed 11 makes every run write the same noise.
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    // The sample count is seconds times 48000, truncated; for example, 1.5 seconds gives 72000
    // samples.
    std::vector<float> audio(static_cast<std::size_t>(seconds * 48000));
    // With a standard deviation of 0.2, the clamp to [-1, 1] only trims draws beyond five
    // deviations.
    for (float& sample : audio) sample = std::clamp(noise(random), -1.0f, 1.0f);
    const QString path = folder.filePath(name);
    std::string reason;
    if (!modem::sim::WriteRecording(QFile::encodeName(path).toStdString(), audio, 48000, modem::sim::FileForm::Wav16,
                                    reason))
        qFatal("cannot write %s: %s", qPrintable(path), reason.c_str());
    return path;
}

}  // namespace orbilog::test
