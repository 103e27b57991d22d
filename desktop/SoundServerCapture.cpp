/*
 * Captures audio from a sound-server source on a reader thread and hands mono samples to OnSamples
 * on the object's own thread. Read adds bytes to arrived_ under guard_ and posts one queued
 * Arrived call at a time; Drain then takes the bytes and clears posted_. Drain feeds the bytes
 * through MonoMix. When the source ends or fails, Arrived stops the capture and reports any
 * failure through OnFailed. Stop, which the destructor also runs, joins the thread and flushes
 * what is left in the mix.
 */
#include "desktop/SoundServerCapture.h"

#include <QMetaObject>

namespace orbilog {

SoundServerCapture::SoundServerCapture(std::string source, int channels, QObject* parent)
    : QObject(parent), name_(std::move(source)), channels_(channels) {}

SoundServerCapture::~SoundServerCapture() { Stop(); }

bool SoundServerCapture::Start(QString& reason) {
    // Stopping first joins any running reader, so reader_ is never assigned while a thread is
    // still joinable. Such an assignment would call std::terminate.
    Stop();
    std::string why;
    source_ = modem::OpenSoundServerSource(name_, channels_, why);
    if (!source_) {
        reason = QString::fromStdString(why);
        return false;
    }
    const modem::LiveFormat& format = source_->Format();
    mix_ = std::make_unique<modem::MonoMix>(format.Encoding, format.Channels, format.Rate);
    ended_ = false;
    failure_.clear();
    reader_ = std::thread([this] { Read(); });
    return true;
}

// The order matters. Stopping the source lets a blocked Read return, so join can finish. Drain
// then passes on the last bytes, and Finish passes on what the mix still holds.
void SoundServerCapture::Stop() {
    if (!source_) return;
    source_->Stop();
    reader_.join();
    Drain();
    samples_.clear();
    mix_->Finish(samples_);
    if (!samples_.empty() && OnSamples) OnSamples(samples_);
    source_.reset();
    mix_.reset();
}

// The reader's thread: bytes are gathered, and the window's thread is
// woken once for all that gathered meanwhile.
void SoundServerCapture::Read() {
    std::vector<char> block(16384);
    for (;;) {
        std::string why;
        // A positive count is data. Zero means the source ended, and a negative count means it
        // failed, with the reason in why.
        const std::int64_t got = source_->Read(block.data(), block.size(), why);
        const std::lock_guard<std::mutex> lock(guard_);
        if (got > 0) arrived_.append(block.data(), static_cast<qsizetype>(got));
        if (got <= 0) {
            ended_ = true;
            failure_ = got < 0 ? why : std::string();
        }
        // One queued call covers every block that arrives before Drain clears posted_.
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(this, [this] { Arrived(); }, Qt::QueuedConnection);
        }
        if (got <= 0) return;
    }
}

// On the window's thread: what arrived is handed over; a source that
// failed is stopped, and then told of.
void SoundServerCapture::Arrived() {
    // Drain returns true while the source has not ended. A null source_ means Stop has already
    // run.
    if (Drain() || !source_) return;
    std::string failure;
    {
        const std::lock_guard<std::mutex> lock(guard_);
        failure = failure_;
    }
    // Stop runs first, so OnFailed finds the capture already stopped.
    Stop();
    if (!failure.empty() && OnFailed) OnFailed(QString::fromStdString(failure));
}

bool SoundServerCapture::Drain() {
    QByteArray bytes;
    bool ended;
    {
        const std::lock_guard<std::mutex> lock(guard_);
        bytes.swap(arrived_);
        ended = ended_;
        // Cleared under the lock, so the next block that arrives posts a new Arrived call.
        posted_ = false;
    }
    if (!bytes.isEmpty() && mix_) {
        samples_.clear();
        mix_->TakeBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()), samples_);
        if (!samples_.empty() && OnSamples) OnSamples(samples_);
    }
    return !ended;
}

}  // namespace orbilog
