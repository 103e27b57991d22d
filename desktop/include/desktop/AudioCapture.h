#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "desktop/LiveCapture.h"
#include "modem/MonoMix.h"

class QAudioSource;
class QIODevice;

namespace orbilog {

// Samples from an audio input that Qt Multimedia lists (a sound card, or a
// sound server's source) as they arrive, made mono as a recording is
// (modem::MonoMix), on the thread that made it.
class AudioCapture : public QObject, public LiveCapture {
    Q_OBJECT

public:
    AudioCapture(const QAudioDevice& device, QObject* parent = nullptr);
    ~AudioCapture() override;

    // The format asked of the device: its own channels, at 48000 Hz when it
    // offers that, else its own rate (8000 Hz at least, as the demodulator
    // needs), as 16-bit integers, else 32-bit floats, else what the device
    // prefers.
    static QAudioFormat FormatFor(const QAudioDevice& device);
    const QAudioFormat& Format() const { return format_; }

    double SampleRate() const override { return format_.sampleRate(); }
    bool Start(QString& reason) override;
    void Stop() override;

private:
    void ReadArrived();
    void Hand();

    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSource* source_ = nullptr;
    // The source's device, which the source deletes itself when its server
    // goes.
    QPointer<QIODevice> input_;
    std::unique_ptr<modem::MonoMix> mix_;
    std::vector<float> samples_;
};

// Why a capture stopped, in words: "the device was lost", ...
QString AudioProblem(int error);

}  // namespace orbilog
