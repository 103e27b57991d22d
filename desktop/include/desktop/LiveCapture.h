#pragma once

#include <QString>
#include <functional>
#include <span>

namespace orbilog {

// An audio input captured for Listen, whichever way it is reached: samples
// made mono as a recording's are, handed over on the window's thread.
class LiveCapture {
public:
    virtual ~LiveCapture() = default;

    virtual double SampleRate() const = 0;
    // Starts capturing; false, with the reason, when the input refuses.
    virtual bool Start(QString& reason) = 0;
    // Hands over what has arrived, then stops.
    virtual void Stop() = 0;

    // Told with each block of samples.
    std::function<void(std::span<const float> samples)> OnSamples;
    // Told when the input fails while capturing (unplugged, switched off,
    // the server gone), once; the capture has stopped, with what arrived
    // before handed over.
    std::function<void(const QString& reason)> OnFailed;
};

}  // namespace orbilog
