#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "DemodProcess.h"
#include "modem/Sniff.h"

extern char** environ;

namespace orbilog::cli {
namespace {

// orbilog-demod beside this program, as it is installed and built; else
// wherever the search path finds it.
std::string DemodProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / "orbilog-demod";
        if (std::filesystem::exists(beside, error)) return beside.string();
    }
    return "orbilog-demod";
}

// The log text orbilog-demod writes for a recording, as it comes; its end
// tells how orbilog-demod ended.
class DemodOutput final : public ByteSource {
public:
    DemodOutput(pid_t child, int out, int err, std::string path) : child_(child), out_(out), err_(err), path_(std::move(path)) {}
    ~DemodOutput() override {
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
        if (child_ > 0) {
            ::kill(child_, SIGTERM);
            ::waitpid(child_, nullptr, 0);
        }
    }
    DemodOutput(const DemodOutput&) = delete;
    DemodOutput& operator=(const DemodOutput&) = delete;

    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        for (;;) {
            const ssize_t got = ::read(out_, buffer, count);
            if (got > 0) return got;
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = std::strerror(errno);
                return -1;
            }
            return Ended(reason);
        }
    }

private:
    // The end of the text: 0 when orbilog-demod succeeded, else -1 with the
    // reason it gave, without its name and the recording's.
    std::int64_t Ended(std::string& reason) {
        std::string message;
        char part[512];
        for (ssize_t got; (got = ::read(err_, part, sizeof part)) > 0 || (got < 0 && errno == EINTR);)
            if (got > 0) message.append(part, static_cast<std::size_t>(got));
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
        const std::string prefix = "orbilog-demod: " + path_ + ": ";
        if (message.starts_with(prefix)) message.erase(0, prefix.size());
        while (!message.empty() && message.back() == '\n') message.pop_back();
        reason = message.empty() ? "orbilog-demod could not demodulate it" : message;
        return -1;
    }

    pid_t child_;
    int out_;
    int err_;
    std::string path_;
};

}  // namespace

bool DemodProcessOpener::Recognises(std::string_view firstBytes) const { return modem::LooksLikeRecording(firstBytes); }

std::unique_ptr<ByteSource> DemodProcessOpener::Open(const std::string& path, std::string& reason) const {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        for (const int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string program = DemodProgram();
    // "--" first: a recording's path that starts with "-" is still a path.
    std::vector<std::string> words = {program, "--", path};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        reason = "orbilog-demod cannot be started: " + std::string(std::strerror(spawned));
        ::close(out[0]);
        ::close(err[0]);
        return nullptr;
    }
    return std::make_unique<DemodOutput>(child, out[0], err[0], path);
}

}  // namespace orbilog::cli
