#include "reader/media_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace reader {

namespace {

constexpr const char* kPluginName = "ostrivan-read-media.so";

struct Plugin {
    ReadMediaFunction* read = nullptr;
    std::string problem;  // why it could not be loaded
};

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(buffer, static_cast<std::size_t>(length));
    return program.substr(0, program.find_last_of('/') + 1);
}

// Beside the program (the build folder), where it is installed relative to the program (a moved
// installation), where it was installed, and where this build made it (the tests and benchmarks,
// which run from folders of their own).
std::vector<std::string> Candidates() {
    const std::string folder = ProgramFolder();
    std::vector<std::string> paths;
    if (!folder.empty()) {
        paths.push_back(folder + kPluginName);
        paths.push_back(folder + OSTRIVAN_MEDIA_PLUGIN_FROM_BINDIR + "/" + kPluginName);
    }
    paths.emplace_back(OSTRIVAN_MEDIA_PLUGIN_INSTALLED);
    paths.emplace_back(OSTRIVAN_MEDIA_PLUGIN_BUILT);
    return paths;
}

Plugin Load() {
    Plugin plugin;
    for (const std::string& candidate : Candidates()) {
        // By its real path, so that messages (and the loader's own reports) name it plainly.
        char real[PATH_MAX];
        if (access(candidate.c_str(), R_OK) != 0 || realpath(candidate.c_str(), real) == nullptr) {
            continue;
        }
        const std::string path(real);
        // Kept loaded for the rest of the run: FFmpeg and OpenCV leave threads and state behind.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            plugin.problem = "the video decoder " + path + " cannot be loaded: " + (why ? why : "unknown reason");
            return plugin;
        }
        plugin.read = reinterpret_cast<ReadMediaFunction*>(dlsym(library, kReadMediaSymbol));
        if (plugin.read == nullptr) {
            plugin.problem = "the video decoder " + path + " is not the one this program was built with";
        }
        return plugin;
    }
    plugin.problem = std::string("the video decoder (") + kPluginName + ") is not installed beside the program";
    return plugin;
}

}  // namespace

SourceResult ReadMedia(const std::string& path, const PictureSink& sink) {
    static const Plugin plugin = Load();
    SourceResult result;
    if (plugin.read == nullptr) {
        result.error = plugin.problem;
        return result;
    }
    plugin.read(path.c_str(), &sink, &result);
    return result;
}

}  // namespace reader
