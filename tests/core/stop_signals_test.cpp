#include <gtest/gtest.h>

#include <csignal>

#include "platform/core/stop_signals.h"

namespace platform {
namespace {

void (*ActionOf(int signalNumber))(int) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

// The handler notes a signal for the caller to take once; a signal the caller ignored stays
// ignored (a background job must not be stopped by the terminal's Ctrl-C); with Ends a signal is
// caught once, with Waits every time; and release gives back the default action, leaving the
// ignored signal ignored. Signals are raised in this process, where raise returns after the handler.
TEST(StopSignals, NotedOnceIgnoredStayIgnoredAndReleased) {
    std::signal(SIGHUP, SIG_IGN);
    for (const RepeatedStop repeated : {RepeatedStop::Ends, RepeatedStop::Waits}) {
        CatchStopSignals(repeated);
        EXPECT_EQ(ActionOf(SIGHUP), SIG_IGN);
        EXPECT_EQ(TakeStopSignal(), 0);
        std::raise(SIGTERM);
        EXPECT_EQ(TakeStopSignal(), SIGTERM);
        EXPECT_EQ(TakeStopSignal(), 0);
        const bool caughtAgain = ActionOf(SIGTERM) != SIG_DFL;
        EXPECT_EQ(caughtAgain, repeated == RepeatedStop::Waits);
        if (caughtAgain) {
            std::raise(SIGTERM);
            EXPECT_EQ(TakeStopSignal(), SIGTERM);
        }
        EXPECT_NE(ActionOf(SIGINT), SIG_DFL);
        ReleaseStopSignals();
        EXPECT_EQ(ActionOf(SIGINT), SIG_DFL);
        EXPECT_EQ(ActionOf(SIGTERM), SIG_DFL);
        EXPECT_EQ(ActionOf(SIGHUP), SIG_IGN);
    }
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace platform
