// The whole load on arbitrary bytes: read from a file by LoadRawLog, and fed
// in pieces of varying size to a parser whose sink wants only last texts.
// Both must leave the same store and the same last texts, within bounds.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"

using namespace orbilog;
using namespace orbilog::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const auto fromFile = std::make_unique<TelemetryStore>();
    static const auto fromPieces = std::make_unique<TelemetryStore>();

    // From a file: an in-memory one, so that no disk is touched.
    const int fd = ::memfd_create("orbilog-fuzz.raw", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        FUZZ_CHECK(wrote > 0);
        done += static_cast<std::size_t>(wrote);
    }
    ResetTelemetry(*fromFile);
    fromFile->DigitalWords = {};
    CheckingFields fileFields(*fromFile, true);
    const LoadOutcome outcome = LoadRawLog(*fromFile, fileFields, "/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    FUZZ_CHECK(outcome.Result != LoadOutcome::Kind::CannotRead);
    FUZZ_CHECK(fileFields.busyChanges == (std::vector<bool>{true, false}));
    FUZZ_CHECK(!fileFields.writes.empty() && fileFields.writes.back().first == "Text3(3)");
    CheckStore(*fromFile);

    // From memory, in pieces whose sizes the input's own bytes choose.
    ResetTelemetry(*fromPieces);
    fromPieces->DigitalWords = {};
    fromPieces->CurrentFrame = 77;
    CheckingFields pieceFields(*fromPieces, false);
    LoadOutcome pieced;
    {
        RawLogParser parser(*fromPieces, pieceFields);
        std::size_t at = 0;
        for (std::size_t step = 0; at < size; ++step) {
            const std::size_t piece = 1 + (data[step % size] * 7u + step) % 97u;
            if (!parser.Feed(bytes.substr(at, piece))) break;
            at += piece;
        }
        pieced = parser.Finish();
    }
    CheckStore(*fromPieces);

    FUZZ_CHECK(pieced.Result == outcome.Result);
    FUZZ_CHECK(fromPieces->CurrentFrame == fromFile->CurrentFrame);
    FUZZ_CHECK(fromPieces->GoodValueCount == fromFile->GoodValueCount);
    FUZZ_CHECK(fromPieces->BadValueCount == fromFile->BadValueCount);
    FUZZ_CHECK(fromPieces->FrameLabels == fromFile->FrameLabels);
    FUZZ_CHECK(fromPieces->DigitalWords == fromFile->DigitalWords);
    FUZZ_CHECK(std::memcmp(fromPieces->FrameRecords.data(), fromFile->FrameRecords.data(),
                           sizeof fromFile->FrameRecords) == 0);
    FUZZ_CHECK(pieceFields.last == fileFields.last);
    if (outcome.Result == LoadOutcome::Kind::Truncated) FUZZ_CHECK(fromFile->CurrentFrame == FrameCapacity - 1);
    return 0;
}
