#pragma once

// Audio that arrives live, as the raw bytes of its samples: a sound
// server's source (PulseAudio, or PipeWire through its PulseAudio side),
// monitors of its sinks included, which is how an SDR program's audio
// reaches a decoder; and datagrams of signed 16-bit mono samples at
// 48000 Hz, which SDR receivers send to a decoder (usually on port 7355).
//
//   orbilog::modem::SoundServerList list;
//   if (orbilog::modem::ListSoundServerSources(list, reason)) ...
//   auto capture = orbilog::modem::OpenSoundServerSource("beacon.monitor", 1, reason);
//   capture->Read(buffer, size, reason);  // 0 once Stop() was called
//
// Each is a ByteSource whose Read waits for the next bytes; Stop, from any
// thread, ends it: the Read waiting and every later one give 0, as at the
// end of a file. A source that fails (the server gone, the source removed)
// gives -1 with the reason.

#include <memory>
#include <string>
#include <vector>

#include "modem/MonoMix.h"
#include "telemetry/LogRoad.h"

namespace orbilog::modem {

// What a live source delivers; the bytes of Read are frames of this.
struct LiveFormat {
    double Rate = 48000;
    int Channels = 1;
    SampleEncoding Encoding = SampleEncoding::S16;
};

class LiveSource : public ByteSource {
public:
    virtual const LiveFormat& Format() const = 0;
    // Thread-safe; Read gives 0 from now on.
    virtual void Stop() = 0;
};

struct SoundServerSource {
    std::string Name;         // "beacon.monitor"
    std::string Description;  // "Monitor of Beacon"
    bool Monitor = false;     // the monitor of a sink
    int Channels = 1;
};

struct SoundServerList {
    std::vector<SoundServerSource> Sources;
    std::string Default;  // the name of the default source
};

// The sources of the sound server this process's environment names; false,
// with the reason, when none answers. Never starts a server.
bool ListSoundServerSources(SoundServerList& list, std::string& reason);

// A capture of the source named (empty: the default source) with its
// channels (at most 8), signed 16-bit at 48000 Hz; null with the reason
// when it cannot be opened.
std::unique_ptr<LiveSource> OpenSoundServerSource(const std::string& name, int channels, std::string& reason);

// Datagrams to address (an IPv4 address such as 127.0.0.1) and port, each
// signed 16-bit little-endian mono samples at 48000 Hz; null with the
// reason when the socket cannot be bound.
std::unique_ptr<LiveSource> OpenDatagramSource(const std::string& address, int port, std::string& reason);

}  // namespace orbilog::modem
