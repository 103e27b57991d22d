// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "Console.h"
#include "Utf16Win32.h"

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

}  // namespace orbilog::cli
