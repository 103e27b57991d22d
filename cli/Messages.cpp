/*
 * Writes the usage and write-error messages to standard error and returns the exit status for each
 * case.
 */
#include "Messages.h"

#include <cstdio>
#include <iostream>

namespace orbilog::cli {

int UsageError(std::string_view program, std::string_view message, std::string_view usage) {
    std::cerr << program << ": " << message << "\n\n" << usage;
    return 2;
}

int Finish(std::string_view program, output::OutputWriter& out, int status) {
    // Only the flush reports a failed write; Put drops text silently once a write has failed.
    if (out.Flush()) return status;
    std::cerr << program << ": write error: " << out.Error() << "\n";
    return 1;
}

int Print(std::string_view program, std::string_view text) {
    output::OutputWriter out(stdout);
    out.Put(text);
    return Finish(program, out, 0);
}

}  // namespace orbilog::cli
