#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>

#include "telemetry/LogRoad.h"

namespace orbilog {

// The operating system's side of reading a log.
//
// The library is plain C++ except for the few files named *Posix.* and
// *Win32.*: they alone include a platform header, and the build takes one set
// of them by platform (telemetry/CMakeLists.txt). Each declaration they
// implement lives in a portable header like this one, so that code outside
// them never sees a handle or an errno.
//
// Reasons are short texts: the system's own on POSIX (strerror), and on
// Windows the same English texts for the common causes ("No such file or
// directory", "Permission denied", "Is a directory", "Not a regular file").
// Which file a name or an open file is: the device (volume) and the file's
// number on it.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileIdentity Identity;
    std::uint64_t Size = 0;
    std::uint64_t Links = 1;  // the names it has: 0 once it was removed
};

// An open log, read from its start as a ByteSource.
class LogFile : public ByteSource {
public:

    // The size of the file when it was opened.
    virtual std::uint64_t Size() const = 0;

    // What the open file is and how long it is now, for following a log
    // that grows; false with reason set when that cannot be told.
    virtual bool Status(FileStatus& status, std::string& reason) const = 0;

    // Reads up to count bytes at offset into buffer, without moving where
    // Read goes on: how many were read (fewer at the end), or -1 with reason.
    virtual std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count, std::string& reason) = 0;
};

// Opens the file at path, given in UTF-8, for reading. Only a regular file is
// opened; a folder, a FIFO, a pipe or a device is refused without waiting.
// Returns null with reason set when the file cannot be opened. The file is
// closed when the object goes.
std::unique_ptr<LogFile> OpenLogFile(const std::string& path, std::string& reason);

// What the path (UTF-8) names now; false, with the reason, when nothing is there.
bool PathStatus(const std::string& path, FileStatus& status, std::string& reason);

// One read of standard input, as its bytes are (binary on Windows): how many
// were read, 0 at its end, -1 with reason set when the read failed.
std::int64_t ReadStandardInput(char* buffer, std::size_t count, std::string& reason);

}  // namespace orbilog
