#pragma once

#include <string>

#include "AudioInput.h"

namespace orbilog::modem::detail {

// Reads the three headers of an Ogg Vorbis stream as libsndfile will, and
// refuses the file when they do not hold. libsndfile loses the Vorbis
// library's setup (5,784 bytes) on each file whose headers fail it, which
// builds up in the window, where many recordings are opened in one process;
// here the setup is freed whatever the headers hold, and libsndfile only
// sees headers that open. True for a stream that is not Vorbis (Opus, FLAC).
bool CheckVorbisHeaders(ByteInput& input, std::string& reason);

}  // namespace orbilog::modem::detail
