/*
 * Runs a program for tests as one shell command: each word single-quoted, the program under
 * timeout 120, optionally after a cd into a folder, with standard output and errors sent to files
 * in a temporary folder that are read back into an Outcome. Decode, DecodeThrough and RunProgram
 * only choose the program, wrapper, input and output file.
 */
#include "support/DecoderRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace orbilog::testing {
namespace {

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen): it's turns into 'it'\''s'.
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Outcome Run(const std::string& program, const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
            const std::string& input, const std::string& output, const std::string& folder) {
    TempLog outputs("");
    // With &&, a failed cd stops the command before the program starts.
    std::string command = (folder.empty() ? "" : "cd " + Quote(folder) + " && ") + "timeout 120";
    for (const std::string& word : wrapper) command += " " + Quote(word);
    command += " " + Quote(program);
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " >" + Quote(output.empty() ? outputs.folder() + "/out" : output) + " 2>" + Quote(outputs.folder() + "/err") +
               " <" + Quote(input);
    const int raw = std::system(command.c_str());
    // A normal exit gives its own status, a signal 128 plus its number; when output names a file,
    // the out file is never written and reads back empty.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadBytes(outputs.folder() + "/out"),
            ReadBytes(outputs.folder() + "/err")};
}

}  // namespace

Outcome Decode(const std::vector<std::string>& args, const std::string& input, const std::string& output,
               const std::string& folder) {
    return Run(ORBILOG_DECODE_PATH, {}, args, input, output, folder);
}

Outcome DecodeThrough(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) {
    return Run(ORBILOG_DECODE_PATH, wrapper, args, "/dev/null", "", "");
}

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                   const std::string& folder) {
    return Run(program, {}, args, input, "", folder);
}

}  // namespace orbilog::testing
