#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>
#include <functional>
#include <span>
#include <vector>

class QAudioSource;
class QIODevice;

namespace orbilog {

// Samples from an audio input (a sound card, or a sound server's source) as
// they arrive, one channel, full scale -1 to 1, on the thread that made it.
class AudioCapture : public QObject {
    Q_OBJECT

public:
    AudioCapture(const QAudioDevice& device, QObject* parent = nullptr);
    ~AudioCapture() override;

    // The format asked of the device: one channel when it offers that, at
    // 48000 Hz when it offers that, else its own rate (8000 Hz at least, as
    // the demodulator needs), as 16-bit integers, else 32-bit floats, else
    // what the device prefers.
    static QAudioFormat FormatFor(const QAudioDevice& device);
    const QAudioFormat& Format() const { return format_; }

    // Starts capturing; false, with the reason, when the device refuses.
    bool Start(QString& reason);
    // Hands over what has arrived, then stops.
    void Stop();

    // Told with each block of samples.
    std::function<void(std::span<const float> samples)> OnSamples;
    // Told when the device fails while capturing (unplugged, the server
    // gone); the capture has stopped.
    std::function<void(const QString& reason)> OnFailed;

private:
    void ReadArrived();

    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSource* source_ = nullptr;
    QIODevice* input_ = nullptr;
    QByteArray pending_;  // bytes of a frame not yet whole
    std::vector<float> samples_;
};

// Why a capture stopped, in words: "the device was lost", ...
QString AudioProblem(int error);

}  // namespace orbilog
