// orbilog-decode and the orbilog-demod it runs for a recording, as whole
// processes: signals that end the decoder end the child too, a reader that
// has gone ends the run, only the demodulator named or installed is run, a
// child that fills standard error or hangs does not hang the decoder, and a
// recording cut short comes out as a cut log. The children are fake
// demodulators, small shell scripts that note their process ids.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DecoderRun.h"
#include "support/TestSupport.h"

namespace orbilog {
namespace {

using namespace testing;

// Whether the process is still there (a zombie no longer counts: it runs nothing).
bool Running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<int> Pids(const std::string& file) {
    std::vector<int> pids;
    std::ifstream in(file);
    for (int pid; in >> pid;) pids.push_back(pid);
    return pids;
}

std::string Query(const std::string& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    std::string rows;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(raw, sql.c_str(), [](void* out, int columns, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            for (int i = 0; i < columns; ++i) text += (i > 0 ? "|" : "") + std::string(values[i] ? values[i] : "<null>");
            text += ";";
            return 0;
        }, &rows, nullptr);
    }
    sqlite3_close(raw);
    return rows;
}

TEST(DemodProcess, TheDecoderKeepsItsChildInHand) {
    const std::string sample = ORBILOG_SAMPLES_DIR "/uo11-sample.raw";
    // The fake notes its pid in ./pids; $2 is the recording (after "--").
    const std::string note = "#!/bin/sh\necho $$ >> pids\n";
    const std::string hang = note + "exec sleep 300\n";
    // Started in the background as a job of its own, so that SIGINT reaches it;
    // the signal goes once the child is there.
    const auto signalled = [](const std::string& args, const char* signal) {
        return "set -m; \"$D\" " + args + " > out 2> err & d=$!\n"
               "for i in $(seq 200); do [ -s pids ] && break; sleep 0.05; done\n"
               "kill -" + std::string(signal) + " $d; wait $d; echo status=$?\n";
    };
    const struct {
        const char* name;
        std::string fake;  // the fake orbilog-demod, named by ORBILOG_DEMOD
        std::string run;   // bash, in the folder; $D is orbilog-decode, $S the sample log
        std::string printed;
        std::string err;   // orbilog-decode's standard error, or its start when it ends in "..."
        std::string query = {};  // on a.db, and its rows
        std::string rows = {};
    } cases[] = {
        {"an error line is said once among several logs", "",
         "\"$D\" nohdr.raw ok1.raw ok2.raw ok3.raw ok4.raw > out 2> err; echo status=$?\n", "status=1\n",
         "orbilog-decode: nohdr.raw: no frame header\n"},
        {"SIGTERM", hang, signalled("rec1.wav", "TERM"), "status=143\n", ""},
        {"SIGINT", hang, signalled("rec1.wav", "INT"), "status=130\n", ""},
        {"SIGHUP", hang, signalled("rec1.wav", "HUP"), "status=129\n", ""},
        {"SIGTERM with --sqlite", hang, signalled("--sqlite a.db rec1.wav", "TERM"), "status=143\n", ""},
        {"SIGKILL", hang, signalled("rec1.wav rec2.wav", "KILL"), "status=137\n", ""},
        {"a child ended by a signal", note + "kill -KILL $$\n",
         "\"$D\" rec1.wav > out 2> err; echo status=$?\n", "status=1\n",
         "orbilog-decode: rec1.wav: orbilog-demod was ended by signal 9 (SIGKILL)\n"},
        {"a reader that has gone", note + "case \"$2\" in *rec1*) cat \"$S\" ;; *) exec sleep 300 ;; esac\n",
         "\"$D\" rec1.wav rec2.wav rec3.wav 2> err | head -c 10 > /dev/null; echo status=${PIPESTATUS[0]}\n",
         "status=1\n", "orbilog-decode: write error: Broken pipe\n"},
        {"a demodulator planted on PATH and in the current folder", note + "echo ran >> planted; cat \"$S\"\n",
         "mkdir alone bin; cp \"$D\" alone/; cp fake bin/orbilog-demod; cp fake orbilog-demod\n"
         "env -u ORBILOG_DEMOD PATH=\":$PWD/bin:/usr/bin:/bin\" alone/orbilog-decode rec1.wav > out 2> err\n"
         "echo status=$?; cat planted 2> /dev/null\n",
         "status=1\n", "orbilog-decode: rec1.wav: orbilog-demod cannot be started: it is neither beside orbilog-decode nor at ..."},
        {"a demodulator named by a relative path", note + "cat \"$S\"\n",
         "ORBILOG_DEMOD=fake \"$D\" rec1.wav > out 2> err; echo status=$?\n", "status=1\n",
         "orbilog-decode: rec1.wav: ORBILOG_DEMOD must be an absolute path, not fake\n"},
        {"300 KB on standard error before the log", note + "head -c 300000 /dev/zero | tr '\\0' x >&2; cat \"$S\"\n",
         "\"$D\" rec1.wav > out 2> err; echo status=$?; [ -s out ] && echo decoded\n", "status=0\ndecoded\n", ""},
        {"a child that hangs", hang, "ORBILOG_DEMOD_TIMEOUT=1 \"$D\" rec1.wav > out 2> err; echo status=$?\n",
         "status=1\n", "orbilog-decode: rec1.wav: orbilog-demod wrote nothing for 1 s and was stopped\n"},
        {"a recording cut short", note + "cat \"$S\"; echo \"orbilog-demod: $2: warning: the recording is cut short\" >&2\n",
         "\"$D\" rec1.wav > out 2> err; echo status=$?; [ -s out ] && echo decoded\n", "status=0\ndecoded\n",
         "orbilog-decode: rec1.wav: warning: the recording is cut short\n"},
        {"a recording cut short, archived", note + "cat \"$S\"; echo \"orbilog-demod: $2: warning: the recording is cut short\" >&2\n",
         "\"$D\" --sqlite a.db rec1.wav > out 2> err; echo status=$?\n", "status=0\n",
         "orbilog-decode: rec1.wav: warning: the recording is cut short\n"
         "orbilog-decode: a.db: 1 added, 0 already there, 0 could not be read\n",
         "SELECT outcome FROM logs", "truncated;"},
        {"a demodulator that fails", note + "echo \"orbilog-demod: $2: the recording is cut short\" >&2; exit 1\n",
         "\"$D\" --sqlite a.db rec1.wav > out 2> err; echo status=$?\n", "status=1\n",
         "orbilog-decode: rec1.wav: the recording is cut short\n"
         "orbilog-decode: a.db: 0 added, 0 already there, 1 could not be read\n"},
    };
    for (const auto& c : cases) {
        const TempLog folder("", "nothing");
        const std::string dir = folder.folder();
        const std::string recording = std::string("RIFF\0\0\0\0WAVEfmt ", 16);
        for (const char* name : {"rec1.wav", "rec2.wav", "rec3.wav"}) WriteBytes(dir + "/" + name, recording);
        const std::string log = ReadBytes(sample);
        for (const char* name : {"ok1.raw", "ok2.raw", "ok3.raw", "ok4.raw"}) WriteBytes(dir + "/" + name, log);
        WriteBytes(dir + "/nohdr.raw", "no header here\n");
        WriteBytes(dir + "/fake", c.fake);
        WriteBytes(dir + "/case.sh", "export D=" ORBILOG_DECODE_PATH " S=" + sample + " ORBILOG_DEMOD=" + dir + "/fake\n" + c.run);
        ASSERT_EQ(std::system(("chmod +x '" + dir + "/fake'").c_str()), 0);

        const auto start = std::chrono::steady_clock::now();
        const Outcome run = RunProgram("timeout", {"30", "bash", "case.sh"}, "/dev/null", dir);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.out, c.printed) << c.name << ": " << run.err;
        const std::string err = ReadBytes(dir + "/err");
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(err.starts_with(c.err.substr(0, c.err.size() - 3))) << c.name << ": " << err;
        } else {
            EXPECT_EQ(err, c.err) << c.name;
        }
        if (!c.query.empty()) {
            EXPECT_EQ(Query(dir + "/a.db", c.query), c.rows) << c.name;
        }
        EXPECT_LT(seconds, 15) << c.name;

        // No child outlives the run by more than a moment.
        for (const int pid : Pids(dir + "/pids")) {
            for (int i = 0; i < 100 && Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(Running(pid)) << c.name << ": pid " << pid;
            if (Running(pid)) ::kill(pid, SIGKILL);
        }
    }
}

}  // namespace
}  // namespace orbilog
