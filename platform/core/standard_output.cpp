/*
 * Ignores the signals that would end the process on a failed write, and reports such a failure on
 * standard error with the system's reason.
 */
#include "platform/core/standard_output.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/error_line.h"

namespace platform {

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteStandardOutput(std::string_view text, std::string_view what) {
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    int reason = errno;
    if (written) {
        errno = 0;
        written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
        reason = errno;
    }
    if (written) {
        return true;
    }
    // Clears the sticky error flag, which would otherwise make the ferror check fail on every
    // later call; a zero errno is reported as "write failed".
    std::clearerr(stdout);
    PrintErrorLine("standard output: " + std::string(reason != 0 ? std::strerror(reason) : "write failed") + "; " +
                   std::string(what) + " was not written");
    return false;
}

}  // namespace platform
