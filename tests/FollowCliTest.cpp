// orbilog-decode --follow as a running process: lines for appended rows,
// a clean end on a signal, and a refusal when the log shrinks or is replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "Module1.h"
#include "TestSupport.h"

namespace orbilog {
namespace {

using testing::Field;
using testing::Header;
using testing::Row;
using testing::TempLog;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Row(0, kReadings) puts reading 90 on channel 1 (-54.64) and 455 on channel 2 (0), as the first
// test checks.
const std::vector<int> kReadings = {516, 90, 455, 304, 1, 2, 3, 4, 5, 6};

// The stream closes when the function returns, so the bytes are flushed before the follower is
// waited on; binary keeps "\n" as one byte.
void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// orbilog-decode --follow LOG, its standard output on a pipe (or the given
// file), its standard error in a file.
class FollowProcess {
public:
    // errFile_ is used only for its folder; the child creates the err file in it.
    explicit FollowProcess(const std::string& log, const char* output = nullptr) : errFile_("") {
        int out[2] = {-1, -1};
        if (!output && ::pipe(out) != 0) throw std::runtime_error("pipe");
        const std::string errPath = errFile_.folder() + "/err";
        pid_ = ::fork();
        if (pid_ == 0) {
            // In the child, a given output file replaces the pipe as standard output. _exit(127)
            // runs only when execl fails and skips the test process's exit handlers.
            const int sink = output ? ::open(output, O_WRONLY) : out[1];
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(sink, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::execl(ORBILOG_DECODE_PATH, ORBILOG_DECODE_PATH, "--follow", log.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The parent closes the pipe's write end so that read reports end of file once the child
        // has exited.
        if (!output) {
            ::close(out[1]);
            out_ = out[0];
        }
        errPath_ = errPath;
    }
    // A child that was never reaped is killed and waited for, so no process outlives the test.
    ~FollowProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // The next line, or nothing when none came within the time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds within = 3s) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            // pending_ keeps the bytes past the last full line, so lines that arrive together are
            // handed out one per call.
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd wait{out_, POLLIN, 0};
            // On a timeout or an interrupted poll the loop goes round again; the deadline check
            // above then ends it.
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            // End of file or a read error both give nothing.
            if (got <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // The exit status, 128 + n when signal n ended it, -1 when it is still running after the time.
    int Wait(std::chrono::milliseconds within = 5s) {
        const auto until = std::chrono::steady_clock::now() + within;
        int raw = 0;
        // WNOHANG returns 0 while the child runs, so this polls every 10 ms until the deadline.
        while (::waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(10ms);
        }
        // Marked as reaped so the destructor does not kill a finished process.
        waited_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

    // Empty when the process wrote nothing to standard error.
    std::string Err() const {
        std::ifstream in(errPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    TempLog errFile_;
    std::string errPath_;
    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    std::string pending_;
};

TEST(FollowCli, WritesALinePerHeaderAndRowAsTheyAreAppended) {
    // CRLF line ends, then only the first 20 characters of a second row with no line end.
    TempLog log(Header("880715 093012") + "\r\n" + Row(0, kReadings) + "\r\n" + Row(10, kReadings).substr(0, 20));
    FollowProcess follow(log.path());

    const auto header = follow.ReadLine();
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, R"({"type":"header","frame":0,"date":"15.07.1988","time":"09:30:12"})");
    const auto first = follow.ReadLine();
    ASSERT_TRUE(first);
    const Json row = Json::parse(*first);
    EXPECT_EQ(row["type"], "row");
    EXPECT_EQ(row["frame"], 0);
    EXPECT_EQ(row["time"], "09:30:12");
    ASSERT_EQ(row["fields"].size(), 10u);
    // Searching the raw line checks the exact number text, such as 0 rather than 0.0.
    EXPECT_NE(first->find(R"({"channel":1,"good":true,"value":-54.64})"), std::string::npos) << *first;
    EXPECT_NE(first->find(R"({"channel":2,"good":true,"value":0})"), std::string::npos) << *first;
    // The row without its line end waits for it.
    EXPECT_FALSE(follow.ReadLine(600ms));

    // Character 9 of the rest is row character 29, the last character of field 4 (characters
    // 24..29); flipping its low bit makes the check fail.
    std::string damaged = Row(10, kReadings).substr(20);
    damaged[9] ^= 1;  // the check character of field 4 (channel 14)
    // Field 60 plus the first 54 characters of Row(61) (nine fields, channels 61..69) form a full
    // 60-character row.
    Append(log.path(), damaged + "\n" + Header("880715 093112") + "\n" + Field(60, "A3F") +
                           Row(61, kReadings).substr(0, 54) + "\n");
    const auto second = follow.ReadLine(1500ms);
    ASSERT_TRUE(second);
    EXPECT_NE(second->find(R"({"channel":14,"good":false,"value":null})"), std::string::npos) << *second;
    // The expected text comes from the same calibration and formatting the decoder uses, so no
    // value is written out by hand.
    EXPECT_NE(second->find(R"({"channel":13,"good":true,"value":)" + PlainDecimalText(CalibratedValue(13, 304), ".") + "}"),
              std::string::npos)
        << *second;
    EXPECT_EQ(follow.ReadLine(), R"({"type":"header","frame":1,"date":"15.07.1988","time":"09:31:12"})");
    const auto digital = follow.ReadLine();
    ASSERT_TRUE(digital);
    const Json words = Json::parse(*digital);
    EXPECT_EQ(words["frame"], 1);
    EXPECT_EQ(words["fields"][0], Json::parse(R"({"channel":60,"good":false,"word":"A3F"})"));
    EXPECT_EQ(words["fields"][1]["good"], false);  // every field after the letter is bad

    // SIGTERM ends the follower with status 0 and nothing on standard error.
    follow.Signal(SIGTERM);
    EXPECT_EQ(follow.Wait(), 0);
    EXPECT_EQ(follow.Err(), "");
}

TEST(FollowCli, EndsCleanlyOnSigintAndSigterm) {
    for (const int signal : {SIGINT, SIGTERM}) {
        TempLog log(Header("880715 093012") + "\n");
        FollowProcess follow(log.path());
        ASSERT_TRUE(follow.ReadLine());
        follow.Signal(signal);
        EXPECT_EQ(follow.Wait(), 0) << signal;
        // After a clean end the pipe is at end of file, so no further line can appear.
        EXPECT_FALSE(follow.ReadLine(100ms));  // and nothing after the last line
    }
}

TEST(FollowCli, RefusesALogThatShrinksOrIsReplaced) {
    for (const bool replace : {false, true}) {
        TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n");
        FollowProcess follow(log.path());
        ASSERT_TRUE(follow.ReadLine());
        if (replace) {
            const std::string other = log.folder() + "/other.raw";
            // The rename puts a different file under the same path, while the shrink below cuts
            // the log to 5 bytes, fewer than were already read.
            std::ofstream(other) << Header("990101 000000") << "\n";
            std::filesystem::rename(other, log.path());
        } else {
            std::filesystem::resize_file(log.path(), 5);
        }
        // No signal is sent: the follower must end by itself with status 1.
        EXPECT_EQ(follow.Wait(), 1) << replace;
        EXPECT_EQ(follow.Err(), "orbilog-decode: " + log.path() + ": " +
                                    (replace ? "the file was replaced by another" : "the file shrank") + "\n");
    }
}

TEST(FollowCli, FailedWritesAndUnreadableLogsEndWithStatusOne) {
    TempLog log(Header("880715 093012") + "\n");
    // Every write to /dev/full fails with ENOSPC, so writing the header line ends the run with
    // status 1.
    FollowProcess full(log.path(), "/dev/full");
    EXPECT_EQ(full.Wait(), 1);
    EXPECT_EQ(full.Err(), "orbilog-decode: write error: No space left on device\n");

    FollowProcess missing(log.folder() + "/missing.raw");
    EXPECT_EQ(missing.Wait(), 1);
    // Only the system's message is checked, not the whole line.
    EXPECT_NE(missing.Err().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace orbilog
