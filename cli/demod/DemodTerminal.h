#pragma once

#include <functional>

namespace orbilog::cli {

// Whether standard error is a terminal, where a progress line may be shown;
// in DemodTerminalPosix.cpp and DemodTerminalWin32.cpp.
bool ErrorIsTerminal();

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and closing
// the console on Windows) call stop, on a thread of their own, instead of
// ending the program, so that a live log ends whole; an empty stop lets
// them be (they are then ignored: the log is being finished). Call it before
// any other thread starts, so that every thread leaves the signals to it.
void StopOnSignals(std::function<void()> stop);

}  // namespace orbilog::cli
