#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "DemodTerminal.h"

namespace orbilog::cli {

namespace {

std::mutex Guard;
std::function<void()> Stop;

}  // namespace

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void StopOnSignals(std::function<void()> stop) {
    {
        const std::lock_guard<std::mutex> lock(Guard);
        Stop = std::move(stop);
    }
    static std::once_flag started;
    std::call_once(started, [] {
        // Blocked here, the signals are blocked in every thread made after,
        // and wait for the one thread that takes them.
        sigset_t signals;
        sigemptyset(&signals);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals] {
            for (;;) {
                int taken = 0;
                if (sigwait(&signals, &taken) != 0) continue;
                const std::lock_guard<std::mutex> lock(Guard);
                if (Stop) Stop();
            }
        }).detach();
    });
}

}  // namespace orbilog::cli
