/*
 * Tells a recording's kind from its first bytes: containers by their signatures at fixed offsets,
 * MPEG audio by an ID3 tag or by parsing frame headers. SniffRecording tries the kinds in a fixed
 * order and calls MpegFrameLength and Id3Size for the MPEG cases; LooksLikeRecording hands it at
 * most the first 4096 bytes.
 */
#include "modem/Sniff.h"

#include <algorithm>
#include <cstring>

namespace orbilog::modem {

// Needs three readable bytes at p and returns 0 for a missing sync pattern or a rejected field.
// Example: MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144*128000/44100 = 417 bytes, 418
// with padding.
std::size_t MpegFrameLength(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1 III, 2 II, 3 I
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static constexpr int Bitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int Rates[3] = {44100, 48000, 32000};
    const int mpeg1 = version == 3 ? 1 : 0;
    // MPEG 2 halves the listed rates and MPEG 2.5 quarters them.
    const int rate = Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = Bitrates[mpeg1 ? 0 : 1][3 - layer][bitrateIndex] * 1000;
    if (layer == 3) return static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
    const int factor = layer == 1 && !mpeg1 ? 72 : 144;
    return static_cast<std::size_t>(factor * bitrate / rate + padding);
}

// Total size of an ID3 tag with its ten-byte header: four size bytes of seven bits each, so
// 0,0,2,1 give 257 and 267 in all, ten more with the footer flag; 0 when it is not a tag or a size
// byte's top bit is set.
std::uint64_t Id3Size(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 10 || std::memcmp(p, "ID3", 3) != 0) return 0;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return 0;
    const std::uint64_t size = std::uint64_t{p[6]} << 21 | std::uint64_t{p[7]} << 14 | std::uint64_t{p[8]} << 7 | p[9];
    return 10 + size + ((p[5] & 0x10) ? 10 : 0);
}

RecordingKind SniffRecording(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto starts = [&](std::size_t at, const char* text) {
        const std::size_t n = std::strlen(text);
        return bytes.size() >= at + n && std::memcmp(p + at, text, n) == 0;
    };
    if ((starts(0, "RIFF") || starts(0, "RF64") || starts(0, "BW64")) && starts(8, "WAVE")) return RecordingKind::Wav;
    if (starts(0, "FORM") && (starts(8, "AIFF") || starts(8, "AIFC"))) return RecordingKind::Aiff;
    if (starts(0, "fLaC")) return RecordingKind::Flac;
    if (starts(0, "OggS")) return RecordingKind::Ogg;
    if (starts(0, "ID3") && Id3Size(bytes) > 0) return RecordingKind::Mp3;
    // MPEG audio without a tag: a frame header, and where the first frame
    // ends, when that lies among the bytes, another; or a first frame that
    // says what follows (an encoder's "Xing", "Info" or "VBRI" header),
    // whatever damage follows it.
    if (bytes.size() >= 4) {
        const std::size_t length = MpegFrameLength(p);
        // One header suffices when the first frame runs past the bytes given; otherwise the next
        // frame must have a valid header, and the || keeps that second read within the bytes.
        if (length >= 4 && (bytes.size() < length + 4 || MpegFrameLength(p + length) > 0)) return RecordingKind::Mp3;
        if (length >= 4) {
            const std::string_view frame = bytes.substr(0, std::min(length, bytes.size()));
            for (const char* mark : {"Xing", "Info", "VBRI"})
                if (frame.find(mark) != std::string_view::npos && frame.find(mark) <= 40) return RecordingKind::Mp3;
        }
    }
    return RecordingKind::None;
}

bool LooksLikeRecording(std::string_view firstBytes) {
    return SniffRecording(firstBytes.substr(0, 4096)) != RecordingKind::None;
}

}  // namespace orbilog::modem
