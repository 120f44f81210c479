// The lag between two displays in one picture, and its statistics over many pictures.
#pragma once

#include <map>
#include <utility>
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
    // The mean's 95% confidence interval (Student's t), from two readings on.
    std::optional<std::pair<double, double>> ci95;
    int minimum = 0, maximum = 0;
    std::map<int, int> framesHistogram;  // lag in frames -> pictures
    std::vector<int> lagsMs;             // in picture order, for the plot
    std::string first, second;           // the positions the lags compare
};

// The running count, mean and the half width of the mean's 95% confidence interval, kept as
// each reading comes so a live run can show them and stop on them without sorting its readings.
struct RunningLag {
    int read = 0;
    double mean = 0;
    std::optional<double> halfWidth95;  // from two readings on
};

class LagStatistics {
public:
    void Add(const std::vector<DisplayReading>& displays);
    LagSummary Summary() const;
    RunningLag Running() const;

private:
    LagSummary summary_;
    std::vector<int> frames_;
    double runningMean_ = 0, runningSquares_ = 0;  // Welford's sums, steady over any number of readings
};

// The 97.5% point of Student's t distribution with `degrees` degrees of freedom (at least 1):
// the factor of a two-sided 95% interval.
double StudentT975(int degrees);

// One display's time code as printed: "HH:MM:SS.mmm".
std::string FormatTimeCode(unsigned ms);

}  // namespace reader
