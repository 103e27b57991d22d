#include "LogInput.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orbilog::cli {
namespace {

// Feeds the parser from an open stream until its end. Blocks are sized to the
// file when it is small.
LoadOutcome LoadStream(TelemetryStore& store, StatusFields& fields, std::FILE* stream, std::size_t blockSize,
                       const std::function<void(std::string_view)>& seen) {
    RawLogParser parser(store, fields);
    fields.SetBusy(true);
    const std::unique_ptr<char[]> block(new char[blockSize]);
    bool feeding = true;
    // After a 502nd frame header nothing more is decoded; the rest is still
    // read when its bytes are wanted.
    while (feeding || seen) {
        const std::size_t got = std::fread(block.get(), 1, blockSize, stream);
        if (got > 0) {
            const std::string_view bytes(block.get(), got);
            if (seen) seen(bytes);
            if (feeding) feeding = parser.Feed(bytes);
        }
        if (got < blockSize) {
            if (std::ferror(stream)) {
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
    if (path == StandardInputName) {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);  // the log's bytes as they are, CR LF included
#endif
        return LoadStream(store, fields, stdin, 1 << 16, seen);
    }
    // A file whose bytes are wanted too is read here, once for both. Anything
    // but a regular file goes to the library's reader, which refuses it.
    std::error_code error;
    if (!seen || !std::filesystem::is_regular_file(path, error)) return LoadRawLog(store, fields, path);
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        LoadOutcome failed;
        failed.Result = LoadOutcome::Kind::CannotRead;
        failed.Reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return failed;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const auto blockSize = static_cast<std::size_t>(std::clamp<std::uintmax_t>(error ? 0 : size + 1, 4096, 1 << 20));
    return LoadStream(store, fields, file.get(), blockSize, seen);
}

}  // namespace orbilog::cli
