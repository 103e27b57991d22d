/*
 * Checks for a console on standard error and installs a console control handler once, which calls
 * the stop function set last, under the lock, and returns TRUE for every control event.
 */
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <mutex>

#include "DemodTerminal.h"

namespace orbilog::cli {

namespace {

std::mutex Guard;
std::function<void()> Stop;

// Called on a thread of the system's own.
BOOL WINAPI Control(DWORD) {
    const std::lock_guard<std::mutex> lock(Guard);
    if (Stop) Stop();
    return TRUE;
}

}  // namespace

bool ErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

void StopOnSignals(std::function<void()> stop) {
    {
        const std::lock_guard<std::mutex> lock(Guard);
        Stop = std::move(stop);
    }
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(Control, TRUE); });
}

}  // namespace orbilog::cli
