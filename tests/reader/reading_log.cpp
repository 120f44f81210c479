/*
 * Turns each display's reading into one text line in memory, then appends all the lines to the
 * file named by READER_ACCURACY_READINGS under a mutex shared by every call. When the variable is
 * unset, it does no work and touches no file.
 */
#include "tests/reader/reading_log.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace scene {

void LogReadings(const std::string& what, const std::vector<reader::DisplayReading>& displays) {
    const char* path = std::getenv("READER_ACCURACY_READINGS");
    if (path == nullptr) {
        return;
    }
    // An absent optional prints as "-", so every line keeps the same number of fields whichever
    // values were read.
    auto number = [](const std::optional<unsigned>& value) { return value ? std::to_string(*value) : std::string("-"); };
    std::ostringstream lines;
    // Nine significant digits are enough to tell any two floats apart, so any shift in a position
    // or corner shows up in a comparison.
    lines << std::setprecision(9);
    for (std::size_t d = 0; d < displays.size(); ++d) {
        const reader::DisplayReading& r = displays[d];
        lines << what << " display " << d << ": " << reader::StatusName(r.status) << " " << reader::PatternName(r.pattern)
              << " " << r.position << " counter " << number(r.counter) << " time " << number(r.timeMs) << " fps "
              << number(r.fpsTenths) << " warning " << r.warning << " pair " << number(r.blendedFirst) << " size "
              << r.screenSize.width << "x" << r.screenSize.height << " quad";
        for (const cv::Point2f& corner : r.quad) {
            lines << " " << corner.x << "," << corner.y;
        }
        lines << " reason \"" << r.reason << "\"\n";
    }
    // Readings may come from several lanes at once.
    static std::mutex lock;
    // The text is built before the lock is taken, so only the open, append and close are
    // serialised. That keeps one call's lines from mixing with another's.
    const std::lock_guard<std::mutex> hold(lock);
    // If the file cannot be opened, this batch of readings is dropped without any error.
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(lines.str().c_str(), file);
        std::fclose(file);
    }
}

}  // namespace scene
