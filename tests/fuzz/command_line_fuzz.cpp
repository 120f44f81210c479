// Both programs' command lines and the files they name, on arbitrary words: the input's first
// byte picks the program, the rest is split at NUL bytes into the argument vector, and after a
// word "\x1e" into the values of the variables below. Whatever the words, nothing crashes,
// nothing blocks (a FIFO is among the fixtures), every refusal is one printable line, and no
// file is touched but in a scratch folder: paths inside it (relative, no "..") are carried
// through to the written file, paths outside it only checked, which must create nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/core/timing_log.h"
#include "platform/files/output_file.h"
#include "platform/virtual/capture.h"
#include "platform/virtual/settings.h"
#include "reader/cli/command_line.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Require;

const char* const kVariables[] = {"OSTRIVAN_TIMING_LOG", "OSTRIVAN_CAPTURE", "OSTRIVAN_SCRIPT",
                                  "OSTRIVAN_VIRTUAL_MODES", "OSTRIVAN_CAPTURE_FRAMES"};
constexpr char kPhoto[] = "\xFF\xD8\xFF a photo the run reads";

// The scratch folder, made once, with a photo, a link to it, a FIFO nobody reads and a folder.
// Each input runs inside it (relative paths land there) and goes back to where the fuzzer works,
// whose corpus paths are relative to that folder.
class InScratch {
public:
    InScratch() : home_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        Require(home_ >= 0);
        Require(chdir(Folder().c_str()) == 0);
    }
    ~InScratch() {
        Require(fchdir(home_) == 0);
        close(home_);
    }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    static const std::string& Folder();
    int home_;
};

void MakeFixtures() {
    std::ofstream("photo.jpg", std::ios::binary) << kPhoto;
    fs::create_symlink("photo.jpg", "link.jpg");
    Require(mkfifo("pipe", 0600) == 0);
    fs::create_directory("folder");
}

const std::string& InScratch::Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/ostrivan-fuzz-cli-XXXXXX";
        Require(mkdtemp(pattern) != nullptr);
        const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Require(home >= 0 && chdir(pattern) == 0);
        MakeFixtures();
        Require(fchdir(home) == 0);
        close(home);
        // Gone when the fuzzer ends, as it ends by exit().
        static char made[sizeof pattern];
        std::memcpy(made, pattern, sizeof pattern);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        return std::string(pattern);
    }();
    return folder;
}

bool PhotoUnchanged() {
    std::ifstream in("photo.jpg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == kPhoto &&
           fs::is_symlink("link.jpg") && fs::read_symlink("link.jpg") == "photo.jpg";
}

// The photo as made again: a run that did not read it may write a file of that name.
void RestorePhoto() {
    std::error_code ignored;
    fs::remove("photo.jpg", ignored);
    fs::remove("link.jpg", ignored);
    std::ofstream("photo.jpg", std::ios::binary) << kPhoto;
    fs::create_symlink("photo.jpg", "link.jpg");
}

// Whether one of the files is the photo, however named.
bool NamesThePhoto(const std::vector<std::string>& files) {
    struct stat photo {}, file {};
    if (stat("photo.jpg", &photo) != 0) {
        return false;
    }
    for (const std::string& name : files) {
        if (stat(name.c_str(), &file) == 0 && file.st_dev == photo.st_dev && file.st_ino == photo.st_ino) {
            return true;
        }
    }
    return false;
}

// The fixtures as made (the photo was read by this run), and nothing else left in the folder.
void CheckAndTidyScratch() {
    Require(PhotoUnchanged());
    Require(fs::is_fifo("pipe") && fs::is_directory("folder"));
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != "photo.jpg" && name != "link.jpg" && name != "pipe" && name != "folder") {
            fs::remove_all(entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator("folder")) {
        fs::remove_all(entry.path());
    }
}

bool InsideScratch(const std::string& path) {
    if (path.empty() || path[0] == '/' || path == "-") {
        return false;
    }
    for (const auto& part : fs::path(path)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

void RequireOneLine(const std::string& text) {
    Require(!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1);
    fuzz::RequirePrintable(text.substr(0, text.size() - 1));
}

// A file the program writes at `path`: refused where it must be, written whole where not.
void WriteOutput(const std::string& path, const std::vector<std::string>& inputs) {
    const bool existed = Exists(path);
    const std::string problem = platform::files::OutputPathProblem(path, inputs);
    Require(existed || !Exists(path));  // checking creates nothing
    fuzz::RequirePrintable(problem);
    struct stat status {}, photo {};
    if (stat(path.c_str(), &status) == 0) {
        Require(S_ISREG(status.st_mode) || !problem.empty());
        for (const std::string& input : inputs) {
            if (stat(input.c_str(), &photo) == 0 && photo.st_ino == status.st_ino && photo.st_dev == status.st_dev) {
                Require(!problem.empty());
            }
        }
    }
    if (!problem.empty() || !InsideScratch(path)) {
        return;
    }
    platform::files::OutputFile file;
    std::string error;
    if (file.Open(path, &error)) {
        file.Write("whole\n");
        file.EndRecord();
        file.Commit(platform::files::OnFailure::Discard, &error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const InScratch scratch;
    const bool readerProgram = (data[0] & 1) != 0;
    std::vector<std::string> words{readerProgram ? "ostrivan-read" : "ostrivan"};
    std::vector<std::string> values;
    std::string current;
    bool environment = false;
    for (std::size_t i = 1; i <= size; ++i) {
        if (i < size && data[i] != 0) {
            current.push_back(static_cast<char>(data[i]));
            continue;
        }
        if (!environment && current == "\x1e") {
            environment = true;
        } else {
            (environment ? values : words).push_back(current);
        }
        current.clear();
    }
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    std::ostringstream out, err;
    const int argc = static_cast<int>(argv.size());

    if (readerProgram) {
        const reader::CommandLine line = reader::ParseCommandLine(argc, argv.data(), out, err);
        if (line.exitCode) {
            Require(*line.exitCode == 0 ? !out.str().empty() && err.str().empty() : *line.exitCode == 2);
            if (*line.exitCode == 2) {
                RequireOneLine(err.str());
            }
        } else {
            Require(!line.files.empty() && err.str().empty() && !(line.csv && line.json));
            if (line.plot) {
                Require(!line.plot->empty() && *line.plot != "-");
                const bool read = NamesThePhoto(line.files);
                WriteOutput(*line.plot, line.files);
                // A photo the run reads is never written; one it does not read may be.
                Require(!read || PhotoUnchanged());
                if (!PhotoUnchanged()) {
                    RestorePhoto();
                }
            }
        }
    } else {
        const platform::CommandLine line = platform::ParseCommandLine(argc, argv.data(), out, err);
        if (line.exitCode) {
            Require(*line.exitCode == 0 || *line.exitCode == 2);
            if (*line.exitCode == 2) {
                RequireOneLine(err.str());
            }
        } else if (!line.timingLog.empty()) {
            values.insert(values.begin(), line.timingLog);  // the option and the variable are one
        }
    }

    // The variables: the settings read whole or refused in one line, and the files they name.
    auto lookup = [&values](const char* name) -> const char* {
        for (std::size_t i = 0; i < values.size() && i < std::size(kVariables); ++i) {
            if (std::string(name) == kVariables[i]) {
                return values[i].c_str();
            }
        }
        return nullptr;
    };
    platform::virtual_display::Settings settings;
    std::string error;
    if (!platform::virtual_display::ReadSettings(lookup, &settings, &error)) {
        fuzz::RequirePrintable(error);
    }
    const char* script = lookup("OSTRIVAN_SCRIPT");
    const std::vector<std::string> inputs = {script != nullptr ? script : "", "photo.jpg"};
    if (const char* log = lookup("OSTRIVAN_TIMING_LOG"); log != nullptr && *log != '\0') {
        if (InsideScratch(log)) {
            // Opened as the program opens it: a FIFO nobody reads is refused, not waited on.
            platform::timing::TimingLog timing;
            if (timing.Open(log, &error, inputs)) {
                platform::timing::OutputInfo output;
                output.width = 640;
                output.height = 480;
                timing.SetOutput(output);
                timing.Add(platform::timing::FrameRow{});
                timing.Close();
            } else {
                fuzz::RequirePrintable(error);
            }
        } else {
            WriteOutput(log, inputs);
        }
    }
    if (!settings.captureDir.empty() && InsideScratch(settings.captureDir)) {
        if (platform::virtual_display::PrepareCaptureDirectory(settings.captureDir, &error)) {
            WriteOutput(platform::virtual_display::CaptureFramePath(settings.captureDir, 0), inputs);
        } else {
            fuzz::RequirePrintable(error);
        }
    }
    CheckAndTidyScratch();
    return 0;
}
