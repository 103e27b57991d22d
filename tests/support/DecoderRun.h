#pragma once

#include <string>
#include <vector>

namespace orbilog::testing {

// How a run of orbilog-decode (or another program) ended: its exit status (124 when it ran past
// the time limit, 128 + n when signal n ended it) and what it printed.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs orbilog-decode with the given arguments and empty standard input (or
// the file input), and stops it after two minutes. Standard output goes to
// the file named by output when one is given (out stays empty then). It runs
// in folder when one is given.
Outcome Decode(const std::vector<std::string>& args, const std::string& input = "/dev/null",
               const std::string& output = "", const std::string& folder = "");

// The same, started through the command wrapper (setpriv and its options, say).
Outcome DecodeThrough(const std::vector<std::string>& wrapper, const std::vector<std::string>& args);

// Any program of Orbilog's run the same way: orbilog-demod, say.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input = "/dev/null", const std::string& folder = "");

}  // namespace orbilog::testing
