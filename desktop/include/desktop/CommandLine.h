#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbilog {

// What the command line of the desktop program asks for. Read before any
// window exists, so that --help, --version and wrong usage need no display.
struct CommandLine {
    enum class Kind {
        Run,      // start the window, with LogPath opened when given
        Help,     // print HelpText on standard output and end
        Version,  // print the version on standard output and end
        Usage,    // wrong usage: print Error and UsageText on standard error, exit 2
    };
    Kind Action = Kind::Run;
    std::optional<std::string> LogPath;  // as given, in the file system's encoding
    bool Follow = false;                 // keep LogPath under watch from the start
    std::string Error;                   // why the usage is wrong
};

// Reads the arguments that follow the program name. Options start with "--";
// after "--" every argument is a LOG. --help and --version win over anything
// else before "--".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage lines, and the whole help text that starts with them.
extern const char* const UsageText;
extern const char* const HelpText;

}  // namespace orbilog
