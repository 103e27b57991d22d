#include "LogInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orbilog::cli {
namespace {

LoadOutcome LoadStandardInput(TelemetryStore& store, StatusFields& fields,
                              const std::function<void(std::string_view)>& seen) {
    RawLogParser parser(store, fields);
    fields.SetBusy(true);
    constexpr std::size_t BlockSize = 1 << 16;
    const std::unique_ptr<char[]> block(new char[BlockSize]);
    bool feeding = true;
    // After a 502nd frame header nothing more is decoded; the rest is still
    // read when its bytes are wanted.
    while (feeding || seen) {
        const std::size_t got = std::fread(block.get(), 1, BlockSize, stdin);
        if (got > 0) {
            const std::string_view bytes(block.get(), got);
            if (seen) seen(bytes);
            if (feeding) feeding = parser.Feed(bytes);
        }
        if (got < BlockSize) {
            if (std::ferror(stdin)) {
                LoadOutcome failed;
                failed.Result = LoadOutcome::Kind::CannotRead;
                failed.Reason = errno != 0 ? std::strerror(errno) : "read error";
                parser.Abandon();
                fields.SetBusy(false);
                return failed;
            }
            break;
        }
    }
    const LoadOutcome outcome = parser.Finish();
    fields.SetBusy(false);
    return outcome;
}

}  // namespace

LoadOutcome LoadLog(TelemetryStore& store, StatusFields& fields, const std::string& path,
                    const std::function<void(std::string_view)>& seen) {
    if (path == StandardInputName) return LoadStandardInput(store, fields, seen);
    return LoadRawLog(store, fields, path);
}

}  // namespace orbilog::cli
