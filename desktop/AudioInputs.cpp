/*
 * Lists the sound inputs offered for live capture: first Qt's own devices, then the sound server's
 * monitor sources that Qt does not list. It also makes the matching capture object for a chosen
 * input.
 */
#include "desktop/AudioInputs.h"

#include <QMediaDevices>

#include <algorithm>

#include "desktop/AudioCapture.h"
#include "desktop/SoundServerCapture.h"
#include "modem/LiveSources.h"

namespace orbilog {

QList<AudioInput> ListAudioInputs() {
    QList<AudioInput> inputs;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        inputs.push_back({device.description(), device.id(), device, device.maximumChannelCount(), device.isDefault()});
    modem::SoundServerList server;
    std::string reason;
    if (!modem::ListSoundServerSources(server, reason)) return inputs;  // no server: what Qt lists is all
    for (const modem::SoundServerSource& source : server.Sources) {
        const QByteArray id = QByteArray::fromStdString(source.Name);
        const bool listed = std::any_of(inputs.begin(), inputs.end(), [&](const AudioInput& i) { return i.Id == id; });
        if (!source.Monitor || listed) continue;
        // Only monitor sources are added, and a source whose name equals a Qt device id is not
        // listed twice. Such a source is marked default only when Qt listed no device and it is
        // the server's default.
        inputs.push_back({QString::fromStdString(source.Description), id, QAudioDevice(), source.Channels,
                          inputs.isEmpty() && source.Name == server.Default});
    }
    return inputs;
}

LiveCapture* CaptureOf(const AudioInput& input, QObject* parent) {
    // Entries from Qt carry a device. The server's entries have a null device and are captured
    // through the sound server by their id.
    if (!input.Device.isNull()) return new AudioCapture(input.Device, parent);
    return new SoundServerCapture(input.Id.toStdString(), input.Channels, parent);
}

}  // namespace orbilog
