#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Console.h"

namespace orbilog::cli {
namespace {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void AskToStop(int) { stopAsked = 1; }

}  // namespace

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A write blocked on a slow reader goes on after the signal; the waits for
// input and output (poll) end at once, as poll is never restarted.
const volatile std::sig_atomic_t& CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return stopAsked;
}

bool WaitForInput(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, milliseconds) > 0;
}

// A pipe whose reader has gone reports POLLERR on its writing end; a file or
// terminal reports nothing asked for here, so the wait runs its time.
bool OutputGone(int milliseconds, std::string& reason) {
    pollfd output{STDOUT_FILENO, 0, 0};
    if (::poll(&output, 1, milliseconds) <= 0) return false;
    if ((output.revents & (POLLERR | POLLHUP)) == 0) return false;
    reason = std::strerror(EPIPE);
    return true;
}

LineOutput::LineOutput(const volatile std::sig_atomic_t& stop) : stop_(stop) {
    struct stat status {};
    pipe_ = ::fstat(STDOUT_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
    // A larger pipe takes larger writes, so that lines go out in fewer pieces
    // while the reader keeps up; where the system refuses, the pipe stays.
    if (pipe_) {
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        capacity_ = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    }
#endif
}

bool LineOutput::Write(std::string_view bytes, std::string& reason) {
    if (stop_) return true;  // dropped: the program is ending
    const std::size_t end = bytes.rfind('\n');
    if (end == std::string_view::npos) {
        start_.append(bytes);
        return true;
    }
    std::string_view lines = bytes.substr(0, end + 1);
    if (!start_.empty()) {
        // The line begun in the last piece, whole now.
        const std::size_t first = lines.find('\n');
        start_.append(lines.substr(0, first + 1));
        lines.remove_prefix(first + 1);
    }
    const bool written = WriteLines(start_, lines, reason);
    start_.assign(bytes.substr(end + 1));
    return written;
}

// A pipe holds its bytes in pages, and a write of n bytes takes at most
// ceil(n / page) free pages: the pipe merges the odd bytes into its last page
// when they fit there, and puts the rest in whole pages. So each write still
// in the pipe holds at most one page more than its bytes fill, and the
// writes still there are the newest ones that hold the bytes it has queued.
// Room in whole free pages, less one for a page the reader has begun; 0
// where the system does not tell.
std::size_t LineOutput::SureRoom() {
    constexpr std::size_t Page = 4096;
#if defined(FIONREAD)
    int queued = 0;
    if (capacity_ <= 0 || ::ioctl(STDOUT_FILENO, FIONREAD, &queued) != 0 || queued < 0) return 0;
    // The writes the reader has taken whole hold no page any more.
    while (!inPipe_.empty() && inPipeBytes_ - inPipe_.front() >= static_cast<std::size_t>(queued)) {
        inPipeBytes_ -= inPipe_.front();
        inPipeSlots_ -= (inPipe_.front() + Page - 1) / Page + 1;
        inPipe_.pop_front();
    }
    const std::size_t pages = static_cast<std::size_t>(capacity_) / Page;
    return pages > inPipeSlots_ + 1 ? (pages - inPipeSlots_ - 1) * Page : 0;
#else
    return 0;
#endif
}

void LineOutput::Wrote(std::size_t bytes) {
    if (!pipe_ || bytes == 0) return;
    inPipe_.push_back(bytes);
    inPipeBytes_ += bytes;
    inPipeSlots_ += (bytes + 4095) / 4096 + 1;
}

// On a pipe, a piece of lines is written only where it surely goes in whole:
// as much as the pipe surely has room for, or, when that is not a line, at
// most PIPE_BUF bytes once poll says there is room, which a pipe takes whole
// or not at all. So a signal, which may come while the reader takes nothing,
// never leaves half a line behind. Anything else takes every write whole.
bool LineOutput::WriteLines(std::string_view first, std::string_view then, std::string& reason) {
    // Both at once where the pipe surely has room for them, as one write.
    if (pipe_ && !first.empty() && !then.empty() && SureRoom() >= first.size() + then.size()) {
        iovec pieces[2] = {{const_cast<char*>(first.data()), first.size()},
                           {const_cast<char*>(then.data()), then.size()}};
        const ssize_t wrote = ::writev(STDOUT_FILENO, pieces, 2);
        if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
            reason = std::strerror(errno);
            return false;
        }
        const std::size_t done = wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
        Wrote(done);
        if (done >= first.size()) return WriteLines({}, then.substr(done - first.size()), reason);
        first.remove_prefix(done);
    }
    return WritePiece(first, reason) && WritePiece(then, reason);
}

bool LineOutput::WritePiece(std::string_view lines, std::string& reason) {
    while (!lines.empty() && !stop_) {
        std::size_t piece = lines.size();
        if (pipe_) {
            const std::size_t room = SureRoom();
            const std::size_t end = room > 0 ? lines.rfind('\n', std::min(room, lines.size()) - 1)
                                             : std::string_view::npos;
            if (end != std::string_view::npos) {
                piece = end + 1;
            } else {
                if (piece > PIPE_BUF) {
                    const std::size_t atomic = lines.rfind('\n', PIPE_BUF - 1);
                    piece = atomic == std::string_view::npos ? lines.find('\n') + 1 : atomic + 1;
                }
                pollfd output{STDOUT_FILENO, POLLOUT, 0};
                const int ready = ::poll(&output, 1, 50);
                if (ready < 0 && errno != EINTR) {
                    reason = std::strerror(errno);
                    return false;
                }
                if (ready <= 0) continue;  // no room yet: look at stop again
            }
        }
        const ssize_t wrote = ::write(STDOUT_FILENO, lines.data(), piece);
        if (wrote < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            reason = std::strerror(errno);
            return false;
        }
        Wrote(static_cast<std::size_t>(wrote));
        lines.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace orbilog::cli
