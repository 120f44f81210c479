// The lag between two displays in one picture, and its statistics over many pictures.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reader/read_displays.h"

namespace reader {

// How far the second display (right or bottom) is behind the first (left or top): positive
// when it shows an earlier time. Both time code and counter wrap (at 100 hours and at 100000
// frames), so each difference is taken the short way round.
struct PairLag {
    int ms = 0;
    int frames = 0;
};

// Present only when the picture holds exactly two displays and both were read.
std::optional<PairLag> LagOf(const std::vector<DisplayReading>& displays);

struct LagSummary {
    int pictures = 0;  // pictures seen
    int read = 0;      // pictures with a lag
    double mean = 0, median = 0, deviation = 0;
    int minimum = 0, maximum = 0;
    std::map<int, int> framesHistogram;  // lag in frames -> pictures
    std::vector<int> lagsMs;             // in picture order, for the plot
    std::string first, second;           // the positions the lags compare
};

class LagStatistics {
public:
    void Add(const std::vector<DisplayReading>& displays);
    LagSummary Summary() const;

private:
    LagSummary summary_;
    std::vector<int> frames_;
};

// One display's time code as printed: "HH:MM:SS.mmm".
std::string FormatTimeCode(unsigned ms);

}  // namespace reader
