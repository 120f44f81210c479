// ostrivan-read [options] FILE...: reads what each display shows in photos and videos of the
// tool's patterns, and the lag between two displays.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/lag.h"
#include "reader/memory_reuse.h"
#include "reader/plot.h"
#include "reader/read_displays.h"
#include "reader/read_files.h"
#include "reader/report.h"

namespace {

// Exit codes: nothing could be read from any file; a bad option; the plot could not be written.
constexpr int kNothingRead = 1;
constexpr int kBadOption = 2;
constexpr int kCannotWrite = 3;

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads the frame counter, time code, rate and warning of every display in photos and videos of the "
                 "Ostrivan patterns, and the lag between two displays.",
                 "ostrivan-read"};
    std::vector<std::string> files;
    bool csv = false, json = false;
    std::string plot;
    app.add_option("FILE", files, "photos (PNG, JPEG) or videos (MP4, MKV, WebM, MOV): every decoded frame is one picture")
        ->required();
    app.add_flag("--csv", csv, "one CSV record per picture and display");
    app.add_flag("--json", json, "one JSON record per picture and display, then the summary");
    app.add_option("--plot", plot, "write the lag's histogram and the lag over time to this PNG file");
    try {
        app.parse(argc, argv);
        if (csv && json) {
            throw CLI::ValidationError("--csv and --json", "choose one of them");
        }
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ostrivan-read: %s\n", e.what());
        return kBadOption;
    }

    reader::KeepFreedMemoryForReuse();
    reader::Report report(csv ? reader::ReportFormat::Csv : json ? reader::ReportFormat::Json : reader::ReportFormat::Text,
                          stdout);
    reader::LagStatistics statistics;
    bool anythingRead = false;
    reader::ReadFiles(
        files, reader::ReadingLanes(), reader::Options{},
        [&](const std::string& file, const reader::PictureReading& picture) {
            for (const auto& d : picture.displays) {
                anythingRead = anythingRead || d.status == reader::Status::Read;
            }
            report.Picture(file, picture.index, picture.video, picture.displays);
            statistics.Add(picture.displays);
        },
        [&](const std::string& file, const std::string& error) {
            if (!error.empty()) {
                std::fprintf(stderr, "ostrivan-read: %s: %s\n", file.c_str(), error.c_str());
                report.FileError(file, error);
            }
            std::fflush(stdout);
        });
    const reader::LagSummary summary = statistics.Summary();
    report.Finish(summary);
    if (!plot.empty() && !reader::WritePlot(plot, summary)) {
        std::fprintf(stderr, "ostrivan-read: %s: the plot cannot be written\n", plot.c_str());
        return kCannotWrite;
    }
    return anythingRead ? 0 : kNothingRead;
}
