#pragma once

#include <QString>
#include <QTemporaryDir>

namespace orbilog::test {

// The sample log as the beacon sends it, through a clean channel, written as
// a 16-bit 48 kHz WAV recording named name in the folder, after leadSeconds
// of the beacon's idle; its full path. Demodulated, it gives the sample log
// back byte for byte.
QString SampleRecording(const QTemporaryDir& folder, const QString& name, double leadSeconds = 0.4);

}  // namespace orbilog::test

namespace orbilog::test {

// Seconds of white noise and no beacon, written as a 16-bit 48 kHz WAV
// recording named name in the folder; its full path.
QString NoiseRecording(const QTemporaryDir& folder, const QString& name, double seconds);

}  // namespace orbilog::test
