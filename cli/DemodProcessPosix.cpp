#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "DemodProcess.h"
#include "modem/Sniff.h"

namespace orbilog::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The children running now, for the handler of a signal that ends this
// program: a signal may come on any thread, at any time, so they are kept
// where the handler can read them without a lock.
std::array<std::atomic<pid_t>, 8> running{};

void Register(pid_t child) {
    for (std::atomic<pid_t>& slot : running) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, child)) return;
    }
    // No slot left: the parent-death signal still stops it with this program.
}

void Unregister(pid_t child) {
    for (std::atomic<pid_t>& slot : running) {
        pid_t mine = child;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

// Killed outright: nothing it would still write is wanted, and one that
// caught SIGTERM to end in its own time would keep this program waiting.
void StopRunning() {
    for (std::atomic<pid_t>& slot : running)
        if (const pid_t child = slot.load(); child > 0) ::kill(child, SIGKILL);
}

constexpr std::array DeathSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Stops the children, then lets the signal end this program as it would
// have: with its default action, so the status still says which it was.
extern "C" void StopChildrenAndDie(int signal) {
    const int saved = errno;
    StopRunning();
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered as the handler returns
    errno = saved;
}

// Once, before the first child: a signal the program ignores (SIGHUP under
// nohup) stays ignored.
void StopChildrenOnDeathSignals() {
    static const bool installed = [] {
        for (const int signal : DeathSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = StopChildrenAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

std::string SignalName(int signal) {
    std::string name = "signal " + std::to_string(signal);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* abbreviation = ::sigabbrev_np(signal)) name += " (SIG" + std::string(abbreviation) + ")";
#endif
    return name;
}

// The orbilog-demod to run, or empty with why there is none. Only a path
// that names the program itself: never a name to be looked up on the search
// path, where an empty entry is the current folder.
std::string FindProgram(std::string& problem) {
    std::error_code error;
    if (const char* named = std::getenv("ORBILOG_DEMOD"); named != nullptr && *named != '\0') {
        if (!std::filesystem::path(named).is_absolute()) {
            problem = "ORBILOG_DEMOD must be an absolute path, not " + std::string(named);
            return {};
        }
        return named;
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / "orbilog-demod";
        if (std::filesystem::exists(beside, error)) return beside.string();
    }
    const std::filesystem::path installed = ORBILOG_DEMOD_INSTALLED;
    if (std::filesystem::exists(installed, error)) return installed.string();
    problem = "orbilog-demod cannot be started: it is neither beside orbilog-decode nor at " + installed.string() +
              " (ORBILOG_DEMOD may name it)";
    return {};
}

std::chrono::milliseconds SilenceLimit() {
    const char* given = std::getenv("ORBILOG_DEMOD_TIMEOUT");
    if (given == nullptr) return DemodProcessOpener::DefaultSilence;
    std::int64_t seconds = 0;
    const char* end = given + std::strlen(given);
    const auto [stop, code] = std::from_chars(given, end, seconds);
    if (code != std::errc() || stop != end || seconds <= 0 || seconds > 1'000'000'000) return DemodProcessOpener::DefaultSilence;
    return std::chrono::seconds(seconds);
}

// The log text orbilog-demod writes for a recording, as it comes, with what
// it says on standard error read alongside, so that neither pipe fills while
// the other is waited for; its end tells how orbilog-demod ended.
class DemodOutput final : public ByteSource {
public:
    DemodOutput(pid_t child, int out, int err, std::string path, std::chrono::milliseconds silence)
        : child_(child), out_(out), err_(err), path_(std::move(path)), silence_(silence), heard_(Clock::now()) {}
    ~DemodOutput() override {
        Close(out_);
        Close(err_);
        if (child_ > 0) Stop(SIGKILL);  // its log is no longer read
    }
    DemodOutput(const DemodOutput&) = delete;
    DemodOutput& operator=(const DemodOutput&) = delete;

    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        while (out_ >= 0 || err_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(silence_ - (Clock::now() - heard_));
            if (left.count() <= 0) {
                Stop(SIGKILL);
                reason = "orbilog-demod wrote nothing for " + std::to_string(silence_.count() / 1000) +
                         " s and was stopped";
                return -1;
            }
            std::array<pollfd, 2> pipes{};
            nfds_t watched = 0;
            for (const int fd : {out_, err_})
                if (fd >= 0) pipes[watched++] = {fd, POLLIN, 0};
            const int ready = ::poll(pipes.data(), watched, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
            if (ready < 0 && errno != EINTR) {
                reason = std::strerror(errno);
                return -1;
            }
            if (ready <= 0) continue;
            for (nfds_t i = 0; i < watched; ++i) {
                if (pipes[i].revents == 0) continue;
                if (pipes[i].fd == err_) {
                    TakeMessage();
                    continue;
                }
                const ssize_t got = ::read(out_, buffer, count);
                if (got > 0) {
                    heard_ = Clock::now();
                    return got;
                }
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    reason = std::strerror(errno);
                    return -1;
                }
                Close(out_);
            }
        }
        return Ended(reason);
    }

private:
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    // A part of standard error; of a long one, the last MessageBytes are kept.
    void TakeMessage() {
        char part[4096];
        const ssize_t got = ::read(err_, part, sizeof part);
        if (got < 0 && errno == EINTR) return;
        if (got <= 0) return Close(err_);
        heard_ = Clock::now();
        message_.append(part, static_cast<std::size_t>(got));
        if (message_.size() > 2 * MessageBytes) message_.erase(0, message_.size() - MessageBytes);
    }

    // Out of the handler's sight first: once reaped, its pid may be another's.
    int Wait() {
        Unregister(child_);
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        return status;
    }

    void Stop(int signal) {
        ::kill(child_, signal);
        Wait();
    }

    // The end of the text: 0 when orbilog-demod succeeded, else -1 with the
    // reason it gave, without its name and the recording's.
    std::int64_t Ended(std::string& reason) {
        const int status = Wait();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            TakeWarning();
            return 0;
        }
        if (WIFSIGNALED(status)) {
            reason = "orbilog-demod was ended by " + SignalName(WTERMSIG(status));
            return -1;
        }
        // Its last line says why; a long story before it is not repeated.
        std::string message = message_;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        if (const std::size_t line = message.rfind('\n'); line != std::string::npos) message.erase(0, line + 1);
        const std::string prefix = "orbilog-demod: " + path_ + ": ";
        if (message.starts_with(prefix)) message.erase(0, prefix.size());
        reason = message.empty() ? "orbilog-demod could not demodulate it" : message;
        return -1;
    }

    // A recording that ends early is demodulated as far as it goes, with a
    // warning, "orbilog-demod: PATH: warning: the recording is cut short...",
    // and status 0, as a log cut short: its log is cut too.
    void TakeWarning() {
        const std::string lead = "orbilog-demod: " + path_ + ": warning: ";
        for (std::size_t at = 0; at < message_.size();) {
            std::size_t end = message_.find('\n', at);
            if (end == std::string::npos) end = message_.size();
            const std::string_view line(message_.data() + at, end - at);
            if (line.starts_with(lead) && line.find("cut short") != std::string_view::npos)
                early_ = line.substr(lead.size());
            at = end + 1;
        }
    }

public:
    std::string EndedEarly() const override { return early_; }

private:
    static constexpr std::size_t MessageBytes = 64 * 1024;

    pid_t child_;
    int out_;
    int err_;
    std::string path_;
    std::chrono::milliseconds silence_;
    Clock::time_point heard_;  // when the child last wrote anything
    std::string message_;      // what it wrote on standard error
    std::string early_;        // why the recording's log ends early
};

// Starts program on the recording, its standard output and error on pipes.
// Between fork and exec the child calls only what a signal handler may.
pid_t Start(const std::string& program, const std::string& path, int out, int err, std::string& reason) {
    int started[2] = {-1, -1};  // closed by exec; else it carries exec's errno
    if (::pipe2(started, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // "--" first: a recording's path that starts with "-" is still a path.
    std::vector<std::string> words = {program, "--", path};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
#ifdef __linux__
        // Dies with this program, even by kill -9; and at once if that came already.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
#endif
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t told = ::write(started[1], &error, sizeof error);
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(started[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(started[1]);
    if (child < 0) {
        reason = std::strerror(errno);
        ::close(started[0]);
        return -1;
    }
    Register(child);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(started[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    if (got == sizeof error) {
        Unregister(child);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        reason = "orbilog-demod cannot be started: " + program + ": " + std::strerror(error);
        return -1;
    }
    return child;
}

}  // namespace

DemodProcessOpener::DemodProcessOpener() : silence_(SilenceLimit()) { program_ = FindProgram(problem_); }

bool DemodProcessOpener::Recognises(std::string_view firstBytes) const { return modem::LooksLikeRecording(firstBytes); }

void DemodProcessOpener::Abandon() const {
    abandoned_ = true;
    StopRunning();
}

std::unique_ptr<ByteSource> DemodProcessOpener::Open(const std::string& path, std::string& reason) const {
    if (program_.empty()) {
        reason = problem_;
        return nullptr;
    }
    StopChildrenOnDeathSignals();
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        for (const int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        return nullptr;
    }
    const pid_t child = abandoned_ ? -1 : Start(program_, path, out[1], err[1], reason);
    ::close(out[1]);
    ::close(err[1]);
    if (child < 0) {
        if (abandoned_) reason = "not demodulated: the run was abandoned";
        ::close(out[0]);
        ::close(err[0]);
        return nullptr;
    }
    auto source = std::make_unique<DemodOutput>(child, out[0], err[0], path, silence_);
    // Abandoned while it started: Abandon may not have seen it yet.
    if (abandoned_) ::kill(child, SIGKILL);
    return source;
}

}  // namespace orbilog::cli
