/*
 * Runs a program under test as a child process in a fresh temporary directory and collects its
 * standard output, standard error, exit code and captured pictures. RunProgram makes the
 * directory, writes an optional script, builds an environment without the caller's OSTRIVAN_*
 * variables, spawns the program with input from /dev/null and both outputs piped, then polls the
 * pipes until the child is reaped or a deadline kills it. ProgramRun owns the directory and
 * removes it on destruction or move-assignment; a move hands ownership over, so only one object
 * removes it.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// BuildEnvironment walks this array to copy the test's own environment.
extern char** environ;

namespace ostrivan_test {

namespace {

namespace fs = std::filesystem;

std::string MakeTemporaryDirectory(std::string* error) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the XXXXXX in place, so the
    // pattern becomes the created path.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ostrivan-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot create a temporary directory: " + std::string(std::strerror(errno));
        // An empty path is the failure signal that RunProgram checks.
        return "";
    }
    return pattern;
}

// The test's own environment without OSTRIVAN_* variables, then the run's own settings.
std::vector<std::string> BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Variables the test itself runs under must not change the program's behaviour.
        if (std::strncmp(*entry, "OSTRIVAN_", 9) != 0) {
            entries.emplace_back(*entry);
        }
    }
    for (const auto& [name, value] : settings) {
        const std::string prefix = name + "=";
        // Any earlier entry of the same name is removed first, so the last setting wins:
        // OSTRIVAN_PLATFORM=virtual followed by OSTRIVAN_PLATFORM=sdl from the options leaves only
        // the latter.
        std::erase_if(entries, [&prefix](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        entries.push_back(prefix + value);
    }
    return entries;
}

// Data means bytes were read, Empty means nothing is ready yet, Ended means end of file or a read
// error, after which the pipe is closed.
enum class PipeState { Data, Empty, Ended };

// Reads what is ready on a non-blocking pipe.
PipeState Drain(int fd, std::string* text) {
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
        text->append(buffer, static_cast<std::size_t>(count));
        return PipeState::Data;
    }
    // A read of zero bytes is end of file.
    return count < 0 && (errno == EINTR || errno == EAGAIN) ? PipeState::Empty : PipeState::Ended;
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A signalled child reports 128 plus the signal, so a SIGKILL (9) gives 137; any other status
    // gives -1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

// The new object's directory starts empty, so the assignment's RemoveDirectory has nothing to
// remove.
ProgramRun::ProgramRun(ProgramRun&& other) noexcept { *this = std::move(other); }

ProgramRun& ProgramRun::operator=(ProgramRun&& other) noexcept {
    if (this != &other) {
        RemoveDirectory();
        started = other.started;
        timedOut = other.timedOut;
        exitCode = other.exitCode;
        standardError = std::move(other.standardError);
        standardOutput = std::move(other.standardOutput);
        error = std::move(other.error);
        directory = std::move(other.directory);
        captureDirectory = std::move(other.captureDirectory);
        // Cleared so the moved-from object's destructor leaves the directory now owned here.
        other.directory.clear();
    }
    return *this;
}

ProgramRun::~ProgramRun() { RemoveDirectory(); }

void ProgramRun::RemoveDirectory() {
    if (directory.empty()) {
        return;
    }
    // With OSTRIVAN_TEST_KEEP set the files stay for inspection; removal errors are ignored.
    if (std::getenv("OSTRIVAN_TEST_KEEP") == nullptr) {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    directory.clear();
}

std::string ProgramRun::FramePath(std::uint64_t frame) const {
    char name[40];
    // Frame 42 becomes frame-000042.png; the zero padding makes name order match frame order.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return (fs::path(captureDirectory) / name).string();
}

std::string ProgramRun::DialogPath() const { return (fs::path(captureDirectory) / "dialog.png").string(); }

testing::AssertionResult ProgramRun::ReadFrame(std::uint64_t frame, Picture* picture) const {
    return ReadPng(FramePath(frame), picture);
}

testing::AssertionResult ProgramRun::ReadDialog(Picture* picture) const { return ReadPng(DialogPath(), picture); }

std::vector<std::string> ProgramRun::CapturedFiles() const {
    std::vector<std::string> names;
    std::error_code code;
    // The error_code overload gives an empty list for a missing directory instead of throwing.
    for (const auto& entry : fs::directory_iterator(captureDirectory, code)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // Output written with CRLF line ends compares equal to LF lines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

ProgramRun RunProgram(const RunOptions& options) {
    ProgramRun run;
    run.directory = MakeTemporaryDirectory(&run.error);
    if (run.directory.empty()) {
        return run;
    }
    run.captureDirectory = run.directory + "/capture";
    // The capture directory exists before the child starts writing into it.
    fs::create_directory(run.captureDirectory);

    std::vector<std::pair<std::string, std::string>> settings = {{"OSTRIVAN_PLATFORM", "virtual"},
                                                                 {"OSTRIVAN_CAPTURE", run.captureDirectory}};
    if (options.hasScript) {
        const std::string scriptPath = run.directory + "/script.txt";
        std::ofstream(scriptPath, std::ios::binary) << options.script;
        settings.emplace_back("OSTRIVAN_SCRIPT", scriptPath);
    }
    // Caller settings come last, so they override the defaults above.
    settings.insert(settings.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> environment = BuildEnvironment(settings);
    std::vector<char*> envp;
    // These pointers point into the strings of environment and arguments, which must stay alive
    // until posix_spawn returns.
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // Both ends are close-on-exec; dup2 onto descriptors 1 and 2 clears the flag there, so the
    // child keeps only its standard streams.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        run.error = "pipe: " + std::string(std::strerror(errno));
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child runs in the run directory, so files it writes by relative path land there and are
    // removed with it.
    posix_spawn_file_actions_addchdir_np(&actions, run.directory.c_str());
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, options.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed, or the read ends would never report end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawnError != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        run.error = "cannot start '" + options.program + "': " + std::strerror(spawnError);
        return run;
    }
    run.started = true;
    // Non-blocking reads let Drain return Empty instead of stalling the loop.
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
    // Each poll waits at most one second and never past the deadline.
    auto remainingMs = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1000));
    };
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.standardOutput, &run.standardError};
    int status = 0;
    bool exited = false;
    // Read both pipes until they close and the program has ended, or until the deadline.
    while (!exited) {
        if (Clock::now() >= deadline) {
            // On the deadline the child is killed and reaped, so no zombie is left behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        const bool open = fds[0].fd >= 0 || fds[1].fd >= 0;
        if (open) {
            if (poll(fds, 2, remainingMs()) > 0) {
                for (int i = 0; i < 2; ++i) {
                    if (fds[i].fd >= 0 && fds[i].revents != 0 && Drain(fds[i].fd, texts[i]) == PipeState::Ended) {
                        close(fds[i].fd);
                        fds[i].fd = -1;
                    }
                }
            }
        } else {
            // With both pipes closed there is nothing to poll, so the loop only checks for exit
            // every 5 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The loop ends only once the child is reaped; its pipes may still hold output.
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    // Collect what the program wrote just before it ended.
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0) {
            if (!run.timedOut) {
                // Output left in a pipe after a normal exit is read until nothing more is ready;
                // after a timeout it is dropped.
                while (Drain(fds[i].fd, texts[i]) == PipeState::Data) {
                }
            }
            close(fds[i].fd);
        }
    }
    run.exitCode = DecodeStatus(status);
    return run;
}

std::string LoaderReport(const std::string& program, const std::string& file) {
    RunOptions options;
    // Running through env sets LD_DEBUG=files for the program alone; the dynamic loader writes its
    // report to standard error, which is returned.
    options.program = "/usr/bin/env";
    options.arguments = {"LD_DEBUG=files", program, file};
    const ProgramRun run = RunProgram(options);
    EXPECT_TRUE(run.started) << run.error;
    return run.standardError;
}

}  // namespace ostrivan_test
