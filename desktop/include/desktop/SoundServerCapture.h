#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/LiveCapture.h"
#include "modem/LiveSources.h"
#include "modem/MonoMix.h"

namespace orbilog {

// A source of the sound server read through its own client library, on a
// thread of its own: the monitors of its sinks, which Qt Multimedia does
// not list, are where an SDR program's audio arrives.
class SoundServerCapture : public QObject, public LiveCapture {
    Q_OBJECT

public:
    SoundServerCapture(std::string source, int channels, QObject* parent = nullptr);
    ~SoundServerCapture() override;

    double SampleRate() const override { return 48000; }
    bool Start(QString& reason) override;
    void Stop() override;

private:
    void Read();
    void Arrived();
    // Hands over what the reading thread left; false when it ended.
    bool Drain();

    std::string name_;
    int channels_;
    std::unique_ptr<modem::LiveSource> source_;
    std::unique_ptr<modem::MonoMix> mix_;
    std::thread reader_;
    std::mutex guard_;  // over what follows, shared with the reader
    QByteArray arrived_;
    std::string failure_;
    bool ended_ = false;
    bool posted_ = false;
    std::vector<float> samples_;
};

}  // namespace orbilog
