#include "reader/media_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace reader {

namespace {

constexpr const char* kVideoPlugin = "ostrivan-read-media.so";
constexpr const char* kImagePlugin = "ostrivan-read-images.so";

struct Plugin {
    ReadMediaFunction* read = nullptr;
    ReadLiveFunction* live = nullptr;  // the video plugin's alone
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
// installation), where it was installed, and, in a build with tests or benchmarks, where this
// build made it (those programs run from folders of their own).
std::vector<std::string> Candidates(const std::string& name) {
    const std::string folder = ProgramFolder();
    std::vector<std::string> paths;
    if (!folder.empty()) {
        paths.push_back(folder + name);
        paths.push_back(folder + OSTRIVAN_MEDIA_PLUGIN_FROM_BINDIR + "/" + name);
    }
    paths.push_back(std::string(OSTRIVAN_MEDIA_PLUGIN_INSTALLED_DIR) + "/" + name);
#ifdef OSTRIVAN_MEDIA_PLUGIN_BUILT_DIR
    paths.push_back(std::string(OSTRIVAN_MEDIA_PLUGIN_BUILT_DIR) + "/" + name);
#endif
    return paths;
}

Plugin Load(const std::string& name, const std::string& what) {
    Plugin plugin;
    for (const std::string& candidate : Candidates(name)) {
        // By its real path, so that messages (and the loader's own reports) name it plainly.
        char real[PATH_MAX];
        if (access(candidate.c_str(), R_OK) != 0 || realpath(candidate.c_str(), real) == nullptr) {
            continue;
        }
        const std::string path(real);
        // Kept loaded for the rest of the run: FFmpeg and OpenCV leave state behind.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            plugin.problem = what + " " + path + " cannot be loaded: " + (why ? why : "unknown reason");
            return plugin;
        }
        plugin.read = reinterpret_cast<ReadMediaFunction*>(dlsym(library, kReadMediaSymbol));
        plugin.live = reinterpret_cast<ReadLiveFunction*>(dlsym(library, kReadLiveSymbol));
        if (plugin.read == nullptr) {
            plugin.problem = what + " " + path + " is not the one this program was built with";
        }
        return plugin;
    }
    plugin.problem = what + " (" + name + ") is not installed beside the program";
    return plugin;
}

const Plugin& VideoPlugin() {
    static const Plugin plugin = Load(kVideoPlugin, "the video decoder");
    return plugin;
}

const Plugin& ImagePlugin() {
    static const Plugin plugin = Load(kImagePlugin, "the picture decoder");
    return plugin;
}

// Reads the file through `plugin`; false when the plugin does not take the file's format. A
// plugin that could not be loaded takes every file, to say so.
bool ReadWith(const Plugin& plugin, const std::string& path, bool everyFormat, const PictureSink& sink,
              SourceResult& result) {
    if (plugin.read == nullptr) {
        result.error = plugin.problem;
        return true;
    }
    return plugin.read(path.c_str(), everyFormat, &sink, &result);
}

}  // namespace

SourceResult ReadMedia(const std::string& path, const PictureSink& sink) {
    SourceResult result;
    // Each plugin is loaded when the file first comes to it: a video never loads the image codecs.
    if (ReadWith(VideoPlugin(), path, false, sink, result) || ReadWith(ImagePlugin(), path, false, sink, result) ||
        ReadWith(VideoPlugin(), path, true, sink, result)) {
        return result;
    }
    result.error = "not a picture or video that can be decoded";
    return result;
}

LiveResult ReadLiveSource(const LiveRequest& request, const LiveCalls& calls, LiveCounters& counters) {
    LiveResult result;
    const Plugin& plugin = VideoPlugin();
    if (plugin.read == nullptr || plugin.live == nullptr) {
        result.error = plugin.read == nullptr ? plugin.problem : "the video decoder is not the one this program was built with";
        return result;
    }
    plugin.live(&request, &calls, &counters, &result);
    return result;
}

}  // namespace reader
