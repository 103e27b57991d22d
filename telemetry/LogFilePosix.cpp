// Reading a log through POSIX open, fstat and read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "telemetry/LogFile.h"
#include "UniqueFdPosix.h"

namespace orbilog {
namespace {

// Also takes the link count, which is zero once the file has no name left.
FileStatus StatusOf(const struct stat& info) {
    FileStatus status;
    status.Identity.Device = static_cast<std::uint64_t>(info.st_dev);
    status.Identity.Inode = static_cast<std::uint64_t>(info.st_ino);
    status.Size = static_cast<std::uint64_t>(info.st_size);
    status.Links = static_cast<std::uint64_t>(info.st_nlink);
    return status;
}

// A LogFile over an owned descriptor that stays open for the object's lifetime; every call goes
// through fd_.
class PosixLogFile final : public LogFile {
public:
    PosixLogFile(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    // The size recorded at open, not the size now; Status gives the current one.
    std::uint64_t Size() const override { return size_; }

    bool Status(FileStatus& status, std::string& reason) const override {
        struct stat info {};
        if (::fstat(fd_.Get(), &info) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        status = StatusOf(info);
        return true;
    }

    // Returns what one read gives, 0 at end of file, and retries only when a signal interrupted
    // the read.
    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        for (;;) {
            const ssize_t got = ::read(fd_.Get(), buffer, count);
            if (got >= 0) return got;
            if (errno != EINTR) {
                reason = std::strerror(errno);
                return -1;
            }
        }
    }

    // pread leaves the descriptor's offset alone, so Read carries on where it was. The loop
    // gathers up to count bytes: asking for 100 at an offset with 40 left returns 40.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count, std::string& reason) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(fd_.Get(), buffer + done, count - done, static_cast<off_t>(offset + done));
            // Zero bytes means the end of file was reached; what was read so far is returned.
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                reason = std::strerror(errno);
                return -1;
            }
            done += static_cast<std::size_t>(got);
        }
        return static_cast<std::int64_t>(done);
    }

private:
    UniqueFd fd_;
    std::uint64_t size_;
};

}  // namespace

// Opening without blocking keeps a FIFO from waiting for a writer; the file
// type is checked on the open descriptor, so nothing can be swapped in
// between. Blocking reads are switched back on for the regular file.
std::unique_ptr<LogFile> OpenLogFile(const std::string& path, std::string& reason) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
        return nullptr;
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    // If F_GETFL fails, the descriptor stays non-blocking.
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    // The size comes from the same fstat that passed the type check.
    return std::make_unique<PosixLogFile>(std::move(fd), static_cast<std::uint64_t>(info.st_size));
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

// Same retry rule as Read, on standard input; 0 when the input ends.
std::int64_t ReadStandardInput(char* buffer, std::size_t count, std::string& reason) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, count);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        reason = std::strerror(errno);
        return -1;
    }
}

}  // namespace orbilog
