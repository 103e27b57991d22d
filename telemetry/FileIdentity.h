#pragma once

// The few file calls that following a growing log needs, behind a narrow
// interface: one implementation per platform (FileIdentityPosix.cpp).

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbilog {

// Which file a name or an open file is: the device and the file's number on it.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileIdentity Identity;
    std::uint64_t Size = 0;
};

// A regular file held open for reading, from its start on; closed with the
// object. Reasons are the system's texts.
class OpenLogFile {
public:
    OpenLogFile() = default;
    ~OpenLogFile();
    OpenLogFile(const OpenLogFile&) = delete;
    OpenLogFile& operator=(const OpenLogFile&) = delete;

    // Opens path; a folder, FIFO or device is refused.
    bool Open(const std::string& path, std::string& reason);
    // What the open file is and how long it is now.
    bool Status(FileStatus& status, std::string& reason) const;
    // Reads up to size bytes from where the last read ended: the count, 0 at
    // the end of the file, -1 when the read failed.
    std::int64_t Read(char* buffer, std::size_t size, std::string& reason);

private:
    std::intptr_t handle_ = -1;
};

// What the path names now; false, with the reason, when nothing is there.
bool PathStatus(const std::string& path, FileStatus& status, std::string& reason);

}  // namespace orbilog
