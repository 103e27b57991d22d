#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbilog::cli {

// The console's platform side, implemented in ConsolePosix.cpp and
// ConsoleWin32.cpp.

// Readies standard output and standard error for the decoder's bytes and
// returns the command line's arguments after the program name, in UTF-8.
// On Windows the streams are switched to binary, so that no CR is put in
// front of an LF, and the arguments are read in UTF-16 from the system and
// converted, so that a name outside the ANSI code page survives. Elsewhere
// the arguments are taken as given, and SIGPIPE is ignored: a reader that has
// gone makes a write fail like any other, with exit status 1, instead of
// ending the program silently.
std::vector<std::string> PrepareConsole(int argc, char** argv);

// Installs handlers for the signals that ask the program to end: SIGINT,
// SIGTERM and SIGHUP (on Windows SIGINT, SIGTERM and SIGBREAK). The flag
// returned is set once one came.
const volatile std::sig_atomic_t& CatchStopSignals();

// Waits up to milliseconds for standard input to hold something to read, or
// its end; false when the time ran out or a signal came first.
bool WaitForInput(int milliseconds);

// Waits up to milliseconds, less when a signal comes, and tells whether the
// reader of standard output has gone (a pipe whose reading end was closed),
// with the reason.
bool OutputGone(int milliseconds, std::string& reason);

}  // namespace orbilog::cli
