/*
 * Opens a log path read-only as a regular file and keeps the descriptor in handle_ until the
 * object is destroyed or a later Open succeeds. It reads from that descriptor, and it reports the
 * device, inode and size either of the open file or of whatever a path names now. Open must
 * succeed before Read or Status give anything but an error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileIdentity.h"

namespace orbilog {
namespace {

FileStatus StatusOf(const struct stat& info) {
    FileStatus status;
    status.Identity.Device = static_cast<std::uint64_t>(info.st_dev);
    status.Identity.Inode = static_cast<std::uint64_t>(info.st_ino);
    status.Size = static_cast<std::uint64_t>(info.st_size);
    return status;
}

}  // namespace

OpenLogFile::~OpenLogFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool OpenLogFile::Open(const std::string& path, std::string& reason) {
    // Without blocking, so that a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory gets the system's EISDIR text, and every other kind of file gets the fixed
        // text; in each case the new descriptor is closed and handle_ is left alone.
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Reads are made blocking again; if F_GETFL fails, the flags are left as they are.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The old descriptor is closed only once the new one has passed every check, so a failed Open
    // keeps the file already open.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = fd;
    return true;
}

bool OpenLogFile::Status(FileStatus& status, std::string& reason) const {
    struct stat info {};
    if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &info) != 0) {
        reason = std::strerror(handle_ < 0 ? EBADF : errno);
        return false;
    }
    status = StatusOf(info);
    return true;
}

std::int64_t OpenLogFile::Read(char* buffer, std::size_t size, std::string& reason) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
        // Zero means end of file, and a read cut short by a signal is tried again.
        if (got >= 0) return static_cast<std::int64_t>(got);
        if (errno == EINTR) continue;
        reason = std::strerror(errno);
        return -1;
    }
}

bool PathStatus(const std::string& path, FileStatus& status, std::string& reason) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    status = StatusOf(info);
    return true;
}

}  // namespace orbilog
