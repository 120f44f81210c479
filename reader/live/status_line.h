// The live reading's one status line on a terminal, redrawn in place a few times a second: the
// time running, the camera frames seen, read and skipped, the readings per display, the lag's
// running mean with its 95% interval, its median, and the share of readings at each whole
// number of frames. Nothing is drawn where standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "reader/lag.h"
#include "reader/live/live_source.h"
#include "reader/read_displays.h"

namespace reader {

// What the line shows, counted as the readings come.
class LiveTally {
public:
    void Add(const std::vector<DisplayReading>& displays);
    // The line's text at `elapsed` into the run, without any terminal control.
    std::string Text(std::chrono::steady_clock::duration elapsed, std::int64_t seen, std::int64_t read,
                     std::int64_t skipped, const RunningLag& lag) const;

private:
    std::vector<std::pair<std::string, int>> displays_;  // position -> readings, in the order first seen
    std::map<int, int> lagMs_;                           // lag -> readings, for the median
    std::map<int, int> lagFrames_;                       // lag in frames -> readings
    int lags_ = 0;
};

class StatusLine {
public:
    // Draws on `out` only when `terminal`.
    StatusLine(std::FILE* out, bool terminal);
    // Draws the line again when it was last drawn long enough ago (or `now` is set).
    void Draw(const std::string& text, bool now = false);
    // Takes the line away, so what comes after starts on a clean line.
    void Clear();

private:
    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace reader
