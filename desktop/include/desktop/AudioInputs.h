#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace orbilog {

class LiveCapture;

// An input Listen can capture: one Qt Multimedia lists (a sound card, a
// sound server's source), or a monitor of a sound server's sink, which it
// does not list and the server's own client library reaches.
struct AudioInput {
    QString Description;  // as shown: "Beacon", "Monitor of SDR"
    QByteArray Id;        // the device's id; the server's name for a monitor
    QAudioDevice Device;  // null for a monitor
    int Channels = 1;
    bool Default = false;
};

// Every input, those of Qt Multimedia first, then the server's monitors.
QList<AudioInput> ListAudioInputs();

// A capture of input, owned by parent.
LiveCapture* CaptureOf(const AudioInput& input, QObject* parent);

}  // namespace orbilog
