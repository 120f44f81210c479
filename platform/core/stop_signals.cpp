// CatchStopSignals, ReleaseStopSignals and TakeStopSignal: a handler that notes the signal, and
// a grace alarm that ends a stop which does not end by itself.
#include "platform/core/stop_signals.h"

#include <unistd.h>

#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stopSignal = 0;
// The first stop signal since the signals were caught, kept for the grace alarm (TakeStopSignal
// clears g_stopSignal); 0 until one comes.
volatile std::sig_atomic_t g_firstStop = 0;
unsigned g_graceSeconds = 0;

// The grace is over and the program still runs: it is stuck, most likely in a write or an open
// that waits for a pipe or FIFO nobody reads. End it as the stop signal would have without a
// handler.
void EndStuckStop(int) {
    const int signalNumber = g_firstStop;
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void ArmGrace(int signalNumber) {
    if (g_firstStop == 0) {
        g_firstStop = signalNumber;
        alarm(g_graceSeconds);
    }
}

void NoteStopSignal(int signalNumber) {
    g_stopSignal = signalNumber;
    ArmGrace(signalNumber);
}

void NoteStopSignalOnce(int signalNumber) {
    g_stopSignal = signalNumber;
    ArmGrace(signalNumber);
    // The next one is not caught: the program is already stopping, and a stuck stop can still be
    // ended.
    std::signal(signalNumber, SIG_DFL);
}

bool Caught(const struct sigaction& action) {
    return action.sa_handler == NoteStopSignal || action.sa_handler == NoteStopSignalOnce;
}

}  // namespace

void CatchStopSignals(RepeatedStop repeated, unsigned graceSeconds) {
    g_stopSignal = 0;
    g_firstStop = 0;
    g_graceSeconds = graceSeconds;
    alarm(0);
    std::signal(SIGALRM, EndStuckStop);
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
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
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
