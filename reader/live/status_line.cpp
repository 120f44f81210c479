/*
 * Tallies what a live run has read and shows it as one line that redraws itself on a terminal.
 * LiveTally::Add counts each picture's read displays by position and, when the picture has a lag,
 * that lag in milliseconds and in frames. Text turns those tallies, the clock, the frame counters
 * and the running lag into plain text. StatusLine::Draw limits how often it redraws, cuts the text
 * to the terminal width and overwrites the current line, and Clear erases the line before other
 * output.
 */
#include "reader/live/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace reader {

namespace {

// Four times a second: the numbers settle visibly without the terminal doing little else.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// Always passes two doubles whatever the format uses, and text longer than 63 characters is cut.
std::string Format(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The terminal's width, so the line never wraps (a wrapped line cannot be redrawn in place).
std::size_t Columns(std::FILE* out) {
    winsize size{};
    // Uses 80 columns when the query fails or reports zero, as for a stream that is not a
    // terminal.
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

}  // namespace

void LiveTally::Add(const std::vector<DisplayReading>& displays) {
    for (const DisplayReading& d : displays) {
        if (d.status != Status::Read) {
            continue;
        }
        // A linear search keeps the positions in the order they were first read.
        auto found = std::find_if(displays_.begin(), displays_.end(), [&](const auto& p) { return p.first == d.position; });
        if (found == displays_.end()) {
            displays_.emplace_back(d.position, 1);
        } else {
            ++found->second;
        }
    }
    if (const auto lag = LagOf(displays)) {
        ++lagMs_[lag->ms];
        ++lagFrames_[lag->frames];
        ++lags_;
    }
}

std::string LiveTally::Text(std::chrono::steady_clock::duration elapsed, std::int64_t seen, std::int64_t read,
                            std::int64_t skipped, const RunningLag& lag) const {
    const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    char clock[32];
    // Hours are not wrapped: 3725 s reads 1:02:05.
    std::snprintf(clock, sizeof clock, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    std::string text = std::string(clock) + " seen " + std::to_string(seen) + " read " + std::to_string(read) +
                       " skipped " + std::to_string(skipped);
    if (displays_.empty()) {
        return text + " | no display read yet";
    }
    text += " |";
    for (const auto& [position, count] : displays_) {
        text += " " + position + " " + std::to_string(count);
    }
    if (lags_ == 0) {
        return text;
    }
    text += " | lag " + Format("%.1f", lag.mean);
    if (lag.halfWidth95) {
        text += Format("+-%.1f", *lag.halfWidth95);
    }
    text += " ms";
    // The median from the counts of each lag: the middle reading, or the mean of the middle two.
    int below = 0;
    double median = 0;
    int lower = 0;
    bool lowerFound = false;
    for (const auto& [ms, count] : lagMs_) {
        // Walks the counts in lag order. With 4 readings at {10: 2, 20: 2}, 10 reaches half and
        // becomes the lower value, then 20 passes half, giving 15. With {10: 1, 12: 2, 20: 1},
        // both fall on 12.
        if (!lowerFound && 2 * (below + count) >= lags_) {
            lower = ms;
            lowerFound = true;
        }
        if (2 * (below + count) > lags_) {
            median = lags_ % 2 == 1 ? ms : (lower + ms) / 2.0;
            break;
        }
        below += count;
    }
    text += Format(" median %.1f", median) + " |";
    for (const auto& [frames, count] : lagFrames_) {
        // Each share is of the readings with a lag and is rounded on its own, so the shares need
        // not add up to 100.
        text += " " + std::to_string(frames) + "f " + Format("%.0f%%", 100.0 * count / lags_);
    }
    return text;
}

StatusLine::StatusLine(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

void StatusLine::Draw(const std::string& text, bool now) {
    const auto time = std::chrono::steady_clock::now();
    // Redraws at most every 250 ms unless `now` is set, and the first draw after construction or
    // Clear is never held back.
    if (!terminal_ || (!now && drawn_ && time - last_ < kRedrawEvery)) {
        return;
    }
    last_ = time;
    drawn_ = true;
    const std::size_t columns = Columns(out_);
    // The text is kept one column short of the width so the line never wraps.
    const std::string shown = text.size() >= columns ? text.substr(0, columns - 1) : text;
    // Back to the line's start and clear it, then the new text without a line end.
    std::fprintf(out_, "\r\033[K%s", shown.c_str());
    std::fflush(out_);
}

void StatusLine::Clear() {
    // Resetting drawn_ lets the next Draw appear at once.
    if (terminal_ && drawn_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        drawn_ = false;
    }
}

}  // namespace reader
