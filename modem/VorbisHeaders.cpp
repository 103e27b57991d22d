/*
 * Feeds the file's bytes through libogg's page sync, follows the logical stream of the first whole
 * page, and hands that stream's first three packets to the Vorbis header parser. States owns every
 * library state, so each return, early or not, frees them. The loop takes a page when one is
 * whole; otherwise it reads the next 4096-byte block at the running offset and tries again. A
 * first packet that is not a Vorbis identification header ends the check as passing.
 */
#include "VorbisHeaders.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>

namespace orbilog::modem::detail {
namespace {

// The Vorbis and Ogg states, each cleared however the check ends.
struct States {
    ogg_sync_state Sync;
    ogg_stream_state Stream;
    // Set once Stream is initialised from the first page's serial number; until then Stream holds
    // nothing that the destructor may clear.
    bool StreamMade = false;
    vorbis_info Info;
    vorbis_comment Comment;

    States() {
        ogg_sync_init(&Sync);
        vorbis_info_init(&Info);
        vorbis_comment_init(&Comment);
    }
    ~States() {
        vorbis_comment_clear(&Comment);
        vorbis_info_clear(&Info);
        if (StreamMade) ogg_stream_clear(&Stream);
        ogg_sync_clear(&Sync);
    }
    States(const States&) = delete;
    States& operator=(const States&) = delete;
};

constexpr long ReadBlock = 4096;

}  // namespace

bool CheckVorbisHeaders(ByteInput& input, std::string& reason) {
    States s;
    std::uint64_t at = 0;
    int packets = 0;
    bool firstPage = true;
    const auto malformed = [&reason](const char* why) {
        reason = std::string("cannot be decoded: ") + why;
        return false;
    };
    while (packets < 3) {
        ogg_page page;
        const int out = ogg_sync_pageout(&s.Sync, &page);
        if (out == 0) {
            char* buffer = ogg_sync_buffer(&s.Sync, ReadBlock);
            if (!buffer) return malformed("out of memory");
            const std::int64_t got = input.ReadAt(at, buffer, ReadBlock, reason);
            // ReadAt has already set the reason.
            if (got < 0) return false;
            if (got == 0) return malformed("the file ends before the Vorbis headers do");
            ogg_sync_wrote(&s.Sync, static_cast<long>(got));
            at += static_cast<std::uint64_t>(got);
            continue;
        }
        if (out < 0) continue;  // bytes skipped to the next page
        if (!s.StreamMade) {
            ogg_stream_init(&s.Stream, ogg_page_serialno(&page));
            s.StreamMade = true;
        }
        // Pages of other logical streams, as in a multiplexed file, are passed over.
        if (ogg_page_serialno(&page) != s.Stream.serialno) continue;
        if (ogg_stream_pagein(&s.Stream, &page) != 0) return malformed("a damaged page among the Vorbis headers");
        ogg_packet packet;
        for (int got; packets < 3 && (got = ogg_stream_packetout(&s.Stream, &packet)) != 0;) {
            if (got < 0) return malformed("a page missing among the Vorbis headers");
            if (packets == 0) {
                // Not a Vorbis stream: it passes here unchecked.
                if (packet.bytes < 7 || std::memcmp(packet.packet, "\x01vorbis", 7) != 0) return true;
                if (!packet.b_o_s) return malformed("the Vorbis stream does not begin as one");
            }
            if (vorbis_synthesis_headerin(&s.Info, &s.Comment, &packet) < 0)
                return malformed("a Vorbis header does not hold");
            ++packets;
            // Runs once, right after the identification header: another packet already waiting on
            // that first page fails the file.
            if (firstPage && ogg_stream_packetpeek(&s.Stream, nullptr) != 0)
                return malformed("the first Vorbis page holds more than its header");
            firstPage = false;
        }
    }
    return true;
}

}  // namespace orbilog::modem::detail
