// Built without the sound server's client library: no sources to list.

#include "modem/LiveSources.h"

namespace orbilog::modem {

bool ListSoundServerSources(SoundServerList& list, std::string& reason) {
    list = {};
    reason = "built without PulseAudio";
    return false;
}

std::unique_ptr<LiveSource> OpenSoundServerSource(const std::string&, int, std::string& reason) {
    reason = "built without PulseAudio";
    return nullptr;
}

}  // namespace orbilog::modem
