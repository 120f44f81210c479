// CatchStopSignals, ReleaseStopSignals and TakeStopSignal: a handler that notes the signal.
#include "platform/core/stop_signals.h"

#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stopSignal = 0;

void NoteStopSignal(int signalNumber) { g_stopSignal = signalNumber; }

void NoteStopSignalOnce(int signalNumber) {
    g_stopSignal = signalNumber;
    // The next one is not caught: the program is already stopping, and a stuck stop can still be
    // ended.
    std::signal(signalNumber, SIG_DFL);
}

bool Caught(const struct sigaction& action) {
    return action.sa_handler == NoteStopSignal || action.sa_handler == NoteStopSignalOnce;
}

}  // namespace

void CatchStopSignals(RepeatedStop repeated) {
    g_stopSignal = 0;
    for (int signalNumber : kStopSignals) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = repeated == RepeatedStop::Ends ? NoteStopSignalOnce : NoteStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signalNumber, &action, nullptr);
    }
}

void ReleaseStopSignals() {
    for (int signalNumber : kStopSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && Caught(current)) {
            std::signal(signalNumber, SIG_DFL);
        }
    }
}

int TakeStopSignal() {
    const int signalNumber = g_stopSignal;
    g_stopSignal = 0;
    return signalNumber;
}

}  // namespace platform
