#include "platform/virtual/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <system_error>

#include "platform/core/error_line.h"

namespace platform::virtual_display {

bool PrepareCaptureDirectory(const std::string& directory, std::string* error) {
    if (directory.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        // A folder named by blanks is never what was meant: a variable set from an empty quote.
        *error = "OSTRIVAN_CAPTURE: a folder name of blanks only";
        return false;
    }
    std::error_code code;
    if (std::filesystem::exists(directory, code) && !std::filesystem::is_directory(directory, code)) {
        *error = "OSTRIVAN_CAPTURE: " + QuotedValue(directory, kMaxShownPath) + " is not a directory";
        return false;
    }
    // Only the folder itself is made, never its parents: a mistyped path must not grow a tree of
    // folders somewhere (as root, anywhere); a missing parent is refused with the system's reason.
    std::filesystem::create_directory(directory, code);
    if (code) {
        *error = "OSTRIVAN_CAPTURE: cannot create directory " + QuotedValue(directory, kMaxShownPath) + ": " + code.message();
        return false;
    }
    // Permission bits alone do not say it (root ignores them, a read-only mount or /proc refuses
    // anyway): creating a file does.
    const std::string probe =
        (std::filesystem::path(directory) / (".ostrivan-probe." + std::to_string(getpid()))).string();
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "OSTRIVAN_CAPTURE: cannot write in " + QuotedValue(directory, kMaxShownPath) + ": " +
                 std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

std::string CaptureFramePath(const std::string& directory, std::uint64_t frame) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frame);
    return (std::filesystem::path(directory) / name).string();
}

std::string CaptureDialogPath(const std::string& directory) {
    return (std::filesystem::path(directory) / "dialog.png").string();
}

}  // namespace platform::virtual_display
