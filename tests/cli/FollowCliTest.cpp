// orbilog-decode --follow as a running process: lines for appended rows,
// a clean end on a signal even while behind, every row written before the
// log went, standard input, and a reader that has gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "support/DecoderRun.h"
#include "support/TestSupport.h"
#include "telemetry/Telemetry.h"

namespace orbilog {
namespace {

using namespace testing;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// orbilog-decode --follow LOG, its standard output on a pipe (or the given
// file), its standard error in a file.
class FollowProcess {
public:
    // A log of "-" reads standard input from a pipe that Input writes to.
    explicit FollowProcess(const std::string& log, const char* output = nullptr) : errFile_("") {
        int out[2] = {-1, -1};
        int in[2] = {-1, -1};
        if (!output && ::pipe(out) != 0) throw std::runtime_error("pipe");
        if (log == "-" && ::pipe(in) != 0) throw std::runtime_error("pipe");
        const std::string errPath = errFile_.folder() + "/err";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int sink = output ? ::open(output, O_WRONLY) : out[1];
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(sink, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (in[0] >= 0) {
                ::dup2(in[0], STDIN_FILENO);
                ::close(in[1]);
            }
            if (out[0] >= 0) ::close(out[0]);
            ::execl(ORBILOG_DECODE_PATH, ORBILOG_DECODE_PATH, "--follow", log.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!output) {
            ::close(out[1]);
            out_ = out[0];
        }
        if (in[0] >= 0) {
            ::close(in[0]);
            in_ = in[1];
        }
        errPath_ = errPath;
    }
    ~FollowProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
    }

    void Input(const std::string& bytes) {
        if (::write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("write");
    }
    void CloseInput() {
        ::close(in_);
        in_ = -1;
    }
    // The reader of the decoder's output goes.
    void CloseOutput() {
        ::close(out_);
        out_ = -1;
    }

    // The next line, or nothing when none came within the time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds within = 3s) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd wait{out_, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Up to count bytes of output as they come (fewer at its end), and
    // everything to its end.
    std::string ReadSome(std::size_t count) {
        std::string bytes(count, '\0');
        const ssize_t got = ::read(out_, bytes.data(), count);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }
    std::string ReadToEnd() {
        std::string bytes = std::move(pending_);
        pending_.clear();
        for (std::string more; !(more = ReadSome(1 << 16)).empty();) bytes += more;
        return bytes;
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // The exit status, 128 + n when signal n ended it, -1 when it is still running after the time.
    int Wait(std::chrono::milliseconds within = 5s) {
        const auto until = std::chrono::steady_clock::now() + within;
        int raw = 0;
        while (::waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return -1;
            std::this_thread::sleep_for(10ms);
        }
        waited_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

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
    int in_ = -1;
    bool waited_ = false;
    std::string pending_;
};

TEST(FollowCli, WritesALinePerHeaderAndRowAsTheyAreAppended) {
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
    EXPECT_NE(first->find(R"({"channel":1,"good":true,"value":-54.64})"), std::string::npos) << *first;
    EXPECT_NE(first->find(R"({"channel":2,"good":true,"value":0})"), std::string::npos) << *first;
    // The row without its line end waits for it.
    EXPECT_FALSE(follow.ReadLine(600ms));

    std::string damaged = Row(10, kReadings).substr(20);
    damaged[9] ^= 1;  // the check character of field 4 (channel 14)
    AppendBytes(log.path(), damaged + "\n" + Header("880715 093112") + "\n" + Field(60, "A3F") +
                           Row(61, kReadings).substr(0, 54) + "\n");
    const auto second = follow.ReadLine(1500ms);
    ASSERT_TRUE(second);
    EXPECT_NE(second->find(R"({"channel":14,"good":false,"value":null})"), std::string::npos) << *second;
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

    follow.Signal(SIGTERM);
    EXPECT_EQ(follow.Wait(), 0);
    EXPECT_EQ(follow.Err(), "");
}

// A field that names no channel of the satellite (00 to 69) must not hand a
// reader that files by channel a number: it gets null and the field's text.
TEST(FollowCli, AFieldOfNoChannelGetsNullAndItsText) {
    const struct {
        std::string field;
        std::string json;
    } cases[] = {
        {"-9021A", R"({"channel":null,"good":false,"text":"-9021A"})"},
        {"-2\xE9" "12X", R"({"channel":null,"good":false,"text":"-2\u00e912X"})"},
        {Field(82, 100), R"({"channel":null,"good":true,"text":")" + Field(82, 100) + R"("})"},
        {Field(99, 999), R"({"channel":null,"good":true,"text":")" + Field(99, 999) + R"("})"},
        {Field(0, 516), R"({"channel":0,"good":true,"value":)" + PlainDecimalText(CalibratedValue(0, 516), ".") + "}"},
        {Field(69, 123), R"({"channel":69,"good":true,"word":"123"})"},
    };
    for (const auto& c : cases) {
        // As field 1, which the reader's layout test does not look at.
        TempLog log(Header("050314 183512") + "\r\n" + Row(0, kReadings).replace(6, 6, c.field) + "\r\n");
        const Outcome run = Decode({"--follow", "-"}, log.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto line = run.out.find("\n");
        const Json row = Json::parse(run.out.substr(line + 1));
        EXPECT_EQ(row["fields"][1], Json::parse(c.json)) << c.field;
    }
}

TEST(FollowCli, EndsCleanlyOnSigintSigtermAndSighup) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempLog log(Header("880715 093012") + "\n");
        FollowProcess follow(log.path());
        ASSERT_TRUE(follow.ReadLine());
        follow.Signal(signal);
        EXPECT_EQ(follow.Wait(), 0) << signal;
        EXPECT_FALSE(follow.ReadLine(100ms));  // and nothing after the last line
    }
}

// Rows appended just before the log goes, in the same look: every one of them
// is written before the exit 1, and no row of another file ever is. A copy
// over the log rewrites it in place: what it held is gone, so only the
// second half holds there.
TEST(FollowCli, WritesEveryRowWrittenBeforeTheLogWentAndNothingOfAnother) {
    const std::vector<int> others = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::string otherLog;
    for (int frame = 0; frame < 3; ++frame) {
        otherLog += Header("990101 00000" + std::to_string(frame)) + "\n";
        for (int row = 0; row < 5; ++row) otherLog += Row(0, others) + "\n";
    }
    struct Case {
        const char* change;
        std::vector<std::string> reasons;
    };
    const std::vector<Case> cases = {
        {"mv", {"the file was renamed"}},
        {"rm", {"the file was removed"}},
        {"mv other", {"the file was replaced by another"}},
        {"cp other", {"the file was rewritten", "the file shrank"}},
        {"shrink", {"the file shrank"}},
    };
    for (const Case& c : cases) {
        const std::string change = c.change;
        TempLog log(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n");
        const std::string other = log.folder() + "/other.raw";
        std::ofstream(other, std::ios::binary) << otherLog;
        FollowProcess follow(log.path());
        ASSERT_TRUE(follow.ReadLine()) << change;
        ASSERT_TRUE(follow.ReadLine()) << change;

        AppendBytes(log.path(), Row(10, kReadings) + "\n" + Header("880715 093112") + "\n" + Row(20, kReadings) + "\n" +
                               Row(30, kReadings) + "\n");
        if (change == "mv") {
            std::filesystem::rename(log.path(), log.path() + ".1");
        } else if (change == "rm") {
            std::filesystem::remove(log.path());
        } else if (change == "mv other") {
            std::filesystem::rename(other, log.path());
        } else if (change == "cp other") {
            std::filesystem::copy_file(other, log.path(), std::filesystem::copy_options::overwrite_existing);
        } else {
            std::filesystem::resize_file(log.path(), 5);
        }
        EXPECT_EQ(follow.Wait(), 1) << change;
        std::vector<std::string> lines;
        while (const auto line = follow.ReadLine(100ms)) lines.push_back(*line);
        for (const std::string& line : lines) EXPECT_EQ(line.find("1999"), std::string::npos) << change << ": " << line;
        if (change == "mv" || change == "rm" || change == "mv other") {
            ASSERT_EQ(lines.size(), 4u) << change;
            EXPECT_NE(lines[0].find(R"("frame":0,)"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(R"({"channel":10,)"), std::string::npos) << lines[0];
            EXPECT_EQ(lines[1], R"({"type":"header","frame":1,"date":"15.07.1988","time":"09:31:12"})");
            EXPECT_NE(lines[3].find(R"({"channel":30,)"), std::string::npos) << lines[3];
        }
        const std::string err = follow.Err();
        bool known = false;
        for (const std::string& reason : c.reasons) known |= err == "orbilog-decode: " + log.path() + ": " + reason + "\n";
        EXPECT_TRUE(known) << change << ": " << err;
    }
}

// A log far longer than can be caught up in the time: the signal ends it
// between two blocks, its lines so far written.
TEST(FollowCli, EndsOnSigtermWhileCatchingUpOnALargeLog) {
    std::string rows;
    for (int row = 0; row < 10000; ++row) rows += Row(0, kReadings) + "\r\n";
    TempLog log(Header("880715 093012") + "\r\n");
    const std::size_t total = 100;
    for (std::size_t piece = 0; piece < total; ++piece) AppendBytes(log.path(), rows);  // one million rows, 62 MB
    TempLog output("");
    FollowProcess follow(log.path(), output.path().c_str());
    std::this_thread::sleep_for(300ms);
    follow.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(follow.Wait(2s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
    EXPECT_EQ(follow.Err(), "");
    // It was still behind, and what it wrote ends with a whole line.
    const auto written = std::filesystem::file_size(output.path());
    EXPECT_GT(written, 0u);
    std::ifstream in(output.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 1000001);
}

// A reader that takes nothing, or takes its lines slowly, holds the decoder
// in a write: a signal still ends it at once, the lines it wrote whole and
// the rest dropped.
TEST(FollowCli, EndsOnSigtermWhileItsReaderTakesLittleOrNothing) {
    std::string rows;
    for (int row = 0; row < 10000; ++row) rows += Row(0, kReadings) + "\r\n";
    TempLog log(Header("880715 093012") + "\r\n");
    for (int piece = 0; piece < 100; ++piece) AppendBytes(log.path(), rows);  // one million rows, 62 MB
    const struct {
        const char* reader;
        std::size_t bytesPerTenth;  // what the reader takes every tenth of a second
    } cases[] = {{"a reader that takes nothing", 0}, {"a reader taking 1 MB/s", 100000}};
    for (const auto& c : cases) {
        FollowProcess follow(log.path());
        std::string taken;
        const auto signalAt = std::chrono::steady_clock::now() + 500ms;
        while (std::chrono::steady_clock::now() < signalAt) {
            if (c.bytesPerTenth > 0) taken += follow.ReadSome(c.bytesPerTenth);
            std::this_thread::sleep_for(100ms);
        }
        follow.Signal(SIGTERM);
        const auto signalled = std::chrono::steady_clock::now();
        EXPECT_EQ(follow.Wait(3s), 0) << c.reader;
        // Half a second is the promise; the bound leaves a busy machine room.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1500ms) << c.reader;
        EXPECT_EQ(follow.Err(), "") << c.reader;
        const std::string text = taken + follow.ReadToEnd();
        ASSERT_FALSE(text.empty()) << c.reader;
        EXPECT_EQ(text.back(), '\n') << c.reader;
        std::size_t lines = 0;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
            EXPECT_TRUE(Json::accept(text.substr(at, end - at))) << c.reader << ", line " << lines;
        EXPECT_LT(lines, 1000001u) << c.reader;  // it was still behind
    }
}

// A demodulator piping straight in: rows as they come, the end of its
// output the end of following.
TEST(FollowCli, FollowsStandardInputToItsEnd) {
    FollowProcess follow("-");
    follow.Input(Header("880715 093012") + "\n" + Row(0, kReadings) + "\n");
    EXPECT_EQ(follow.ReadLine(), R"({"type":"header","frame":0,"date":"15.07.1988","time":"09:30:12"})");
    ASSERT_TRUE(follow.ReadLine());
    follow.Input(Row(10, kReadings));  // its line end never comes: the end of input ends it
    EXPECT_FALSE(follow.ReadLine(300ms));
    follow.CloseInput();
    const auto last = follow.ReadLine();
    ASSERT_TRUE(last);
    EXPECT_NE(last->find(R"({"channel":10,)"), std::string::npos) << *last;
    EXPECT_EQ(follow.Wait(), 0);
    EXPECT_EQ(follow.Err(), "");
}

// A reader that has gone ends following with 1 though the log stays idle.
TEST(FollowCli, EndsWhenItsReaderHasGoneWhileTheLogIsIdle) {
    TempLog log(Header("880715 093012") + "\n");
    FollowProcess follow(log.path());
    ASSERT_TRUE(follow.ReadLine());
    follow.CloseOutput();
    EXPECT_EQ(follow.Wait(1500ms), 1);
    EXPECT_EQ(follow.Err(), "orbilog-decode: write error: Broken pipe\n");
}

TEST(FollowCli, FailedWritesAndUnreadableLogsEndWithStatusOne) {
    TempLog log(Header("880715 093012") + "\n");
    FollowProcess full(log.path(), "/dev/full");
    EXPECT_EQ(full.Wait(), 1);
    EXPECT_EQ(full.Err(), "orbilog-decode: write error: No space left on device\n");

    FollowProcess missing(log.folder() + "/missing.raw");
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_NE(missing.Err().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace orbilog
