#pragma once

// What a file is, told from its first bytes: the recordings the demodulator
// reads. Plain C++ of its own, so that a program can tell a recording from a
// log without loading the libraries that read sound.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbilog::modem {

enum class RecordingKind { None, Wav, Aiff, Flac, Ogg, Mp3 };

// What the first bytes of a file (up to 4 KiB are looked at) say it is:
// RIFF/WAVE, RF64, AIFF, fLaC, OggS, an ID3 tag or MPEG audio frames.
RecordingKind SniffRecording(std::string_view firstBytes);

// True when the first bytes are those of a recording that can be demodulated.
bool LooksLikeRecording(std::string_view firstBytes);

// The length of the MPEG audio frame whose header is at p (four bytes
// readable); 0 when they are no frame header.
std::size_t MpegFrameLength(const unsigned char* p);

// The size of an ID3v2 tag at the start of bytes, footer included; 0 when none.
std::uint64_t Id3Size(std::string_view bytes);

}  // namespace orbilog::modem
