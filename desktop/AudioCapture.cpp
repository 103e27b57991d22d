#include "desktop/AudioCapture.h"

#include <QAudioSource>
#include <QIODevice>
#include <cstdint>
#include <cstring>

#include "modem/Demodulator.h"

namespace orbilog {

namespace {

// The sound server's buffer: a second, so that a window busy for a moment
// (a recording opened meanwhile) loses nothing.
constexpr qint64 BufferMicroseconds = 1000000;
constexpr int WantedRate = 48000;

}  // namespace

QString AudioProblem(int error) {
    switch (static_cast<QAudio::Error>(error)) {
        case QAudio::NoError: return {};
        case QAudio::OpenError: return QStringLiteral("the audio input could not be opened");
        case QAudio::IOError: return QStringLiteral("the audio input could not be read");
        case QAudio::UnderrunError: return QStringLiteral("the audio input gave no data");
        case QAudio::FatalError: return QStringLiteral("the audio input is no longer there");
    }
    return QStringLiteral("the audio input failed");
}

AudioCapture::AudioCapture(const QAudioDevice& device, QObject* parent)
    : QObject(parent), device_(device), format_(FormatFor(device)) {}

AudioCapture::~AudioCapture() { Stop(); }

QAudioFormat AudioCapture::FormatFor(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    if (device.minimumChannelCount() <= 1) format.setChannelCount(1);
    const int lowest = static_cast<int>(modem::LowestSampleRate);
    if (device.minimumSampleRate() <= WantedRate && device.maximumSampleRate() >= WantedRate)
        format.setSampleRate(WantedRate);
    else if (format.sampleRate() < lowest)
        format.setSampleRate(device.maximumSampleRate());
    const QList<QAudioFormat::SampleFormat> offered = device.supportedSampleFormats();
    if (offered.contains(QAudioFormat::Int16))
        format.setSampleFormat(QAudioFormat::Int16);
    else if (offered.contains(QAudioFormat::Float))
        format.setSampleFormat(QAudioFormat::Float);
    return format;
}

bool AudioCapture::Start(QString& reason) {
    Stop();
    if (!format_.isValid() || format_.sampleRate() < static_cast<int>(modem::LowestSampleRate)) {
        reason = QStringLiteral("%1 offers no format the demodulator can take").arg(device_.description());
        return false;
    }
    source_ = new QAudioSource(device_, format_, this);
    source_->setBufferSize(static_cast<qsizetype>(format_.bytesForDuration(BufferMicroseconds)));
    input_ = source_->start();
    if (!input_ || source_->error() != QAudio::NoError) {
        reason = AudioProblem(source_->error());
        delete source_;
        source_ = nullptr;
        input_ = nullptr;
        return false;
    }
    connect(input_, &QIODevice::readyRead, this, [this] { ReadArrived(); });
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state != QAudio::StoppedState || !source_ || source_->error() == QAudio::NoError) return;
        const QString why = AudioProblem(source_->error());
        Stop();
        if (OnFailed) OnFailed(why);
    });
    return true;
}

void AudioCapture::Stop() {
    if (!source_) return;
    ReadArrived();
    QAudioSource* source = source_;
    source_ = nullptr;
    input_ = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    pending_.clear();
}

// Whole frames become samples, the mean of their channels.
void AudioCapture::ReadArrived() {
    if (!input_) return;
    pending_.append(input_->readAll());
    const int frameBytes = format_.bytesPerFrame();
    const int channels = format_.channelCount();
    const int sampleBytes = format_.bytesPerSample();
    if (frameBytes <= 0 || channels <= 0) return;
    const qsizetype frames = pending_.size() / frameBytes;
    if (frames == 0) return;
    samples_.resize(static_cast<std::size_t>(frames));
    const char* data = pending_.constData();
    // 16-bit samples over 32768, as recordings are read: the same sound
    // gives the same log, live or from a file.
    const bool int16 = format_.sampleFormat() == QAudioFormat::Int16;
    const auto value = [&](const char* sample) {
        if (!int16) return format_.normalizedSampleValue(sample);
        std::int16_t v;
        std::memcpy(&v, sample, sizeof v);
        return static_cast<float>(v) / 32768.0f;
    };
    for (qsizetype i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += value(data + i * frameBytes + c * sampleBytes);
        samples_[static_cast<std::size_t>(i)] = sum / static_cast<float>(channels);
    }
    pending_.remove(0, frames * frameBytes);
    if (OnSamples) OnSamples(samples_);
}

}  // namespace orbilog
