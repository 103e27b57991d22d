#pragma once

#include <string>
#include <vector>

namespace orbilog::cli {

// Readies standard output and standard error for the decoder's bytes and
// returns the command line's arguments after the program name, in UTF-8.
// On Windows the streams are switched to binary, so that no CR is put in
// front of an LF, and the arguments are read in UTF-16 from the system and
// converted, so that a name outside the ANSI code page survives. Elsewhere
// the streams are left as they are and the arguments are taken as given.
// Implemented in ConsolePosix.cpp and ConsoleWin32.cpp.
std::vector<std::string> PrepareConsole(int argc, char** argv);

}  // namespace orbilog::cli
