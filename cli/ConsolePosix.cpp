#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Console.h"

namespace orbilog::cli {
namespace {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void AskToStop(int) { stopAsked = 1; }

}  // namespace

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A write blocked on a slow reader goes on after the signal; the waits for
// input and output (poll) end at once, as poll is never restarted.
const volatile std::sig_atomic_t& CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return stopAsked;
}

bool WaitForInput(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, milliseconds) > 0;
}

// A pipe whose reader has gone reports POLLERR on its writing end; a file or
// terminal reports nothing asked for here, so the wait runs its time.
bool OutputGone(int milliseconds, std::string& reason) {
    pollfd output{STDOUT_FILENO, 0, 0};
    if (::poll(&output, 1, milliseconds) <= 0) return false;
    if ((output.revents & (POLLERR | POLLHUP)) == 0) return false;
    reason = std::strerror(EPIPE);
    return true;
}

}  // namespace orbilog::cli
