// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "Console.h"
#include "telemetry/Utf16Win32.h"

namespace orbilog::cli {

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    _setmode(_fileno(stdin), _O_BINARY);  // a log on standard input keeps its CR LF
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                               &LocalFree);
    std::vector<std::string> args;
    if (!wide) {
        // No wide command line to be had: the ANSI arguments are all there is.
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return args;
    }
    for (int i = 1; i < count; ++i) {
        std::string utf8;
        Utf16ToUtf8(wide.get()[i], utf8);
        args.push_back(std::move(utf8));
    }
    return args;
}

namespace {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void AskToStop(int signal) {
    stopAsked = 1;
    std::signal(signal, AskToStop);  // the handler is reset once it has run
}

}  // namespace

const volatile std::sig_atomic_t& CatchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, AskToStop);
    return stopAsked;
}

// A pipe is asked how much waits in it; a file or console always has
// something to read, or its end.
bool WaitForInput(int milliseconds) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetFileType(input) != FILE_TYPE_PIPE) return true;
    DWORD waiting = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) return true;  // the end: the read says so
    if (waiting > 0) return true;
    Sleep(static_cast<DWORD>(milliseconds));
    return false;
}

// Windows tells nothing of a pipe's reader before a write: a write that fails
// is where a reader that has gone shows.
bool OutputGone(int milliseconds, std::string&) {
    Sleep(static_cast<DWORD>(milliseconds));
    return false;
}

LineOutput::LineOutput(const volatile std::sig_atomic_t& stop) : stop_(stop) {}

// Windows tells nothing of a pipe's room before a write: the lines go out
// whole, and a signal ends the program after the write under way.
bool LineOutput::Write(std::string_view bytes, std::string& reason) {
    if (stop_) return true;
    return WritePiece(bytes, reason);
}

std::size_t LineOutput::SureRoom() { return 0; }
void LineOutput::Wrote(std::size_t) {}

bool LineOutput::WriteLines(std::string_view first, std::string_view then, std::string& reason) {
    return WritePiece(first, reason) && WritePiece(then, reason);
}

bool LineOutput::WritePiece(std::string_view lines, std::string& reason) {
    if (std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size()) return true;
    reason = "write failed";
    return false;
}

}  // namespace orbilog::cli
