// Chooses the backend once, by name, from OSTRIVAN_PLATFORM.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cli/command_line.h"
#include "platform/core/backend.h"
#include "platform/core/error_line.h"
#include "platform/core/frame_timing.h"
#include "platform/core/exit_codes.h"
#include "platform/core/standard_output.h"
#include "platform/entry.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/virtual/virtual_backend.h"

namespace platform {

namespace {

const Backend* g_backend = nullptr;

[[noreturn]] void StopWithSettingsError(const std::string& message) {
    PrintErrorLine(message);
    std::exit(kExitBadSettings);
}

const Backend& ChooseBackend() {
    const char* name = std::getenv("OSTRIVAN_PLATFORM");
    if (name == nullptr || *name == '\0' || std::strcmp(name, "sdl") == 0) {
        return SdlBackend();
    }
    if (std::strcmp(name, "virtual") == 0) {
        return VirtualBackend();
    }
    StopWithSettingsError("OSTRIVAN_PLATFORM: unknown backend " + QuotedValue(name) + " (expected sdl or virtual)");
}

// OSTRIVAN_DEBUG: unset, empty or 0 keeps the debug output to the headless display; 1 shows it.
bool ReadDebugSetting() {
    const char* value = std::getenv("OSTRIVAN_DEBUG");
    if (value == nullptr || *value == '\0' || std::strcmp(value, "0") == 0) {
        return false;
    }
    if (std::strcmp(value, "1") != 0) {
        StopWithSettingsError("OSTRIVAN_DEBUG: expected 0 or 1, got " + QuotedValue(value));
    }
    return true;
}

bool g_debugOutput = false;

}  // namespace

bool DebugOutputRequested() { return g_debugOutput; }

void StartPlatform() {
    if (g_backend != nullptr) {
        return;
    }
    const Backend& backend = ChooseBackend();
    g_debugOutput = ReadDebugSetting();
    std::string error;
    if (!backend.Init(&error)) {
        StopWithSettingsError(error);
    }
    g_backend = &backend;
    if (!timing::StartFromEnvironment(&error)) {
        StopWithSettingsError(error);
    }
}

void StartPlatform(int argc, char** argv) {
    IgnoreWriteSignals();
    ApplyCommandLine(argc, argv);
    StartPlatform();
}

void StopPlatform() {
    int failureExitCode = 0;
    if (g_backend != nullptr) {
        // Asked before Shutdown, which forgets the run. The program has returned by now, so its
        // windows and device are released and the backend is shut down before the process ends.
        failureExitCode = g_backend->RunFailureExitCode();
        g_backend->Shutdown();  // outputs close first: the last frames' reports come in
        g_backend = nullptr;
    }
    // A timing log that lost its tail is a file the run had to write and could not: the run went
    // on to its end, and its exit code says so. A run the backend stopped keeps its log's tail too.
    if (!timing::Finish() && failureExitCode == 0) {
        failureExitCode = kExitWriteFailed;
    }
    if (failureExitCode != 0) {
        std::exit(failureExitCode);
    }
}

void StopRunRefused(const std::string& line) {
    PrintErrorLine(line);
    if (g_backend != nullptr) {
        g_backend->Shutdown();
        g_backend = nullptr;
    }
    std::fflush(stdout);
    std::exit(kExitBadSettings);
}

void EndRunOnLostDisplay(BackendFailure failure, std::string_view detail) {
    PrintErrorLine(FailureText(failure, detail) + "; the run ends");
    timing::Finish();
    std::fflush(stdout);
    // Not exit(): destructors and SDL would reach for the connection that is gone.
    std::_Exit(kExitDisplayLost);
}

const Backend& CurrentBackend() {
    StartPlatform();
    return *g_backend;
}

}  // namespace platform
