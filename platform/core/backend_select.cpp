// Chooses the backend once, by name, from OSTRIVAN_PLATFORM.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cli/command_line.h"
#include "platform/core/backend.h"
#include "platform/core/error_line.h"
#include "platform/core/frame_timing.h"
#include "platform/entry.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/virtual/virtual_backend.h"

namespace platform {

namespace {

const Backend* g_backend = nullptr;

// A file the run must write could not be written.
constexpr int kExitWriteFailed = 3;

[[noreturn]] void StopWithSettingsError(const std::string& message) {
    PrintErrorLine(message);
    std::exit(2);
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

}  // namespace

void StartPlatform() {
    if (g_backend != nullptr) {
        return;
    }
    const Backend& backend = ChooseBackend();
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
    ApplyCommandLine(argc, argv);
    StartPlatform();
}

void StopPlatform() {
    if (g_backend != nullptr) {
        g_backend->Shutdown();  // outputs close first: the last frames' reports come in
        g_backend = nullptr;
    }
    // A timing log that lost its tail is a file the run had to write and could not: the run went
    // on to its end, and its exit code says so.
    if (!timing::Finish()) {
        std::exit(kExitWriteFailed);
    }
}

const Backend& CurrentBackend() {
    StartPlatform();
    return *g_backend;
}

}  // namespace platform
