#include "platform/virtual/stop_signals.h"

#include <csignal>

namespace platform::virtual_display {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int signalNumber) {
    g_stopRequested = 1;
    // The next one is not caught: the run is already closing, and a stuck close can still be ended.
    std::signal(signalNumber, SIG_DFL);
}

}  // namespace

void CatchStopSignals() {
    g_stopRequested = 0;
    for (int signalNumber : kStopSignals) {
        // A signal the caller set to be ignored (a background job of a script) stays ignored.
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signalNumber, &action, nullptr);
    }
}

void ReleaseStopSignals() {
    for (int signalNumber : kStopSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == OnStopSignal) {
            std::signal(signalNumber, SIG_DFL);
        }
    }
}

bool TakeStopSignal() {
    if (g_stopRequested == 0) {
        return false;
    }
    g_stopRequested = 0;
    return true;
}

}  // namespace platform::virtual_display
