/*
 * Captures live sound from a Qt audio input and turns it into mono samples for the demodulator.
 * FormatFor picks a format the device offers. Start opens a QAudioSource with a one-second buffer
 * and a MonoMix for that format, and each readyRead hands the mixed samples to OnSamples. Stop
 * drains what is left, flushes the mix and tears down the source. A failure reported by the source
 * stops the capture and reaches OnFailed afterwards through a queued call.
 */
#include "desktop/AudioCapture.h"

#include <QAudioSource>
#include <QIODevice>
#include <algorithm>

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
    // An error value outside the listed ones gets this general reason.
    return QStringLiteral("the audio input failed");
}

AudioCapture::AudioCapture(const QAudioDevice& device, QObject* parent)
    : QObject(parent), device_(device), format_(FormatFor(device)) {}

AudioCapture::~AudioCapture() { Stop(); }

QAudioFormat AudioCapture::FormatFor(const QAudioDevice& device) {
    QAudioFormat format = device.preferredFormat();
    // The channel count is clamped to the device's range, with each bound raised to at least 1.
    // For example, a preferred 2 on a device reporting 1..1 gives 1, and a device reporting 0..0
    // also gives 1.
    format.setChannelCount(std::clamp(format.channelCount(), std::max(device.minimumChannelCount(), 1),
                                      std::max(device.maximumChannelCount(), 1)));
    const int lowest = static_cast<int>(modem::LowestSampleRate);
    // The rate is 48000 Hz when the device accepts it. Otherwise a preferred rate below the
    // demodulator's lowest is replaced by the device's highest, and any other preferred rate is
    // kept.
    if (device.minimumSampleRate() <= WantedRate && device.maximumSampleRate() >= WantedRate)
        format.setSampleRate(WantedRate);
    else if (format.sampleRate() < lowest)
        format.setSampleRate(device.maximumSampleRate());
    const QList<QAudioFormat::SampleFormat> offered = device.supportedSampleFormats();
    // 16-bit integers are taken first, then float; if neither is offered, the preferred sample
    // format is kept.
    if (offered.contains(QAudioFormat::Int16))
        format.setSampleFormat(QAudioFormat::Int16);
    else if (offered.contains(QAudioFormat::Float))
        format.setSampleFormat(QAudioFormat::Float);
    return format;
}

bool AudioCapture::Start(QString& reason) {
    // Calling Start on a running capture first ends the old one.
    Stop();
    // Nothing is opened when the format is invalid, its rate is below the demodulator's lowest, or
    // its sample format is unknown.
    if (!format_.isValid() || format_.sampleRate() < static_cast<int>(modem::LowestSampleRate) ||
        format_.sampleFormat() == QAudioFormat::Unknown) {
        reason = QStringLiteral("%1 offers no format the demodulator can take").arg(device_.description());
        return false;
    }
    source_ = new QAudioSource(device_, format_, this);
    // The buffer holds one second of this format in bytes: 48000 Hz with 2 channels of 16 bits
    // gives 192000.
    source_->setBufferSize(static_cast<qsizetype>(format_.bytesForDuration(BufferMicroseconds)));
    input_ = source_->start();
    if (!input_ || source_->error() != QAudio::NoError) {
        reason = AudioProblem(source_->error());
        delete source_;
        source_ = nullptr;
        input_ = nullptr;
        return false;
    }
    const auto encoding = [](QAudioFormat::SampleFormat f) {
        switch (f) {
            case QAudioFormat::UInt8: return modem::SampleEncoding::U8;
            case QAudioFormat::Int16: return modem::SampleEncoding::S16;
            case QAudioFormat::Int32: return modem::SampleEncoding::S32;
            // Float, and any other format not listed, is read as 32-bit float; Unknown was already
            // refused above.
            default: return modem::SampleEncoding::F32;
        }
    };
    mix_ = std::make_unique<modem::MonoMix>(encoding(format_.sampleFormat()), format_.channelCount(),
                                            format_.sampleRate());
    connect(input_, &QIODevice::readyRead, this, [this] { ReadArrived(); });
    // The source tells of its failure from within itself: it is stopped
    // here, and told of once this has returned, so that whoever is told
    // may delete everything.
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // Only a stop with an error counts as a failure. A stop that happens after Stop has
        // cleared source_ is ignored.
        if (state != QAudio::StoppedState || !source_ || source_->error() == QAudio::NoError) return;
        const QString why = AudioProblem(source_->error());
        Stop();
        QMetaObject::invokeMethod(this, [this, why] {
            if (OnFailed) OnFailed(why);
        }, Qt::QueuedConnection);
    });
    return true;
}

void AudioCapture::Stop() {
    if (!source_) return;
    // Bytes still waiting are read before the mix is finished, so the last samples reach
    // OnSamples.
    ReadArrived();
    if (mix_) {
        samples_.clear();
        // Finish gives whatever the mix still holds, and it is handed on like any other batch.
        mix_->Finish(samples_);
        Hand();
        mix_.reset();
    }
    QAudioSource* source = source_;
    // source_ is cleared and the signals disconnected before stop(), so the stateChanged handler
    // does not react to this stop. The source is deleted later because Stop may be running inside
    // one of its own signals.
    source_ = nullptr;
    if (input_) input_->disconnect(this);
    input_ = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
}

void AudioCapture::ReadArrived() {
    if (!input_ || !mix_) return;
    const QByteArray bytes = input_->readAll();
    // samples_ is reused: it is cleared before each batch, handed on, and then overwritten by the
    // next batch.
    samples_.clear();
    mix_->TakeBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()), samples_);
    Hand();
}

void AudioCapture::Hand() {
    // Empty batches are skipped, and so is every batch while OnSamples is unset.
    if (!samples_.empty() && OnSamples) OnSamples(samples_);
}

}  // namespace orbilog
