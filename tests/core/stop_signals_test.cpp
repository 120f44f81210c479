#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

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

// A stop that cannot end by itself, here an open for writing of a FIFO nobody will read (the
// handler restarts the open), still ends the process by the stop signal once the grace runs out.
// In a child process, since that ending is the process's own.
TEST(StopSignals, AStuckStopEndsByTheSignalAfterTheGrace) {
    char folder[] = "/tmp/ostrivan-stop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const RepeatedStop repeated : {RepeatedStop::Ends, RepeatedStop::Waits}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CatchStopSignals(repeated, 1);
            open(fifo.c_str(), O_WRONLY);  // blocks: no reader will come
            std::_Exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, SIGTERM);
        int status = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 100 && ended == 0; ++tries) {  // 10 s at most
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ended = waitpid(child, &status, WNOHANG);
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the stuck stop outlived its grace";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    unlink(fifo.c_str());
    rmdir(folder);
}

}  // namespace
}  // namespace platform
