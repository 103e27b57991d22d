#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "output/OutputWriter.h"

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

// Standard output for lines that a signal may cut short: only whole lines
// are written (a line's start is held until its end comes), and once stop is
// set whatever has not been written yet is dropped, within a fraction of a
// second even while the reader of a pipe takes nothing. Lines up to the size
// a pipe writes in one piece (4 KiB at least) are never cut.
class LineOutput final : public output::ByteSink {
public:
    explicit LineOutput(const volatile std::sig_atomic_t& stop);
    bool Write(std::string_view bytes, std::string& reason) override;

private:
    // Writes whole lines, first those of first, then those of then; on a
    // pipe a piece at a time as room comes.
    bool WriteLines(std::string_view first, std::string_view then, std::string& reason);
    bool WritePiece(std::string_view lines, std::string& reason);
    // The room a pipe surely has, from what this program wrote to it and
    // what its reader has not taken yet; each write is told to Wrote.
    std::size_t SureRoom();
    void Wrote(std::size_t bytes);

    const volatile std::sig_atomic_t& stop_;
    bool pipe_ = false;
    int capacity_ = 0;   // of the pipe, in bytes; 0 where the system does not tell
    std::deque<std::size_t> inPipe_;  // the sizes of the writes still in the pipe, oldest first
    std::size_t inPipeBytes_ = 0;
    std::size_t inPipeSlots_ = 0;     // the pages they may hold
    std::string start_;  // the start of a line whose end has not come yet
};

}  // namespace orbilog::cli
